#pragma once
// The window's own URL scheme, "tolvik://app/". It serves the page's files from the ui folder (so
// that the page's Content-Security-Policy 'self' means that folder and nothing else on the disk)
// and carries the answers of bridge operations to the page: the page requests
// "tolvik://app/~bridge/<token>/<call id>" and gets the answer's JSON as the body, streamed
// rather than copied through a text message.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include "ui_folder.h"

namespace tolvik::shell {

class Calls;

inline constexpr char kPageScheme[] = "tolvik";
inline constexpr char kPageHost[] = "app";

// Makes the scheme known to the web engine; call once, before the QApplication exists.
void register_page_scheme();

// The URL of a file of the page ("index.html").
QUrl page_url(const QString& name);
// True for a URL of the page's own files (not of the bridge's answers).
bool is_page_url(const QUrl& url);
// The path of the answers to the page, with this run's token: "/~bridge/<token>/".
QString answers_path(const QString& token);
// The content type of an answer that is a failure no guard caught.
inline constexpr char kUncaughtType[] = "application/x-tolvik-uncaught+json";
// The content type of a file of the page, from its extension.
QByteArray content_type(const QString& path);

class PageScheme : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    PageScheme(const UiFolder& ui, QString token, Calls& calls, QObject* parent);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    const UiFolder& ui_;
    QString answers_;
    Calls& calls_;
};

}  // namespace tolvik::shell
