#pragma once
// How the user has laid out the page's tables (column widths, the column sorted by), kept in the
// data folder's `layout.json` so that it outlasts a restart: the window's web profile is private
// and keeps nothing after exit. One member per table, each a small map that only the page reads.
#include "app/context.h"
#include "core/json.h"

namespace tolvik::app {

inline constexpr const char* LAYOUT_FILE = "layout.json";
// A table's layout is a few widths and a sort: anything near these sizes is not one.
inline constexpr size_t kMaxLayoutTables = 32;
inline constexpr size_t kMaxLayoutBytes = 16 * 1024;

// `{"layout": {<table>: <map>, ...}}`: what layout.json holds, or an empty map when it is missing
// or unusable (not JSON, not a map, a link), so that a damaged file only means default layouts.
core::Json get_layout(const Context& context);

// Sets the layout of one table (`table`: a name of 1 to 64 characters; `layout`: a map whose JSON
// text is at most kMaxLayoutBytes) and writes the file; `{"ok": true}`. A table beyond the
// first kMaxLayoutTables is refused, as is any other argument, with the error naming it.
core::Json set_layout(const Context& context, const core::Json& table, const core::Json& layout);

}  // namespace tolvik::app
