/*
 * Runs one page operation from its JSON argument text and answers with JSON text and a flag that
 * marks failures no guard caught. A call is refused first when the page shown is not trusted. A
 * "build" call is refused before it runs when its key count, times bytes_per_key, would pass
 * max_answer. Any other answer longer than max_answer becomes a LimitError object. Every failure
 * is written to the trace.
 */
#include "bridge.h"

#include <exception>

#include "app/api.h"
#include "app/guard.h"
#include "core/error.h"
#include "core/json.h"
#include "keysys/key_count.h"

namespace tolvik::shell {

namespace {

// Flagged true: the body is {"uncaught": "<kind>: <message>"}, not an error object.
Bridge::Answer uncaught(const std::string& op, const app::Failure& failure) {
    app::write_trace(op, failure);
    core::Json answer = core::Json::object();
    answer["uncaught"] = failure.kind + ": " + failure.message;
    return {core::dump_compact(answer), true};
}

// Rounds up to whole mebibytes: 1 byte gives "1 MB", 1,048,577 bytes give "2 MB".
std::string megabytes(size_t bytes) {
    return std::to_string((bytes + (size_t{1} << 20) - 1) >> 20) + " MB";
}

// Flagged false, so the page receives an ordinary error object, though it is still traced.
Bridge::Answer limit_error(const std::string& op, const std::string& message) {
    const app::Failure failure{"LimitError", message};
    app::write_trace(op, failure);
    return {core::dump_compact(app::error_object(failure.kind, failure.message)), false};
}

// The key count of the system `build` was given, when it can be worked out; a malformed system
// is left for `build` itself to report.
long long build_keys(const core::Json& list) {
    // Zero stands for "unknown" and skips the check in answer.
    if (!list.is_array() || list.size() != 1) return 0;
    try {
        return keysys::key_count(list[0]);
    } catch (...) {
        return 0;
    }
}

}  // namespace

Bridge::Bridge(app::Api& api, std::function<bool()> trusted, size_t max_answer, size_t bytes_per_key)
    : api_(api), trusted_(std::move(trusted)), max_answer_(max_answer), bytes_per_key_(bytes_per_key) {}

Bridge::Answer Bridge::answer(const std::string& op, const std::string& args) {
    if (!trusted_()) return uncaught(op, {"PermissionError", "only Tolvik's own page may use the bridge"});
    try {
        core::Json list = core::parse_json(args, "the arguments of " + op);
        // A design too large for the page is refused from its key count, before any key is made.
        if (op == "build") {
            // Integer division: 96 MiB at 1,000 bytes a key allows 100,663 keys.
            const size_t most = max_answer_ / bytes_per_key_;
            const long long keys = build_keys(list);
            if (keys > 0 && static_cast<unsigned long long>(keys) > most)
                return limit_error(op, "this system would make " + std::to_string(keys) +
                                           " keys, more than the window can show (" + std::to_string(most) +
                                           " keys); make the system smaller");
        }
        std::string result = api_.call(op, std::move(list));
        // Other operations are measured only once their answer is made.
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
