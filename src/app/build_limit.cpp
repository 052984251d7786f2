#include "app/build_limit.h"

#include "keysys/key_count.h"

namespace tolvik::app {

namespace {

// The key count of the system `build` was given, when it can be worked out; 0 otherwise.
long long build_keys(const core::Json& keyways, const core::Json& args) {
    if (!args.is_array() || args.size() != 1) return 0;
    try {
        return keysys::key_count(keyways, args[0]);
    } catch (...) {
        return 0;
    }
}

}  // namespace

std::optional<std::string> build_too_large(const std::string& op, const core::Json& args, size_t most_keys,
                                           const core::Json& keyways) {
    if (op != "build") return std::nullopt;
    const long long keys = build_keys(keyways, args);
    if (keys <= 0 || static_cast<unsigned long long>(keys) <= most_keys) return std::nullopt;
    return "this system would make " + std::to_string(keys) + " keys, more than the window can show (" +
           std::to_string(most_keys) + " keys); make the system smaller";
}

}  // namespace tolvik::app
