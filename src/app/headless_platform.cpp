/*
 * A scripted Platform for runs without a screen: pick hands out queued answers in order, each call
 * is appended to a record the caller can inspect, and open_path always reports success.
 */
#include "app/headless_platform.h"

namespace tolvik::app {

std::optional<std::string> HeadlessPlatform::pick(bool save, const std::string& name,
                                                  const std::vector<std::string>& types,
                                                  const std::string& directory) {
    dialogs_.push_back(DialogShown{save, name, types, directory});
    // The dialog is recorded before an answer is taken, so cancelled dialogs also show in
    // dialogs().
    if (answers_.empty()) return std::nullopt;
    std::optional<std::string> answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

bool HeadlessPlatform::open_path(const std::string& path) {
    opened_.push_back(path);
    return true;
}

void HeadlessPlatform::run_script(const std::string& script) { scripts_.push_back(script); }

void HeadlessPlatform::close_window() { closed_ = true; }

// Scripts and the closed flag are not reset here, so they build up across calls.
void HeadlessPlatform::begin(std::vector<std::optional<std::string>> answers) {
    answers_.assign(std::make_move_iterator(answers.begin()), std::make_move_iterator(answers.end()));
    dialogs_.clear();
    opened_.clear();
}

}  // namespace tolvik::app
