#include "call_runner.h"

#include <exception>

#include "app/api.h"
#include "app/build_limit.h"
#include "app/guard.h"
#include "core/error.h"
#include "core/json.h"

namespace tolvik::shell {

namespace {

CallRunner::Answer uncaught(const std::string& op, const app::Failure& failure) {
    app::write_trace(op, failure);
    core::Json answer = core::Json::object();
    answer["uncaught"] = failure.text();
    return {core::dump_compact(answer), true};
}

std::string megabytes(size_t bytes) {
    return std::to_string((bytes + (size_t{1} << 20) - 1) >> 20) + " MB";
}

CallRunner::Answer limit_error(const std::string& op, const std::string& message) {
    const app::Failure failure{core::ErrorKind::Limit, message};
    app::write_trace(op, failure);
    return {core::dump_compact(app::error_object(failure)), false};
}

}  // namespace

CallRunner::CallRunner(app::Api& api, std::function<bool()> trusted, size_t max_answer, size_t bytes_per_key)
    : api_(api), trusted_(std::move(trusted)), max_answer_(max_answer), bytes_per_key_(bytes_per_key) {}

CallRunner::Answer CallRunner::answer(const std::string& op, const std::string& args) {
    if (!trusted_()) return uncaught(op, {core::ErrorKind::Permission, "only Tolvik's own page may use the bridge"});
    try {
        core::Json list = core::parse_json(args, "the arguments of " + op);
        // A design too large for the page is refused from its key count, before any key is made.
        if (auto refused = app::build_too_large(op, list, max_answer_ / bytes_per_key_, api_.context().keyways()))
            return limit_error(op, *refused);
        std::string result = api_.call(op, std::move(list));
        if (result.size() > max_answer_)
            return limit_error(op, "the answer of " + op + " is " + megabytes(result.size()) +
                                       ", more than the window can take (" + megabytes(max_answer_) +
                                       "); make the system smaller");
        return {std::move(result), false};
    } catch (...) {
        return uncaught(op, app::describe_failure(std::current_exception()));
    }
}

}  // namespace tolvik::shell
