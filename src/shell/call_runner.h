#pragma once
// The operations the page calls, answered as JSON text. JSON crosses as text both ways, so member
// order and large whole numbers arrive as they were sent. Runs on the window's worker thread.
#include <cstddef>
#include <functional>
#include <string>

namespace tolvik::app {
class Api;
}

namespace tolvik::shell {

// How large an answer the page may be sent. No message limit applies: over the page's socket a
// large answer goes in pieces of its long arrays, and through the page's scheme it streams. What
// bounds it is the page's memory, about 5 bytes for each byte of a design it holds, and, should
// the socket not open, the page's engine, which then parses an answer from one string of at most
// 2^29 - 24 characters.
inline constexpr size_t kMaxAnswerBytes = size_t{400} << 20;

// The most bytes one key of a design takes in `build`'s answer, measured on keyways of up to
// seven pins with stamp codes and long ids, with a margin: the pre-check refuses a build whose
// key count times this exceeds the answer limit, before any key is made.
inline constexpr size_t kMaxBytesPerKey = 1000;

class CallRunner {
public:
    struct Answer {
        std::string body;  // the operation's JSON value, or {"uncaught": "<kind>: <message>"}
        bool uncaught = false;
    };

    // `trusted` tells whether the page now shown is Tolvik's own; calls from any other are refused.
    CallRunner(app::Api& api, std::function<bool()> trusted, size_t max_answer = kMaxAnswerBytes,
           size_t bytes_per_key = kMaxBytesPerKey);

    // Runs operation `op` with `args`, the JSON text of the list of positional arguments.
    Answer answer(const std::string& op, const std::string& args);

private:
    app::Api& api_;
    std::function<bool()> trusted_;
    size_t max_answer_;
    size_t bytes_per_key_;
};

}  // namespace tolvik::shell
