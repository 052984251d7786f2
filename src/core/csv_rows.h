#pragma once
// Reading a CSV text (a list typed in a spreadsheet or written by a program) into rows of cells.
// Pure: text in, rows out; what the rows mean is for the caller.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolvik::core {

struct CsvRow {
    long long number = 0;            // 1-based; every row of the text counts, blank ones too
    std::vector<std::string> cells;  // each without the blanks at either end
};

struct CsvRows {
    std::vector<CsvRow> rows;  // blank rows (every cell empty) are left out
    long long blank_rows = 0;
    char separator = ',';
    // Where a quoted cell runs unclosed to the end of the text: its row and its place in the row
    // (0-based); row 0 when every quote is closed. That cell holds the rest of the text.
    long long unclosed_row = 0;
    size_t unclosed_cell = 0;
};

// `bytes` without a leading byte-order mark. Fails with kValueError, naming `what`, unless the
// rest is UTF-8.
std::string_view utf8_text(std::string_view bytes, const std::string& what);

// The rows of `text`. The separator is ";" when the first line has a ";" and no ",", else ",".
// A cell that begins with a double quote (after blanks) runs to the next lone double quote, a
// doubled one standing for one, and may hold separators and line breaks; text after its closing
// quote is kept as it is. A row ends at CR LF, LF or CR outside quotes. Fails with kLimitError
// when the text has more than `max_rows` rows.
CsvRows read_csv(std::string_view text, long long max_rows);

}  // namespace tolvik::core
