#pragma once
// The decoder log decoded_keys.csv: CSV text from the page's caliper decoder, appended with the
// time of each call.
#include <string>
#include <string_view>
#include <vector>

#include "app/context.h"
#include "core/json.h"

namespace tolvik::app {

// The lines of `text`, split at every line break the log knows: LF, CR LF, CR, VT, FF, the file,
// group and record separators, NEL and the Unicode line and paragraph separators. A break at the
// very end makes no empty last line.
std::vector<std::string_view> split_lines(std::string_view text);

// Appends `text` to the context's log, each line stamped with its clock, and gives the log's full path. The first line of a text is the
// header, written only when the log is new or empty.
std::string save_csv(const Context& context, const core::Json& text);

}  // namespace tolvik::app
