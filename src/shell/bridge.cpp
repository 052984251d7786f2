#include "bridge.h"

#include <exception>
#include <iostream>

#include "app/api.h"
#include "core/error.h"
#include "core/json.h"

namespace tolvik::shell {

namespace {

std::string uncaught(const std::string& kind, const std::string& message) {
    std::cerr << kind << ": " << message << std::endl;
    core::Json answer = core::Json::object();
    answer["uncaught"] = kind + ": " + message;
    return core::dump_compact(answer);
}

}  // namespace

Bridge::Bridge(app::Api& api, std::function<bool()> trusted, QObject* parent)
    : QObject(parent), api_(api), trusted_(std::move(trusted)) {}

QString Bridge::call(const QString& op, const QString& args) {
    return QString::fromStdString(answer(op.toStdString(), args.toStdString()));
}

std::string Bridge::answer(const std::string& op, const std::string& args) {
    if (!trusted_()) return uncaught("PermissionError", "only Tolvik's own page may use the bridge");
    // A dialog runs a nested event loop in which the page could send another call; operations
    // run one at a time, so such a call is refused rather than run inside the first.
    if (busy_) return uncaught("BusyError", "another operation is still running: " + op);
    busy_ = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{busy_};
    try {
        const core::Json list = core::parse_json(args, "the arguments of " + op);
        return "{\"result\":" + api_.call(op, list) + "}";
    } catch (const core::Error& e) {
        return uncaught(e.kind(), e.what());
    } catch (const std::exception& e) {
        return uncaught("Error", e.what());
    }
}

}  // namespace tolvik::shell
