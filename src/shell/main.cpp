// tolvik: the desktop program. Start-up, in this order: prepare the data folder (seeding), open
// the one window on ui/index.html with the bridge object and the menu bar, run the event loop
// until the window closes. Nothing is saved at exit. A failure before the window opens ends the
// program with its trace on standard error and a non-zero status.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>

#include "app/api.h"
#include "core/error.h"
#include "desktop_platform.h"
#include "from_app.h"
#include "main_window.h"
#include "smoke_hook.h"

namespace {

using namespace tolvik;

int start_failed(const std::exception& e) {
    const auto* error = dynamic_cast<const core::Error*>(&e);
    std::cerr << "Tolvik could not start.\n"
              << (error ? error->kind() : std::string("Error")) << ": " << e.what() << std::endl;
    return 1;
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

}  // namespace

int main(int argc, char* argv[]) {
    std::optional<shell::SmokeHook> smoke;
    QString ui;
    try {
        app::seed();
        ui = QString::fromStdString(shell::ui_folder());
        if (!QFileInfo(QDir(ui).filePath(QStringLiteral("index.html"))).isFile())
            core::fail(core::kFileError, "the page ui/index.html is missing from " + QDir::toNativeSeparators(ui).toStdString());
        smoke = shell::SmokeHook::from_environment();
    } catch (const std::exception& e) {
        return start_failed(e);
    }
    if (display_missing()) {
        std::cerr << "Tolvik needs a graphical desktop and found no display (DISPLAY is not set); "
                     "tolvik-bridge serves the same operations without a window."
                  << std::endl;
        return 1;
    }

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(shell::app_name()));
    QApplication::setDesktopFileName(QStringLiteral("tolvik"));

    shell::DesktopPlatform platform;
    app::Api api(platform);
    std::optional<shell::MainWindow> window;
    try {
        window.emplace(api, ui, std::move(smoke));
    } catch (const std::exception& e) {
        return start_failed(e);
    }
    platform.attach(&*window);
    window->show();
    window->open_page();
    const int status = QApplication::exec();
    platform.attach(nullptr);
    return status;
}
