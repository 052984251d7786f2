#pragma once
// A design too large for the window is refused from its key count, before any key is made: the
// count comes from the system's option counts alone, in a moment even for billions of keys.
#include <cstddef>
#include <optional>
#include <string>

#include "core/json.h"

namespace tolvik::app {

// The refusal of operation `op` with the argument list `args` when it is a build of more than
// `most_keys` keys. Nothing for any other call, and for a system whose key count cannot be worked
// out: build itself then says what is wrong with it. The system's keyway is looked up in `keyways`.
std::optional<std::string> build_too_large(const std::string& op, const core::Json& args, size_t most_keys,
                                           const core::Json& keyways);

}  // namespace tolvik::app
