#pragma once
// The platform of the headless runner and of tests: file dialogs are answered from a list given
// in advance (no answer left, or a null answer, is a cancelled dialog), and every dialog shown,
// path opened and script run is recorded instead of reaching a screen.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/platform.h"

namespace tolvik::app {

struct DialogShown {
    bool save = true;
    std::string name;
    std::vector<std::string> types;
    std::string directory;
};

class HeadlessPlatform : public Platform {
public:
    std::optional<std::string> pick(bool save, const std::string& name, const std::vector<std::string>& types,
                                    const std::string& directory) override;
    bool open_path(const std::string& path) override;
    void run_script(const std::string& script) override;
    void close_window() override;

    // Prepares one call: the answers its dialogs get, in order; clears what was recorded.
    void begin(std::vector<std::optional<std::string>> answers);

    const std::vector<DialogShown>& dialogs() const { return dialogs_; }
    const std::vector<std::string>& opened() const { return opened_; }
    const std::vector<std::string>& scripts() const { return scripts_; }
    bool closed() const { return closed_; }

private:
    std::deque<std::optional<std::string>> answers_;
    std::vector<DialogShown> dialogs_;
    std::vector<std::string> opened_;
    std::vector<std::string> scripts_;
    bool closed_ = false;
};

}  // namespace tolvik::app
