/*
 * Serves the window's "tolvik" scheme: requestStarted accepts only GET requests for host "app",
 * then either hands a bridge path carrying this run's token and a numeric call id to Calls, or
 * serves the matching file from the ui folder with a content type chosen by extension. The helpers
 * build and recognise page URLs from the same scheme, host and bridge prefix.
 */
#include "page_scheme.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "calls.h"

namespace tolvik::shell {

namespace {

// Shared by is_page_url, answers_path and requestStarted, so every bridge path is recognised the
// same way.
const QString kBridgePrefix = QStringLiteral("/~bridge/");

}  // namespace

void register_page_scheme() {
    QWebEngineUrlScheme scheme(kPageScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure: the page is a secure context as it was on file:. CORS-enabled: the page may request
    // its own scheme (same origin). The page's Content-Security-Policy applies in full.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl page_url(const QString& name) {
    QUrl url;
    url.setScheme(QString::fromLatin1(kPageScheme));
    url.setHost(QString::fromLatin1(kPageHost));
    url.setPath(QLatin1Char('/') + name);
    return url;
}

bool is_page_url(const QUrl& url) {
    // A port, user info or bridge path makes the URL something other than one of the page's files.
    return url.isValid() && url.scheme() == QLatin1String(kPageScheme) && url.host() == QLatin1String(kPageHost) &&
           url.port() == -1 && url.userInfo().isEmpty() && !url.path().startsWith(kBridgePrefix);
}

QString answers_path(const QString& token) { return kBridgePrefix + token + QLatin1Char('/'); }

QByteArray content_type(const QString& path) {
    static const struct {
        const char* suffix;
        const char* type;
    } known[] = {
        {"html", "text/html; charset=utf-8"}, {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"}, {"css", "text/css; charset=utf-8"},
        {"json", "application/json"}, {"svg", "image/svg+xml"}, {"png", "image/png"},
        {"woff2", "font/woff2"}, {"woff", "font/woff"}, {"map", "application/json"},
    };
    // Lowercased first, so "App.JS" matches "js".
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const auto& k : known)
        if (suffix == QLatin1String(k.suffix)) return k.type;
    // Extensions outside the table fall back to the MIME database, matched by file name alone.
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
}

PageScheme::PageScheme(const UiFolder& ui, QString token, Calls& calls, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), ui_(ui), answers_(answers_path(token)), calls_(calls) {}

void PageScheme::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (job->requestMethod() != "GET" || url.host() != QLatin1String(kPageHost)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString path = url.path();
    if (path.startsWith(kBridgePrefix)) {
        // Only the page itself, through the injected script that knows this run's token, asks
        // for answers.
        const QUrl from = job->initiator();
        bool number = false;
        // With answers_ "/~bridge/abc/", "/~bridge/abc/42" gives id 42, while "/~bridge/xyz/42" or
        // "/~bridge/abc/" leaves number false, and the request is denied.
        const qulonglong id = path.startsWith(answers_) ? path.mid(answers_.size()).toULongLong(&number) : 0;
        if (!number || from.scheme() != QLatin1String(kPageScheme) || from.host() != QLatin1String(kPageHost)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        // The job is handed over unanswered here; Calls replies to it.
        calls_.asked(id, job);
        return;
    }
    const QString file = ui_.file_of(path);
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Parented to the job, so the file is deleted along with the job.
    auto* device = new QFile(file, job);
    if (!device->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    job->reply(content_type(file), device);
}

}  // namespace tolvik::shell
