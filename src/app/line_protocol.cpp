/*
 * Turns one line of the headless runner's protocol into one answer. `read_request` parses the line
 * into an operation name, its arguments and the answers the platform's dialogs are to give.
 * `answer_request` begins the platform with those answers, calls the operation and writes its
 * result, or the failure's text, followed by the dialogs shown and what was opened.
 */
#include "app/line_protocol.h"

#include "app/guard.h"
#include "core/error.h"
#include "core/values.h"

namespace tolvik::app {

using core::Json;

namespace {

struct Request {
    std::string op;
    Json args;
    std::vector<std::optional<std::string>> answers;
};

Request read_request(std::string_view line) {
    Json value = core::parse_json(line, "the request");
    if (!value.is_object()) {
        core::fail(core::kValueError, "a request must be a JSON object, not " + std::string(core::type_name(value)));
    }
    Request request;
    const Json* op = core::member(value, "op");
    if (!op || !op->is_string()) core::fail(core::kTypeError, "a request needs the operation's name as text in \"op\"");
    request.op = op->get<std::string>();
    // Taken out of the request rather than copied: it may be a whole project.
    auto args = value.find("args");
    // Without "args" the operation gets an empty list, so `{"op":"x"}` calls `x` with no
    // arguments.
    request.args = args != value.end() ? std::move(*args) : Json::array();
    // A missing or null "answers" gives no answers; `[null, "/a"]` gives one dialog no path and
    // the next the path "/a".
    if (const Json* answers = core::member(value, "answers"); answers && !answers->is_null()) {
        if (!answers->is_array()) core::fail(core::kTypeError, "\"answers\" must be a list of paths or nulls");
        for (const Json& answer : *answers) {
            if (answer.is_string()) {
                request.answers.emplace_back(answer.get<std::string>());
            } else if (answer.is_null()) {
                request.answers.emplace_back(std::nullopt);
            } else {
                core::fail(core::kTypeError, "each answer must be a path or null, not " + core::describe(answer));
            }
        }
    }
    return request;
}

}  // namespace

void answer_request(Api& api, HeadlessPlatform& platform, std::string_view line,
                    const std::function<void(std::string_view)>& emit) {
    std::string result;
    bool ok = true;
    // Begun once with no answers before the line is read, so a line that fails to parse still
    // leaves the platform begun for the dialog and opened lists written below.
    platform.begin({});
    try {
        Request request = read_request(line);
        platform.begin(std::move(request.answers));
        result = api.call(request.op, std::move(request.args));
    } catch (...) {
        Failure failure = describe_failure(std::current_exception());
        write_trace("request", failure);
        result = core::dump_compact(Json(failure.text()));
        ok = false;
    }
    Json dialogs = Json::array();
    for (const DialogShown& d : platform.dialogs()) {
        Json entry = Json::object();
        entry["save"] = d.save;
        entry["name"] = d.name;
        entry["types"] = d.types;
        entry["directory"] = d.directory;
        dialogs.push_back(std::move(entry));
    }
    // Written in pieces so a large result goes to `emit` as it stands; the dialogs and opened
    // lists are reported whether the call succeeded or not.
    emit(ok ? "{\"result\":" : "{\"uncaught\":");
    emit(result);
    emit(",\"dialogs\":");
    emit(core::dump_compact(dialogs));
    emit(",\"opened\":");
    emit(core::dump_compact(Json(platform.opened())));
    emit("}");
}

}  // namespace tolvik::app
