#pragma once
// The settings store: settings.json in the context's data folder, read again at every use and cleaned on
// reading, so every reader gets a whole record with defaults where values are missing or unusable.
#include <string>

#include "app/context.h"
#include "core/json.h"

namespace tolvik::app {

// {business {name, address, phone, email, website}, prepared_by, theme {app, mode, print},
//  last_view, last_project}: a fresh copy on every call.
core::Json DEFAULT_SETTINGS();

// A cleaned settings record. A missing or unparsable file reads as the defaults; a file of the
// wrong shape (top level not a map, business or theme not a map, a theme id that is a list or a
// map) fails with kValueError.
core::Json load_settings(const Context& context);

// Writes `settings` as settings.json (atomically), uncleaned, and gives it back.
const core::Json& write_settings(const Context& context, const core::Json& settings);

// Records `file` as the last project unless it is recorded already (then nothing is written).
void remember_project(const Context& context, const std::string& file);

// Bridge operations.
core::Json get_settings(const Context& context);
core::Json save_settings(const Context& context, const core::Json& settings);
core::Json set_last_view(const Context& context, const core::Json& view);

}  // namespace tolvik::app
