#pragma once
// The program's one window: a web view on the page in the ui folder, carrying the bridge object
// and the native menu bar.
#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "smoke_hook.h"
#include "ui_folder.h"

class QDialog;
class QWebEngineProfile;
class QWebEngineView;

namespace tolvik::app {
class Api;
class Platform;
}

namespace tolvik::shell {

class CallRunner;
class Calls;
class PagePrinter;
class SmokeDriver;
class WebPage;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(app::Api& api, app::Platform& platform, const QString& ui_folder, std::optional<SmokeHook> smoke);
    ~MainWindow() override;

    // Opens the page (index.html of the ui folder).
    void open_page();
    // Has the page evaluate `script`; what it returns is not used.
    void run_script(const QString& script);

    // The smoke test's hook: true when it is active; `dialog` then gets pictured and cancelled
    // once it has been shown.
    bool smoke_active() const { return smoke_ != nullptr; }
    void smoke_dialog(QDialog& dialog);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_menu_bar();
    void show_context_menu(const QPoint& at);
    void on_console(int level, const QString& text);
    void on_page_died();
    void on_attached();
    // The page went (a new load, its process ended): not attached, its calls forgotten.
    void page_gone();
    // Gives a link the user followed to the system's browser or mail program.
    void hand_over(const QUrl& url);
    // What the smoke test hears of the window (only while it is active).
    void smoke_say(const QString& text);
    // The menu bar as shown, in the form of tolvik-bridge --menu (for the smoke test).
    std::string menu_bar_json() const;

    UiFolder ui_;
    app::Platform& platform_;
    std::unique_ptr<CallRunner> call_runner_;
    Calls* calls_ = nullptr;
    std::atomic<bool> trusted_{false};  // the page shown is Tolvik's own; read on the worker
    bool attached_ = false;             // the page has called App.attach
    bool may_close_ = false;            // the page has called window.close()
    QStringList held_scripts_;          // menu commands waiting for the page to attach
    QElapsedTimer last_input_;          // since the user's last mouse or key input in the page
    QWebEngineProfile* profile_ = nullptr;
    WebPage* page_ = nullptr;
    QWebEngineView* view_ = nullptr;
    PagePrinter* printer_ = nullptr;
    bool close_after_print_ = false;    // closing waits for the prints asked for
    QElapsedTimer since_reload_;
    SmokeDriver* smoke_ = nullptr;  // the smoke test's driver, only while it is active
};

}  // namespace tolvik::shell
