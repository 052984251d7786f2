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
#include <QMouseEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QCloseEvent>
#include <QRandomGenerator>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <cstdio>
#ifdef Q_OS_LINUX
#include <unistd.h>
#endif
#include <utility>

#include "app/api.h"
#include "app/menu.h"
#include "app/paths.h"
#include "app/platform.h"
#include "bridge.h"
#include "calls.h"
#include "page_link.h"
#include "page_printer.h"
#include "page_scheme.h"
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
QString bridge_script(const QUrl& socket, const QString& answers) {
    QString script = read_resource(QStringLiteral(":/tolvik/bridge.js"));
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

bool save_picture(QWidget& widget, const QString& path) {
    if (path.isEmpty()) return false;
    QScreen* screen = widget.screen();
    if (!screen) return false;
    const QRect r = widget.frameGeometry();
    return screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(path, "PNG");
}

}  // namespace

MainWindow::MainWindow(app::Api& api, app::Platform& platform, const QString& ui_folder,
                       std::optional<SmokeHook> smoke)
    : ui_(ui_folder), platform_(platform), smoke_(std::move(smoke)) {
    setWindowTitle(QString::fromUtf8(app::APP_NAME));
    resize(1400, 940);
    setMinimumSize(900, 600);
    const QString icon = ui_.path() + QStringLiteral("/icon.png");
    if (QFileInfo::exists(icon)) setWindowIcon(QIcon(icon));

    const QString token = make_token();
    bridge_ = std::make_unique<Bridge>(api, [this] { return trusted_.load(); });
    calls_ = new Calls(*bridge_, this);
    const QUrl socket = calls_->open_socket(token, page_url(QString()).adjusted(QUrl::RemovePath).toString());
    const QString bridge = bridge_script(socket, answers_path(token));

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
    page_->scripts().insert(make_script(QStringLiteral("tolvik-bridge"), bridge,
                                        QWebEngineScript::DocumentCreation));
    if (smoke_)
        page_->scripts().insert(make_script(QStringLiteral("tolvik-smoke"), smoke_->script,
                                            QWebEngineScript::DocumentReady));

    view_ = new QWebEngineView(this);
    view_->setPage(page_);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, &MainWindow::show_context_menu);
    setCentralWidget(view_);
    printer_ = new PagePrinter(*view_, *this, [this](QDialog& dialog) {
        if (smoke_) smoke_dialog(dialog);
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

    smoke_timer_.setInterval(400);
    connect(&smoke_timer_, &QTimer::timeout, this, &MainWindow::run_next_smoke_step);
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

void MainWindow::smoke_say(const QString& text) {
    std::printf("smoke-hook: %s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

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

std::string MainWindow::menu_bar_json() const {
    core::Json bar = core::Json::array();
    for (QAction* top : menuBar()->actions()) {
        core::Json items = core::Json::array();
        if (QMenu* menu = top->menu()) {
            for (QAction* action : menu->actions()) {
                core::Json item = core::Json::object();
                if (action->isSeparator()) {
                    item["separator"] = true;
                } else {
                    item["label"] = action->text().toStdString();
                    item["command"] = action->data().isValid() ? core::Json(action->data().toString().toStdString())
                                                               : core::Json(nullptr);
                }
                items.push_back(std::move(item));
            }
        }
        core::Json menu = core::Json::object();
        menu["title"] = top->text().toStdString();
        menu["items"] = std::move(items);
        bar.push_back(std::move(menu));
    }
    return core::dump_compact(bar);
}

QAction* MainWindow::find_action(const QString& label) const {
    for (QAction* top : menuBar()->actions())
        if (QMenu* menu = top->menu())
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && action->text() == label) return action;
    return nullptr;
}

void MainWindow::on_console(int, const QString& text) {
    if (!smoke_) return;
    std::printf("console: %s\n", text.toUtf8().constData());
    std::fflush(stdout);
    static const QString kPrefix = QStringLiteral("tolvik-smoke: ");
    if (!text.startsWith(kPrefix)) return;
    smoke_steps_.append(text.mid(kPrefix.size()));
    if (!smoke_timer_.isActive()) smoke_timer_.start();
}

void MainWindow::run_next_smoke_step() {
    if (smoke_steps_.isEmpty()) {
        smoke_timer_.stop();
        return;
    }
    const QString step = smoke_steps_.takeFirst();
    if (step == QLatin1String("screenshot")) {
        const bool saved = save_picture(*this, smoke_->shot);
        smoke_say(saved ? QStringLiteral("screenshot saved") : QStringLiteral("screenshot not saved"));
    } else if (step.startsWith(QLatin1String("menu "))) {
        QAction* action = find_action(step.mid(5));
        smoke_say(step + (action ? QStringLiteral(" chosen") : QStringLiteral(" not found")));
        if (action) action->trigger();
    } else if (step.startsWith(QLatin1String("memory"))) {
        smoke_say(step + QStringLiteral(": ") + page_memory());
    } else if (step.startsWith(QLatin1String("say "))) {
        smoke_say(step);
    } else if (step.startsWith(QLatin1String("click "))) {
        // A click of the user's at a point of the page (x y, in the page's pixels).
        const QStringList at = step.mid(6).split(QLatin1Char(' '));
        QWidget* target = view_->focusProxy() ? view_->focusProxy() : view_;
        const QPointF point(at.value(0).toDouble(), at.value(1).toDouble());
        const QPointF global = target->mapToGlobal(point);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, point, global, Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &event);
        }
        smoke_say(step + QStringLiteral(" done"));
    } else {
        smoke_say(QStringLiteral("unknown step ") + step);
    }
}

QString MainWindow::page_memory() const {
#ifndef Q_OS_LINUX
    return QStringLiteral("not measured");
#else
    // The page process's resident memory now and at its peak, as the system counts it.
    QFile status(QStringLiteral("/proc/%1/status").arg(page_->renderProcessPid()));
    if (page_->renderProcessPid() <= 0 || !status.open(QIODevice::ReadOnly)) return QStringLiteral("not measured");
    QStringList found;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:") || line.startsWith("VmHWM:")) found << QString::fromLatin1(line.simplified());
    // CPU time spent so far by the window's process and the page's, in ms: on a busy machine the
    // difference across a call says more than the time on the clock.
    auto cpu_ms = [](const QString& stat_path) -> long long {
        QFile stat(stat_path);
        if (!stat.open(QIODevice::ReadOnly)) return -1;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13) return -1;
        return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / sysconf(_SC_CLK_TCK);
    };
    found << QStringLiteral("CPU window %1 ms, page %2 ms")
                 .arg(cpu_ms(QStringLiteral("/proc/self/stat")))
                 .arg(cpu_ms(QStringLiteral("/proc/%1/stat").arg(page_->renderProcessPid())));
    return found.join(QStringLiteral(", "));
#endif
}

void MainWindow::smoke_dialog(QDialog& dialog) {
    QTimer::singleShot(600, &dialog, [this, &dialog] {
        const bool saved = save_picture(dialog, smoke_->dialog_shot());
        smoke_say(QStringLiteral("dialog \"%1\" shown, picture %2, cancelled")
                      .arg(dialog.windowTitle(), saved ? QStringLiteral("saved") : QStringLiteral("not saved")));
        dialog.reject();
    });
}

}  // namespace tolvik::shell
