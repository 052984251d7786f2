#pragma once
// The object that the page's scripts reach through Qt WebChannel. JSON crosses as text both ways
// (one text in, one out), so member order and large whole numbers arrive as they were sent.
#include <QObject>
#include <QString>
#include <functional>
#include <string>

namespace tolvik::app {
class Api;
}

namespace tolvik::shell {

class Bridge : public QObject {
    Q_OBJECT
public:
    // `trusted` tells whether the page now shown is Tolvik's own; calls from any other are refused.
    Bridge(app::Api& api, std::function<bool()> trusted, QObject* parent);

    // Runs operation `op` with `args`, the JSON text of the list of positional arguments.
    // Answers {"result": <value>} or, for a failure no guard caught, {"uncaught": "<kind>: <message>"}.
    Q_INVOKABLE QString call(const QString& op, const QString& args);

    // The same, on standard C++ types (the channel's slot is a thin wrapper around it).
    std::string answer(const std::string& op, const std::string& args);

private:
    app::Api& api_;
    std::function<bool()> trusted_;
    bool busy_ = false;
};

}  // namespace tolvik::shell
