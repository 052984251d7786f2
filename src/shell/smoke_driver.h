#pragma once
// The desktop smoke test's side of the window (see smoke_hook.h for what the test may ask): it
// prints what the window does, runs the steps the test's script asks for through the page's
// console, one at a time and a moment apart so the window can paint, and pictures and cancels the
// dialogs the window shows.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <string>

#include "smoke_hook.h"

class QAction;
class QDialog;
class QMainWindow;
class QWebEngineView;

namespace tolvik::shell {

class SmokeDriver : public QObject {
    Q_OBJECT
public:
    // Drives `window`, whose central widget is the web view of the page.
    SmokeDriver(SmokeHook hook, QMainWindow& window);

    // The test's script, for the page to run once its own scripts have run.
    const QString& script() const { return hook_.script; }
    // Prints "smoke-hook: <text>".
    void say(const QString& text);
    // A console line of the page: printed, and run as a step when it asks for one.
    void console(const QString& text);
    // `dialog` gets pictured and cancelled once it has been shown.
    void dialog(QDialog& dialog);
    // The menu bar as shown, in the form of tolvik-bridge --menu.
    std::string menu_bar_json() const;

private:
    void run_next_step();
    QAction* find_action(const QString& label) const;
    QString page_memory() const;
    QWebEngineView* view() const;

    SmokeHook hook_;
    QMainWindow& window_;
    QStringList steps_;
    QTimer timer_;
};

}  // namespace tolvik::shell
