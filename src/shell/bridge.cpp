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

std::string megabytes(size_t bytes) {
    return std::to_string((bytes + (size_t{1} << 20) - 1) >> 20) + " MB";
}

}  // namespace

Bridge::Bridge(app::Api& api, std::function<bool()> trusted, QObject* parent, size_t max_answer)
    : QObject(parent), api_(api), trusted_(std::move(trusted)), max_answer_(max_answer) {}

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
        std::string result = api_.call(op, list);
        if (result.size() > max_answer_) {
            const app::Failure failure{"LimitError", "the answer of " + op + " is " + megabytes(result.size()) +
                                                         ", more than the window can take (" +
                                                         megabytes(max_answer_) + "); make the system smaller"};
            app::write_trace(op, failure);
            result = core::dump_compact(app::error_object(failure.kind, failure.message));
        }
        return "{\"result\":" + result + "}";
    } catch (...) {
        return uncaught(op, app::describe_failure(std::current_exception()));
    }
}

}  // namespace tolvik::shell
