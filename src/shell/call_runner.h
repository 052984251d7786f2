#pragma once
// The operations the page calls, answered as JSON text. JSON crosses as text both ways, so member
// order and large whole numbers arrive as they were sent. Runs on the window's worker thread.
#include <functional>
#include <string>

namespace tolvik::app {
class Api;
}

namespace tolvik::shell {

class CallRunner {
public:
    struct Answer {
        std::string body;  // the operation's JSON value, or {"uncaught": "<kind>: <message>"}
        bool uncaught = false;
    };

    // `trusted` tells whether the page now shown is Tolvik's own; calls from any other are refused.
    CallRunner(app::Api& api, std::function<bool()> trusted);

    // Runs operation `op` with `args`, the JSON text of the list of positional arguments.
    Answer answer(const std::string& op, const std::string& args);

private:
    app::Api& api_;
    std::function<bool()> trusted_;
};

}  // namespace tolvik::shell
