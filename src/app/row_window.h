#pragma once
// A window of rows of a list held in the back end: the query names which rows (from `first`, at
// most `count`), and every window answer starts with the same head {handle, matches, first, rows}.
#include <cstddef>
#include <string>
#include <utility>

#include "core/json.h"
#include "core/json_writer.h"

namespace tolvik::app {

// The most rows one window answers.
inline constexpr long long kMostWindowRows = 1000;

struct RowWindow {
    long long first = 0;
    long long count = 100;
};

// The query must be a map; its `first` and `count` (100 when left out) are read and checked.
void check_query(const core::Json& query);
RowWindow read_row_window(const core::Json& query);

// The rows [first, first + count) of a list of `total` rows that exist.
std::pair<size_t, size_t> rows_in(const RowWindow& w, size_t total);

// Writes the head of a window answer and opens its "rows" list; the caller writes the rows and
// closes the list and the map.
void begin_window_answer(core::JsonWriter& out, const std::string& handle, size_t matches, const RowWindow& w);

}  // namespace tolvik::app
