#pragma once
// What a front door (the desktop window, the headless runner) provides to the bridge operations.
#include <optional>
#include <string>
#include <vector>

namespace tolvik::app {

class Platform {
public:
    virtual ~Platform() = default;

    // Shows a native save dialog (`save` true) or an open dialog for one existing file on the
    // program's window and waits. `types` are filters such as "Key project (*.json)";
    // `directory` is the starting folder. Returns the chosen path, or nothing when cancelled.
    virtual std::optional<std::string> pick(bool save, const std::string& name,
                                            const std::vector<std::string>& types,
                                            const std::string& directory) = 0;

    // Opens a file or folder with the operating system's associated program.
    // Returns false when that failed; callers ignore a failure to open.
    virtual bool open_path(const std::string& path) = 0;

    // Has the page evaluate a script text (menu commands: App.menu('<cmd>')).
    virtual void run_script(const std::string& script) = 0;

    // Closes the program's window, which ends the program.
    virtual void close_window() = 0;
};

}  // namespace tolvik::app
