#pragma once
// The web page of the window and the rules it keeps: it stays inside the ui folder, loads nothing
// from outside it, and hands links to the web to the system browser.
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <functional>

#include "ui_folder.h"

namespace tolvik::shell {

// Blocks every request of the page but those for files inside the ui folder and inline data.
class LocalOnly : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    LocalOnly(const UiFolder& ui, QObject* parent) : QWebEngineUrlRequestInterceptor(parent), ui_(ui) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    const UiFolder& ui_;
};

// True for a URL that the system browser or mail program should get when the user follows it.
bool is_web_link(const QUrl& url);

class WebPage : public QWebEnginePage {
    Q_OBJECT
public:
    WebPage(QWebEngineProfile* profile, const UiFolder& ui, QObject* parent);

    // Receives the page's console lines (level, text); none when unset.
    void set_console(std::function<void(int, const QString&)> console) { console_ = std::move(console); }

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

private:
    const UiFolder& ui_;
    std::function<void(int, const QString&)> console_;
};

}  // namespace tolvik::shell
