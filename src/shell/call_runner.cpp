/*
 * Runs one page operation from its JSON argument text and gives its JSON answer. A refused page,
 * or anything thrown, becomes a traced {"uncaught": ...} body flagged as uncaught.
 */
#include "call_runner.h"

#include <exception>

#include "app/api.h"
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

}  // namespace

CallRunner::CallRunner(app::Api& api, std::function<bool()> trusted) : api_(api), trusted_(std::move(trusted)) {}

CallRunner::Answer CallRunner::answer(const std::string& op, const std::string& args) {
    if (!trusted_()) return uncaught(op, {core::ErrorKind::Permission, "only Tolvik's own page may use the bridge"});
    try {
        // Parsing sits inside the try, so malformed argument text is answered as uncaught, not
        // thrown to the worker.
        return {api_.call(op, core::parse_json(args, "the arguments of " + op)), false};
    } catch (...) {
        return uncaught(op, app::describe_failure(std::current_exception()));
    }
}

}  // namespace tolvik::shell
