#pragma once
// What the desktop gives the bridge operations: native file dialogs on the window, the desktop's
// own way of opening a file or folder, scripts run in the page, and closing the window. Each may
// be called from the operations' worker thread: it runs on the GUI thread, which the caller awaits.
#include <filesystem>
#include <utility>

#include "app/platform.h"

namespace tolvik::shell {

class MainWindow;

class DesktopPlatform : public app::Platform {
public:
    // Dialogs open in `data_dir` unless told otherwise.
    explicit DesktopPlatform(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

    // The window that dialogs belong to and scripts run in; set once it exists.
    void attach(MainWindow* window) { window_ = window; }

    std::optional<std::string> pick(bool save, const std::string& name, const std::vector<std::string>& types,
                                    const std::string& directory) override;
    bool open_path(const std::string& path) override;
    void run_script(const std::string& script) override;
    void close_window() override;

private:
    std::optional<std::string> pick_here(bool save, const std::string& name, const std::vector<std::string>& types,
                                         const std::string& directory);

    std::filesystem::path data_dir_;
    MainWindow* window_ = nullptr;
};

}  // namespace tolvik::shell
