#include "bridge.h"

#include <exception>

#include "app/api.h"
#include "app/guard.h"
#include "core/error.h"
#include "core/json.h"

namespace tolvik::shell {

namespace {

std::string uncaught(const std::string& op, const app::Failure& failure) {
    app::write_trace(op, failure);
    core::Json answer = core::Json::object();
    answer["uncaught"] = failure.kind + ": " + failure.message;
    return core::dump_compact(answer);
}

}  // namespace

Bridge::Bridge(app::Api& api, std::function<bool()> trusted, QObject* parent)
    : QObject(parent), api_(api), trusted_(std::move(trusted)) {}

QString Bridge::call(const QString& op, const QString& args) {
    return QString::fromStdString(answer(op.toStdString(), args.toStdString()));
}

std::string Bridge::answer(const std::string& op, const std::string& args) {
    if (!trusted_()) return uncaught(op, {"PermissionError", "only Tolvik's own page may use the bridge"});
    // A dialog runs a nested event loop in which the page could send another call; operations
    // run one at a time, so such a call is refused rather than run inside the first.
    if (busy_) return uncaught(op, {"BusyError", "another operation is still running"});
    busy_ = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{busy_};
    try {
        const core::Json list = core::parse_json(args, "the arguments of " + op);
        return "{\"result\":" + api_.call(op, list) + "}";
    } catch (...) {
        return uncaught(op, app::describe_failure(std::current_exception()));
    }
}

}  // namespace tolvik::shell
