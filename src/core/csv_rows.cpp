/*
 * Checks that bytes are UTF-8 once a leading byte-order mark is dropped, then splits CSV text into
 * numbered rows of trimmed cells in a single pass. read_csv picks the separator from the first
 * line and walks the text cell by cell. A quoted part is read first, with doubled quotes folded
 * into one, and any plain text up to the separator or line break is appended after it. Rows whose
 * every cell trims empty are only counted, and a quote left open is recorded in the result rather
 * than failing.
 */
#include "core/csv_rows.h"

#include "core/error.h"
#include "core/utf8.h"
#include "core/values.h"

namespace tolvik::core {
namespace {

// Well-formed UTF-8 throughout.
bool is_utf8(std::string_view text) {
    const auto* u = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        if (u[i] < 0x80) {
            ++i;
            continue;
        }
        // A byte below 0x80 is one ASCII character; any other must begin a whole sequence, and a
        // length of 0 from utf8_length makes the text fail.
        const size_t length = utf8_length(u + i, n - i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

char separator_of(std::string_view text) {
    const std::string_view first = text.substr(0, text.find_first_of("\r\n"));
    // A first line "a;b;c" gives ';', but "a;b,c" or "a b" gives ','. A text with no line break is
    // all first line.
    return first.find(';') != std::string_view::npos && first.find(',') == std::string_view::npos ? ';' : ',';
}

}  // namespace

std::string_view utf8_text(std::string_view bytes, const std::string& what) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (!is_utf8(bytes)) fail(kValueError, what + " is not UTF-8 text; save it as CSV in UTF-8 and try again");
    return bytes;
}

CsvRows read_csv(std::string_view text, long long max_rows) {
    CsvRows out;
    const char sep = out.separator = separator_of(text);
    const size_t n = text.size();
    size_t i = 0;
    long long number = 0;
    std::string cell;
    while (i < n) {
        // Every row begun is counted, blank ones too, before it is read: with max_rows 3 the
        // fourth row fails.
        if (++number > max_rows) {
            fail(kLimitError, "the list has more than " + std::to_string(max_rows) + " rows, which is as many as are read");
        }
        CsvRow row{number, {}};
        bool blank = true;
        while (true) {
            cell.clear();
            size_t start = i;
            while (start < n && (text[start] == ' ' || text[start] == '\t')) ++start;
            if (start < n && text[start] == '"') {
                i = start + 1;
                bool closed = false;
                while (!closed && i < n) {
                    const size_t quote = text.find('"', i);
                    const size_t stop = quote == std::string_view::npos ? n : quote;
                    cell.append(text.substr(i, stop - i));
                    i = stop;
                    // Text ended with no closing quote, so the cell keeps everything read so far.
                    if (i == n) break;
                    if (i + 1 < n && text[i + 1] == '"') {
                        cell += '"';
                        i += 2;
                    } else {
                        closed = true;
                        ++i;
                    }
                }
                // An unclosed cell marks its row as not blank, so the row is kept even when the
                // cell trims empty.
                if (!closed) {
                    out.unclosed_row = number;
                    out.unclosed_cell = row.cells.size();
                    blank = false;
                }
            }
            // After a closing quote, text up to the separator or line break is appended as it
            // stands: "a"b gives ab.
            size_t stop = i;
            while (stop < n && text[stop] != sep && text[stop] != '\r' && text[stop] != '\n') ++stop;
            cell.append(text.substr(i, stop - i));
            i = stop;
            const std::string_view kept = trim(cell);
            if (!kept.empty()) blank = false;
            row.cells.emplace_back(kept);
            if (i < n && text[i] == sep) {
                ++i;
                continue;
            }
            // CR LF is taken as one break, and a lone CR or LF as one. A text ending in a break
            // starts no further row, since the outer loop stops at n.
            if (i < n) i += text[i] == '\r' && i + 1 < n && text[i + 1] == '\n' ? 2 : 1;
            break;
        }
        if (blank)
            ++out.blank_rows;
        else
            out.rows.push_back(std::move(row));
    }
    return out;
}

}  // namespace tolvik::core
