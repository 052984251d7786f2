#pragma once
// The bridge object: every operation the page may call, by name, with positional JSON arguments,
// answering one JSON value as compact text (non-ASCII escaped).
#include <string>
#include <vector>

#include "app/context.h"
#include "app/platform.h"
#include "core/json.h"

namespace tolvik::app {

class Api {
public:
    // Every operation works with `context` (the data folder, the clock, the keyway table) and
    // shows its dialogs through `platform`.
    Api(Context& context, Platform& platform) : context_(context), platform_(platform) {}

    // Calls operation `op` with `args` (a JSON list of positional arguments) and returns its
    // result as compact JSON text. Guarded operations answer any failure with the error object
    // {"error": "<kind>: <message>"} and write the trace to standard error. Throws core::Error
    // for what no guard catches: an unknown operation, `args` not a list, a failure of save_csv.
    // `args` is taken by value: an operation such as save_project works on it in place rather
    // than on a copy of a project of hundreds of thousands of values (move it in).
    std::string call(const std::string& op, core::Json args);

    // The operation names, in the bridge object's order.
    static const std::vector<std::string>& operations();

    Context& context() { return context_; }

private:
    Context& context_;
    Platform& platform_;
};

}  // namespace tolvik::app
