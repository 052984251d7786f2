/*
 * Keeps the window's page to its own content. LocalOnly lets through inline data and blob
 * requests, the page scheme on its own host, and the one socket address. WebPage switches off
 * engine features that reach outside the page, refuses every permission, and lets a navigation
 * stand only for page URLs. Links leave only through follow, which passes an address on when
 * link_to_hand_over yields one and a receiver is set. Alerts, confirms and prompts go to the test
 * dialogs when those are active, else to Qt's modal boxes, and file pickers always choose nothing.
 */
#include "web_page.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QWebEngineView>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>

#include "links.h"
#include "page_scheme.h"
#include "test_dialogs.h"

namespace tolvik::shell {

// Checked in order: data and blob URLs, then the page scheme but only on its own host, then an
// exact match with the socket URL; anything else is blocked. With an empty socket_ the third test
// never matches, so even an empty request URL cannot pass through it.
void LocalOnly::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob")) return;
    if (scheme == QLatin1String(kPageScheme) && url.host() == QLatin1String(kPageHost)) return;
    if (!socket_.isEmpty() && url == socket_) return;
    info.block(true);
}

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    // Each attribute closes a way out: no remote or file: access from local content, no
    // script-opened windows, plugins, PDF viewer or screen capture, WebRTC on public interfaces
    // only, no DNS prefetch, and no navigation by dropping onto the view.
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);

    // A link that asks for a new window (target="_blank") opens in the system browser when the
    // user followed it; no second window is ever made.
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        // The request is never opened in a view; one a script started without the user is dropped
        // with nothing done.
        if (request.isUserInitiated()) follow(request.requestedUrl());
    });
    // Permissions (camera, location, notifications, ...) are never granted.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                // Denied at once for every origin and feature, with no prompt shown.
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
}

void WebPage::follow(const QUrl& url) {
    // What goes out is link_to_hand_over's result, not url itself: a mailto link, for one, loses
    // its query and fragment.
    if (const std::optional<QUrl> link = link_to_hand_over(url); link && hand_over_) hand_over_(*link);
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
    // Page URLs load normally; every other navigation returns false in any frame, handed over or
    // not. Example: an https link clicked in the main frame just after a user click reaches
    // follow, yet the page stays where it is.
    if (is_page_url(url)) return true;
    // A script can make a navigation look like a followed link; only one that comes just after
    // the user's own click or key is handed over.
    if (type == NavigationTypeLinkClicked && is_main_frame && user_acted_ && user_acted_()) follow(url);
    return false;
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                       int, const QString&) {
    // Line number and source are dropped; the level goes out as its enum's integer.
    if (console_) console_(static_cast<int>(level), message);
}

void WebPage::javaScriptAlert(const QUrl&, const QString& message) {
    // Under test the box is reported rather than shown, with OK as its only button.
    if (const TestDialogs* test = TestDialogs::active())
        return test->message_box(QStringLiteral("alert"), QCoreApplication::applicationName(), message, QStringLiteral("OK"));
    QMessageBox::information(QWebEngineView::forPage(this), QCoreApplication::applicationName(), message);
}

bool WebPage::javaScriptConfirm(const QUrl&, const QString& message) {
    if (const TestDialogs* test = TestDialogs::active()) {
        test->message_box(QStringLiteral("confirm"), QCoreApplication::applicationName(), message, QStringLiteral("OK"));
        // A test confirm always counts as OK.
        return true;
    }
    return QMessageBox::question(QWebEngineView::forPage(this), QCoreApplication::applicationName(), message,
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

bool WebPage::javaScriptPrompt(const QUrl&, const QString& message, const QString& value, QString* result) {
    if (const TestDialogs* test = TestDialogs::active()) {
        test->message_box(QStringLiteral("prompt"), QCoreApplication::applicationName(), message, value);
        // A test prompt answers with the default value the page offered.
        if (result) *result = value;
        return true;
    }
    bool ok = false;
    const QString text = QInputDialog::getText(QWebEngineView::forPage(this), QCoreApplication::applicationName(), message,
                                               QLineEdit::Normal, value, &ok);
    // On cancel, result is left as it was and false tells the page no text came back.
    if (ok && result) *result = text;
    return ok;
}

// An empty list means nothing was chosen, whatever the mode or accepted types.
QStringList WebPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) { return {}; }

}  // namespace tolvik::shell
