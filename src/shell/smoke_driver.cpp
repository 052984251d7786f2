/*
 * Drives the smoke test from inside a main window. console() prints each page console line and
 * queues those prefixed "tolvik-smoke: ", and a 400 ms timer runs one queued step per tick until
 * the queue is empty. Steps picture the window, trigger menu actions by label, click the view, or
 * report the page process's memory and CPU time, each printed through say(). dialog() pictures and
 * rejects a dialog 600 ms after it is shown, and menu_bar_json reports the menus.
 */
#include "smoke_driver.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QWebEngineView>
#include <cstdio>
#ifdef Q_OS_LINUX
#include <unistd.h>
#endif
#include <utility>

#include "core/json.h"

namespace tolvik::shell {

namespace {

// Grabs the screen area under the widget's frame, which includes its title bar; returns false when
// there is no path or no screen.
bool save_picture(QWidget& widget, const QString& path) {
    if (path.isEmpty()) return false;
    QScreen* screen = widget.screen();
    if (!screen) return false;
    const QRect r = widget.frameGeometry();
    return screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(path, "PNG");
}

}  // namespace

// Parented to the window, so the driver is deleted along with it.
SmokeDriver::SmokeDriver(SmokeHook hook, QMainWindow& window)
    : QObject(&window), hook_(std::move(hook)), window_(window) {
    timer_.setInterval(400);
    connect(&timer_, &QTimer::timeout, this, &SmokeDriver::run_next_step);
}

// Null when the central widget is not a QWebEngineView.
QWebEngineView* SmokeDriver::view() const { return qobject_cast<QWebEngineView*>(window_.centralWidget()); }

void SmokeDriver::say(const QString& text) {
    std::printf("smoke-hook: %s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

void SmokeDriver::console(const QString& text) {
    std::printf("console: %s\n", text.toUtf8().constData());
    std::fflush(stdout);
    static const QString kPrefix = QStringLiteral("tolvik-smoke: ");
    if (!text.startsWith(kPrefix)) return;
    steps_.append(text.mid(kPrefix.size()));
    // Starting the timer only when it is idle means the first step runs one interval after its
    // line, and later lines simply join the queue.
    if (!timer_.isActive()) timer_.start();
}

std::string SmokeDriver::menu_bar_json() const {
    core::Json bar = core::Json::array();
    for (QAction* top : window_.menuBar()->actions()) {
        core::Json items = core::Json::array();
        if (QMenu* menu = top->menu()) {
            for (QAction* action : menu->actions()) {
                core::Json item = core::Json::object();
                if (action->isSeparator()) {
                    item["separator"] = true;
                } else {
                    item["label"] = action->text().toStdString();
                    // Actions without data report a null command.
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

// Searches only the direct actions of each top-level menu, in menu-bar order, and the first exact
// label match wins.
QAction* SmokeDriver::find_action(const QString& label) const {
    for (QAction* top : window_.menuBar()->actions())
        if (QMenu* menu = top->menu())
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && action->text() == label) return action;
    return nullptr;
}

void SmokeDriver::run_next_step() {
    // An empty queue stops the timer; the next console step starts it again.
    if (steps_.isEmpty()) {
        timer_.stop();
        return;
    }
    const QString step = steps_.takeFirst();
    if (step == QLatin1String("screenshot")) {
        const bool saved = save_picture(window_, hook_.shot);
        say(saved ? QStringLiteral("screenshot saved") : QStringLiteral("screenshot not saved"));
    } else if (step.startsWith(QLatin1String("menu "))) {
        // mid(5) skips "menu ".
        QAction* action = find_action(step.mid(5));
        say(step + (action ? QStringLiteral(" chosen") : QStringLiteral(" not found")));
        if (action) action->trigger();
    } else if (step.startsWith(QLatin1String("memory"))) {
        say(step + QStringLiteral(": ") + page_memory());
    } else if (step.startsWith(QLatin1String("say "))) {
        say(step);
    } else if (step.startsWith(QLatin1String("click "))) {
        // A click of the user's at a point of the page (x y, in the page's pixels).
        const QStringList at = step.mid(6).split(QLatin1Char(' '));
        QWidget* target = view()->focusProxy() ? view()->focusProxy() : view();
        // A missing coordinate reads as an empty string, which converts to 0.
        const QPointF point(at.value(0).toDouble(), at.value(1).toDouble());
        const QPointF global = target->mapToGlobal(point);
        // A press with the left button held, then a release with no button held.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, point, global, Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &event);
        }
        say(step + QStringLiteral(" done"));
    } else {
        say(QStringLiteral("unknown step ") + step);
    }
}

QString SmokeDriver::page_memory() const {
#ifndef Q_OS_LINUX
    return QStringLiteral("not measured");
#else
    // The page process's resident memory now and at its peak, as the system counts it.
    const qint64 pid = view()->page()->renderProcessPid();
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly)) return QStringLiteral("not measured");
    QStringList found;
    // Keeps the VmRSS and VmHWM lines with their spacing collapsed, for example "VmRSS: 123456
    // kB".
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:") || line.startsWith("VmHWM:")) found << QString::fromLatin1(line.simplified());
    // CPU time spent so far by the window's process and the page's, in ms: on a busy machine the
    // difference across a call says more than the time on the clock.
    auto cpu_ms = [](const QString& stat_path) -> long long {
        QFile stat(stat_path);
        if (!stat.open(QIODevice::ReadOnly)) return -1;
        const QByteArray text = stat.readAll();
        // The command name in parentheses may itself contain spaces or ')', so the fields are
        // taken after the last ')' plus its following space; field 0 is then the state, and 11 and
        // 12 are user and system time in clock ticks.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13) return -1;
        // With 250 user and 50 system ticks at 100 ticks per second, the result is 300 * 1000 /
        // 100 = 3000 ms.
        return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / sysconf(_SC_CLK_TCK);
    };
    found << QStringLiteral("CPU window %1 ms, page %2 ms")
                 .arg(cpu_ms(QStringLiteral("/proc/self/stat")))
                 .arg(cpu_ms(QStringLiteral("/proc/%1/stat").arg(pid)));
    return found.join(QStringLiteral(", "));
#endif
}

void SmokeDriver::dialog(QDialog& dialog) {
    // The dialog is the timer's context, so if the dialog is destroyed first, the callback never
    // runs.
    QTimer::singleShot(600, &dialog, [this, &dialog] {
        const bool saved = save_picture(dialog, hook_.dialog_shot());
        say(QStringLiteral("dialog \"%1\" shown, picture %2, cancelled")
                .arg(dialog.windowTitle(), saved ? QStringLiteral("saved") : QStringLiteral("not saved")));
        // Closes the dialog as cancelled.
        dialog.reject();
    });
}

}  // namespace tolvik::shell
