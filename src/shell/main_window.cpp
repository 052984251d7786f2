#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QCloseEvent>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <utility>

#include "app/api.h"
#include "app/menu.h"
#include "app/paths.h"
#include "app/platform.h"
#include "call_runner.h"
#include "calls.h"
#include "page_link.h"
#include "page_printer.h"
#include "page_scheme.h"
#include "smoke_driver.h"
#include "core/error.h"
#include "core/json.h"
#include "test_dialogs.h"
#include "web_page.h"

namespace tolvik::shell {

namespace {

QString read_resource(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        core::fail(core::kFileError, "the program is missing its resource " + name.toStdString());
    return QString::fromUtf8(file.readAll());
}

// The page's side of the bridge: qwebchannel.js, Api and App, in one closure. `socket` is where the
// page sends its calls (empty: there is no socket), `answers` where it fetches answers otherwise.
QString page_api_script(const QUrl& socket, const QString& answers) {
    QString script = read_resource(QStringLiteral(":/tolvik/page_api.js"));
    core::Json names = core::Json::array();
    for (const std::string& op : app::Api::operations()) names.push_back(op);
    script.replace(QStringLiteral("/*@OPERATIONS@*/[]"), QString::fromStdString(core::dump_compact(names)));
    script.replace(QStringLiteral("/*@SOCKET@*/''"),
                   QString::fromStdString(core::dump_compact(core::Json(socket.toString(QUrl::FullyEncoded).toStdString()))));
    script.replace(QStringLiteral("/*@ANSWERS@*/''"), QString::fromStdString(core::dump_compact(core::Json(answers.toStdString()))));
    script.replace(QStringLiteral("/*@UNCAUGHT@*/''"), QString::fromStdString(core::dump_compact(core::Json(kUncaughtType))));
    script.replace(QStringLiteral("// @QWEBCHANNEL@"), read_resource(QStringLiteral(":/qtwebchannel/qwebchannel.js")));
    return script;
}

QWebEngineScript make_script(const QString& name, const QString& source, QWebEngineScript::InjectionPoint when) {
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(when);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

// False when TOLVIK_NO_SOCKET is set: the page then has no socket and its calls take the slower
// way, over WebChannel and the page's scheme, as they do on a machine where the socket cannot be
// opened or reached (security software that refuses loopback connections, say). The switch lets
// that way be tried on any machine.
bool socket_wanted() { return qEnvironmentVariableIsEmpty("TOLVIK_NO_SOCKET"); }

// A secret of this run that only the injected script knows: the socket's and the answers' paths
// carry it.
QString make_token() {
    QString token;
    for (int i = 0; i < 4; ++i) token += QString::number(QRandomGenerator::system()->generate64(), 36);
    return token;
}

// The desktop's usual key for a menu command, where it has one.
QKeySequence shortcut_for(const app::MenuItem& item) {
    switch (item.shortcut) {
        case app::Shortcut::New: return QKeySequence(QKeySequence::New);
        case app::Shortcut::Open: return QKeySequence(QKeySequence::Open);
        case app::Shortcut::Save: return QKeySequence(QKeySequence::Save);
        case app::Shortcut::Quit: return QKeySequence(QKeySequence::Quit);
        case app::Shortcut::None: break;
    }
    return {};
}

}  // namespace

MainWindow::MainWindow(app::Api& api, app::Platform& platform, const QString& ui_folder,
                       std::optional<SmokeHook> smoke)
    : ui_(ui_folder), platform_(platform), smoke_(smoke ? new SmokeDriver(std::move(*smoke), *this) : nullptr) {
    setWindowTitle(QString::fromUtf8(app::APP_NAME));
    resize(1400, 940);
    setMinimumSize(900, 600);
    const QString icon = ui_.path() + QStringLiteral("/icon.png");
    if (QFileInfo::exists(icon)) setWindowIcon(QIcon(icon));

    const QString token = make_token();
    call_runner_ = std::make_unique<CallRunner>(api, [this] { return trusted_.load(); });
    calls_ = new Calls(*call_runner_, this);
    const QUrl socket = socket_wanted()
                            ? calls_->open_socket(token, page_url(QString()).adjusted(QUrl::RemovePath).toString())
                            : QUrl();
    const QString page_api = page_api_script(socket, answers_path(token));

    // A private profile: nothing of the page (cache, cookies, storage) is kept after exit, and no
    // request leaves the ui folder, which the page's own scheme serves.
    profile_ = new QWebEngineProfile(this);
    profile_->setUrlRequestInterceptor(new LocalOnly(socket, profile_));
    profile_->installUrlSchemeHandler(kPageScheme, new PageScheme(ui_, token, *calls_, profile_));
    page_ = new WebPage(profile_, this);
    page_->set_console([this](int level, const QString& text) { on_console(level, text); });
    page_->set_user_acted([this] { return last_input_.isValid() && last_input_.elapsed() < 3000; });
    page_->set_hand_over([this](const QUrl& url) { hand_over(url); });
    connect(page_, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) { trusted_ = is_page_url(url); });
    connect(page_, &QWebEnginePage::windowCloseRequested, this, [this] {
        may_close_ = true;
        close();
    });

    auto* channel = new QWebChannel(page_);
    channel->registerObject(
        QStringLiteral("tolvik"),
        new PageLink([this](qulonglong id, const QString& op, const QString& args) { calls_->posted(id, op, args); },
                     [this] { on_attached(); }, [this] { page_gone(); }, channel));
    page_->setWebChannel(channel, QWebEngineScript::MainWorld);
    page_->scripts().insert(make_script(QStringLiteral("tolvik-page-api"), page_api,
                                        QWebEngineScript::DocumentCreation));
    if (smoke_)
        page_->scripts().insert(make_script(QStringLiteral("tolvik-smoke"), smoke_->script(),
                                            QWebEngineScript::DocumentReady));

    view_ = new QWebEngineView(this);
    view_->setPage(page_);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, &MainWindow::show_context_menu);
    setCentralWidget(view_);
    printer_ = new PagePrinter(*view_, *this, [this](QDialog& dialog) {
        if (smoke_) smoke_->dialog(dialog);
    });
    connect(printer_, &PagePrinter::done, this, [this] {
        if (close_after_print_ && !printer_->busy()) {
            close_after_print_ = false;
            close();
        }
    });

    build_menu_bar();

    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                page_gone();
                if (status != QWebEnginePage::NormalTerminationStatus)
                    QTimer::singleShot(0, this, &MainWindow::on_page_died);
            });
    // What the user last did with the mouse or keys in the page: links the page follows are handed
    // to the system only just after that.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    // An operation still running finishes (its files complete) before the page goes; the page
    // goes before its profile.
    calls_->finish_running();
    delete view_;
    delete page_;
}

// Should the page's process die, the page comes back rather than leaving a blank window; one that
// dies again at once (a broken graphics driver, say) is not reloaded for ever.
void MainWindow::on_page_died() {
    if (since_reload_.isValid() && since_reload_.elapsed() < 10000) {
        const QString text = QStringLiteral("The page stopped working again just after it was reloaded. "
                                            "Close Tolvik and start it again.");
        if (const TestDialogs* test = TestDialogs::active())
            test->message_box(QStringLiteral("critical"), windowTitle(), text, QStringLiteral("OK"));
        else
            QMessageBox::critical(this, windowTitle(), text);
        return;
    }
    since_reload_.start();
    open_page();
}

void MainWindow::open_page() { page_->load(page_url(QStringLiteral("index.html"))); }

void MainWindow::run_script(const QString& script) {
    // Until the page has attached, its scripts may not be there yet: the script waits.
    if (!attached_) {
        held_scripts_.append(script);
        return;
    }
    page_->runJavaScript(script);
}

void MainWindow::on_attached() {
    if (attached_) return;
    attached_ = true;
    if (smoke_) smoke_say(QStringLiteral("page attached, %1 held").arg(held_scripts_.size()));
    const QStringList held = std::exchange(held_scripts_, {});
    for (const QString& script : held) page_->runJavaScript(script);
}

void MainWindow::page_gone() {
    attached_ = false;
    calls_->reset();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The prints the page asked for need it until they are done: the window closes after them.
    if (printer_->busy()) {
        event->ignore();
        close_after_print_ = true;
        if (smoke_) smoke_say(QStringLiteral("close waits for the print"));
        return;
    }
    // A page that has attached decides: it may first ask about unsaved changes, then it calls
    // window.close(). A page that has not attached, or whose process is gone, is not asked.
    if (may_close_ || !attached_ || page_->renderProcessPid() <= 0) {
        event->accept();
        return;
    }
    event->ignore();
    if (smoke_) smoke_say(QStringLiteral("close asked the page"));
    page_->runJavaScript(QStringLiteral("App.close()"));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && view_ && view_->isAncestorOf(widget))
            last_input_.start();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::hand_over(const QUrl& url) {
    // Under the smoke test the link is only reported: no browser is started.
    if (smoke_) {
        smoke_say(QStringLiteral("hand over ") + url.toString());
        return;
    }
    QDesktopServices::openUrl(url);
}

void MainWindow::smoke_say(const QString& text) { smoke_->say(text); }

void MainWindow::build_menu_bar() {
    for (const app::Menu& entry : app::menu()) {
        QMenu* menu = menuBar()->addMenu(QString::fromStdString(entry.title));
        for (const app::MenuItem& item : entry.items) {
            if (item.separator) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromStdString(item.label));
            action->setShortcut(shortcut_for(item));
            action->setMenuRole(QAction::NoRole);
            // "Exit" closes the window; every other item sends its command into the page.
            connect(action, &QAction::triggered, this, [this, &item] { app::choose(platform_, item); });
            if (item.command) action->setData(QString::fromStdString(*item.command));
        }
    }
    if (smoke_) smoke_say(QStringLiteral("menu bar ") + QString::fromStdString(menu_bar_json()));
}

void MainWindow::show_context_menu(const QPoint& at) {
    // Only the editing actions: the page is the program, not a web site to go back in or view.
    QMenu* menu = view_->createStandardContextMenu();
    const QList<QAction*> keep = {
        page_->action(QWebEnginePage::Undo),  page_->action(QWebEnginePage::Redo),
        page_->action(QWebEnginePage::Cut),   page_->action(QWebEnginePage::Copy),
        page_->action(QWebEnginePage::Paste), page_->action(QWebEnginePage::SelectAll),
    };
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && !keep.contains(action)) menu->removeAction(action);
    bool any = false;
    for (QAction* action : menu->actions()) any = any || !action->isSeparator();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (any)
        menu->popup(view_->mapToGlobal(at));
    else
        delete menu;
}

std::string MainWindow::menu_bar_json() const { return smoke_->menu_bar_json(); }

void MainWindow::on_console(int, const QString& text) {
    if (smoke_) smoke_->console(text);
}

void MainWindow::smoke_dialog(QDialog& dialog) {
    if (smoke_) smoke_->dialog(dialog);
}

}  // namespace tolvik::shell
