#pragma once
// The web page of the window and the rules it keeps: it stays on its own scheme (the ui folder),
// loads nothing from elsewhere, hands links the user follows to the system, and opens no file
// pickers of its own.
#include <QWebEnginePage>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <functional>

namespace tolvik::shell {

// Blocks every request of the page but those to its own scheme, its socket and inline data.
class LocalOnly : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    // `socket`: the page's socket, the one address outside the page's scheme it may reach.
    LocalOnly(QUrl socket, QObject* parent) : QWebEngineUrlRequestInterceptor(parent), socket_(std::move(socket)) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    const QUrl socket_;
};

class WebPage : public QWebEnginePage {
    Q_OBJECT
public:
    WebPage(QWebEngineProfile* profile, QObject* parent);

    // Receives the page's console lines (level, text); none when unset.
    void set_console(std::function<void(int, const QString&)> console) { console_ = std::move(console); }
    // Tells whether the user has just clicked or typed in the page; links are handed over only then.
    void set_user_acted(std::function<bool()> acted) { user_acted_ = std::move(acted); }
    // Receives the links to hand to the system.
    void set_hand_over(std::function<void(const QUrl&)> hand_over) { hand_over_ = std::move(hand_over); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override;
    // The page's alert, confirm and prompt boxes, titled with the program's name rather than the
    // page's address.
    void javaScriptAlert(const QUrl& origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& value,
                          QString* result) override;
    // The page's own file pickers (file inputs, the file system access API) choose nothing: the
    // program's files go through the bridge's native dialogs.
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& old_files,
                            const QStringList& accepted_types) override;

private:
    void follow(const QUrl& url);

    std::function<void(int, const QString&)> console_;
    std::function<bool()> user_acted_;
    std::function<void(const QUrl&)> hand_over_;
};

}  // namespace tolvik::shell
