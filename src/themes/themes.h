#pragma once
// Colour themes: the window themes served to the front end and the print palettes that colour
// every print-out. All of it is constant.
#include "core/json.h"

namespace tolvik::themes {

inline constexpr const char* DEFAULT_APP = "brass";
inline constexpr const char* DEFAULT_PRINT = "brass";

// Theme id -> {"name", "light", "dark"}; each mode {"accent", "accent_ink", "accent_soft", "side"}
// with colours as "#RRGGBB".
const core::Json& APP_THEMES();

// Palette id -> {"name", "accent", "head", "master", "band", "line", "rule", "ink", "muted",
// "bad", "bad_soft"}; colours as six upper-case hex digits without "#".
const core::Json& PRINT_THEMES();

// The theme of `tid`; any id not in the table (null included) gives the default one.
const core::Json& app_theme(const core::Json& tid);
const core::Json& print_theme(const core::Json& tid);

// {"app": [...], "print": [...], "default_app", "default_print"} for the settings dialog.
core::Json catalogue();

}  // namespace tolvik::themes
