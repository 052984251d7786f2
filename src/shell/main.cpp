// tolvik: the desktop program. Start-up, in this order: prepare the data folder (seeding), open
// the one window on ui/index.html with the bridge object and the menu bar, run the event loop
// until the window closes. Nothing is saved at exit. A failure before the window opens ends the
// program with its trace on standard error and a non-zero status.
#include <QApplication>
#include <QDir>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#endif

#include "app/api.h"
#include "app/context.h"
#include "app/guard.h"
#include "app/paths.h"
#include "core/error.h"
#include "core/files.h"
#include "desktop_platform.h"
#include "main_window.h"
#include "page_scheme.h"
#include "smoke_hook.h"

namespace {

using namespace tolvik;

namespace fs = std::filesystem;

// Call inside a catch block: the failure's trace on standard error, and the exit status.
int start_failed() {
#ifdef Q_OS_WIN
    // A windowed program has no standard error of its own; started from a console, it writes there.
    if (!GetStdHandle(STD_ERROR_HANDLE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        FILE* ignored = nullptr;
        freopen_s(&ignored, "CONOUT$", "w", stderr);
    }
#endif
    app::write_trace("start-up", app::describe_failure(std::current_exception()));
    return 1;
}

// APPDATA is where Windows keeps each user's program data, and the data folder of an installed
// Tolvik lies inside it. Elsewhere the same place is the XDG data folder (~/.local/share): without
// it an installed program would keep its data inside the program folder.
void default_appdata() {
#ifndef Q_OS_WIN
    if (!qEnvironmentVariableIsEmpty("APPDATA")) return;
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty()) return;
        base = home + QStringLiteral("/.local/share");
    }
    qputenv("APPDATA", base.toLocal8Bit());
#endif
}

// On desktops that use X11 or Wayland, Qt ends the process when there is no display; say so
// plainly instead.
bool display_missing() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return false;
#endif
}

// The web engine's switches the window needs, added to any the user gave: the page's file system
// access (showSaveFilePicker and the like, which would let a script write any file the user
// picks) does not exist.
void add_engine_switches() {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.isEmpty()) flags += ' ';
    flags += "--disable-blink-features=FileSystemAccessLocal,FileSystemAccess";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

}  // namespace

int main(int argc, char* argv[]) {
    std::optional<shell::SmokeHook> smoke;
    std::optional<app::Context> context;
    QString ui;
    try {
        default_appdata();
        context.emplace(app::Context::from_environment());
        app::seed(*context);
        const fs::path page = app::resource("ui/index.html");
        std::error_code ec;
        if (!fs::is_regular_file(page, ec))
            core::fail(core::kFileError, "the page " + core::path_text(page) + " is missing");
        ui = QString::fromStdString(core::path_text(page.parent_path()));
        smoke = shell::SmokeHook::from_environment();
    } catch (...) {
        return start_failed();
    }
    if (display_missing()) {
        std::cerr << "Tolvik needs a graphical desktop and found no display (DISPLAY is not set); "
                     "tolvik-bridge serves the same operations without a window."
                  << std::endl;
        return 1;
    }

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    shell::register_page_scheme();
    add_engine_switches();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(app::APP_NAME));
    QApplication::setDesktopFileName(QStringLiteral("tolvik"));

    shell::DesktopPlatform platform(context->data_dir());
    app::Api api(*context, platform);
    std::optional<shell::MainWindow> window;
    try {
        window.emplace(api, platform, ui, std::move(smoke));
    } catch (...) {
        return start_failed();
    }
    platform.attach(&*window);
    window->show();
    window->open_page();
    const int status = QApplication::exec();
    platform.attach(nullptr);
    return status;
}
