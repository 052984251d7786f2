#include "web_page.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QInputDialog>
#include <QMessageBox>
#include <QWebEngineView>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>

#include "test_dialogs.h"

namespace tolvik::shell {

void LocalOnly::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob")) return;
    if (ui_.contains(url)) return;
    info.block(true);
}

bool is_web_link(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http") ||
                             scheme == QLatin1String("mailto"));
}

WebPage::WebPage(QWebEngineProfile* profile, const UiFolder& ui, QObject* parent)
    : QWebEnginePage(profile, parent), ui_(ui) {
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);

    // A link that asks for a new window (target="_blank") opens in the system browser when it
    // leads to the web; no second window is ever made.
    connect(this, &QWebEnginePage::newWindowRequested, this, [](QWebEngineNewWindowRequest& request) {
        if (request.isUserInitiated() && is_web_link(request.requestedUrl()))
            QDesktopServices::openUrl(request.requestedUrl());
    });
    // Permissions (camera, location, notifications, ...) are never granted.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
    if (ui_.contains(url)) return true;
    if (type == NavigationTypeLinkClicked && is_main_frame && is_web_link(url))
        QDesktopServices::openUrl(url);
    return false;
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                       int, const QString&) {
    if (console_) console_(static_cast<int>(level), message);
}

void WebPage::javaScriptAlert(const QUrl&, const QString& message) {
    if (const TestDialogs* test = TestDialogs::active())
        return test->message_box(QStringLiteral("alert"), QCoreApplication::applicationName(), message, QStringLiteral("OK"));
    QMessageBox::information(QWebEngineView::forPage(this), QCoreApplication::applicationName(), message);
}

bool WebPage::javaScriptConfirm(const QUrl&, const QString& message) {
    if (const TestDialogs* test = TestDialogs::active()) {
        test->message_box(QStringLiteral("confirm"), QCoreApplication::applicationName(), message, QStringLiteral("OK"));
        return true;
    }
    return QMessageBox::question(QWebEngineView::forPage(this), QCoreApplication::applicationName(), message,
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

bool WebPage::javaScriptPrompt(const QUrl&, const QString& message, const QString& value, QString* result) {
    if (const TestDialogs* test = TestDialogs::active()) {
        test->message_box(QStringLiteral("prompt"), QCoreApplication::applicationName(), message, value);
        if (result) *result = value;
        return true;
    }
    bool ok = false;
    const QString text = QInputDialog::getText(QWebEngineView::forPage(this), QCoreApplication::applicationName(), message,
                                               QLineEdit::Normal, value, &ok);
    if (ok && result) *result = text;
    return ok;
}

}  // namespace tolvik::shell
