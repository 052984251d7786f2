/*
 * Reads the row window a query asks for, clamps it to the rows that exist, and writes the head
 * every window answer shares. A caller reads the window, takes its slice with rows_in, then opens
 * the answer and writes the rows itself.
 */
#include "app/row_window.h"

#include <algorithm>

#include "core/error.h"
#include "core/values.h"

namespace tolvik::app {

using core::Json;

void check_query(const Json& query) {
    if (!query.is_object()) {
        core::fail(core::kTypeError, "the query must be a map, not " + std::string(core::type_name(query)) + " " +
                                         core::describe(query));
    }
}

RowWindow read_row_window(const Json& query) {
    check_query(query);
    RowWindow w;
    if (const Json* v = core::member(query, "first")) w.first = core::to_whole(*v, "the first row");
    if (const Json* v = core::member(query, "count")) w.count = core::to_whole(*v, "the number of rows");
    if (w.first < 0) core::fail(core::kValueError, "the first row cannot be " + std::to_string(w.first));
    if (w.count < 0 || w.count > kMostWindowRows) {
        core::fail(core::kValueError, "a window holds 0 to " + std::to_string(kMostWindowRows) + " rows, not " +
                                          std::to_string(w.count));
    }
    return w;
}

std::pair<size_t, size_t> rows_in(const RowWindow& w, size_t total) {
    // Clamping to total keeps a window past the end empty instead of out of range: first 250 over
    // 120 rows gives begin 120.
    const size_t begin = std::min(static_cast<size_t>(w.first), total);
    // Since begin is at most total, end never precedes begin: first 50, count 100 over 120 rows
    // gives [50, 120).
    const size_t end = std::min(begin + static_cast<size_t>(w.count), total);
    return {begin, end};
}

void begin_window_answer(core::JsonWriter& out, const std::string& handle, size_t matches, const RowWindow& w) {
    out.begin_object();
    out.key("handle");
    out.value(handle);
    out.key("matches");
    out.value(static_cast<unsigned long long>(matches));
    out.key("first");
    out.value(w.first);
    out.key("rows");
    out.begin_array();
}

}  // namespace tolvik::app
