#pragma once
// The object that the page's scripts reach through Qt WebChannel. JSON crosses as text both ways
// (one text in, one out), so member order and large whole numbers arrive as they were sent.
#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <string>

namespace tolvik::app {
class Api;
}

namespace tolvik::shell {

// Chromium ends a process that sends one message over its limit (128 MiB or more), and an answer
// crosses to the page as one message: a larger answer becomes an error object instead.
inline constexpr size_t kMaxAnswerBytes = size_t{96} << 20;

class Bridge : public QObject {
    Q_OBJECT
public:
    // `trusted` tells whether the page now shown is Tolvik's own; calls from any other are refused.
    Bridge(app::Api& api, std::function<bool()> trusted, QObject* parent, size_t max_answer = kMaxAnswerBytes);

    // Runs operation `op` with `args`, the JSON text of the list of positional arguments.
    // Answers {"result": <value>} or, for a failure no guard caught, {"uncaught": "<kind>: <message>"}.
    Q_INVOKABLE QString call(const QString& op, const QString& args);

    // The same, on standard C++ types (the channel's slot is a thin wrapper around it).
    std::string answer(const std::string& op, const std::string& args);

private:
    app::Api& api_;
    std::function<bool()> trusted_;
    size_t max_answer_;
    bool busy_ = false;
};

}  // namespace tolvik::shell
