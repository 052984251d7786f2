/*
 * Wraps the libxlsxwriter C API in a Book that writes one workbook to a temporary file in the
 * current thread's assembly folder, which an AssemblyFolder scope must set, and on save copies the
 * bytes atomically to the target. Cells use 1-based rows and columns, converted to the writer's
 * 0-based ones, and each Style becomes a cached lxw_format. Free helpers size page breaks by
 * blocks, clip cell text to Excel's limit and build footers that keep "&" literal within the
 * header/footer length limit. CLocale is a scope that puts the calling thread in the C locale and
 * restores the previous locale when it ends.
 */
#include "report/xlsx_book.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <clocale>
#include <filesystem>
#include <random>

#include "core/error.h"
#include "core/files.h"
#include "core/numbers.h"

namespace tolvik::report::xlsx {
namespace fs = std::filesystem;

namespace {

// Turns any writer error into a kFileError naming the failed step and the writer's own message.
void _check(lxw_error err, const char* what) {
    if (err != LXW_NO_ERROR)
        core::fail(core::kFileError, std::string("the workbook could not be written (") + what + ": " +
                                         lxw_strerror(err) + ")");
}

// thread_local, so an AssemblyFolder scope affects only Books built on its own thread; it is empty
// until one is set.
std::optional<fs::path>& _assembly_folder() {
    static thread_local std::optional<fs::path> folder;
    return folder;
}

const char* const kBookPrefix = "tolvik-book-";
const char* const kBookSuffix = ".xlsx";

// A random number plus a process-wide counter keeps two books in one folder apart even if
// random_device repeats, e.g. "tolvik-book-123-0.xlsx".
std::string _temp_name() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    return kBookPrefix + std::to_string(rd()) + "-" + std::to_string(counter++) + kBookSuffix;
}

bool _digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Saves the previous folder and restores it at destruction, so scopes nest, provided they end in
// reverse order.
AssemblyFolder::AssemblyFolder(const fs::path& folder) : previous_(_assembly_folder()) {
    _assembly_folder() = folder;
}

AssemblyFolder::~AssemblyFolder() { _assembly_folder() = previous_; }

// Recognises exactly the shape _temp_name makes: "tolvik-book-42-7.xlsx" is true,
// "tolvik-book-42.xlsx" (no dash) is false, and "tolvik-book-1-2-3.xlsx" is false because the part
// after the first dash must be all digits.
bool is_assembly_name(std::string_view name) {
    const std::string_view prefix = kBookPrefix, suffix = kBookSuffix;
    if (name.size() < prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix)
        return false;
    const std::string_view numbers = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const size_t dash = numbers.find('-');
    return dash != std::string_view::npos && _digits(numbers.substr(0, dash)) && _digits(numbers.substr(dash + 1));
}

Style font_style(const char* name, double size, bool bold, bool italic, const std::string& colour) {
    Style s;
    s.font = name;
    s.size = size;
    s.bold = bold;
    s.italic = italic;
    s.colour = colour;
    return s;
}

// Parses hex with no prefix and stops at the first non-hex character, so "1F2A3B" gives 0x1F2A3B;
// a leading '#' parses nothing and leaves 0.
lxw_color_t colour(const std::string& hex) {
    unsigned value = 0;
    std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    // The writer takes 0 for "no colour": black has a value of its own.
    return value == 0 ? LXW_COLOR_BLACK : static_cast<lxw_color_t>(value);
}

// Returns the least printable height over A4 and Letter, in points at the scale the content will
// print, less 10% held back; margins are in inches. For example, A4 portrait with 0.5-inch margins
// has 523.3 pt across; content of 1046.6 pt scales to 0.5, so room = (841.9 - 72) / 0.5 * 0.9 =
// 1385.8.
double page_room(const Paper& paper) {
    // Column widths as spreadsheets draw them with the default font (Calibri 11): 7 pixels a
    // character plus 5 of padding, at 96 pixels to the inch; so in points (72 to the inch):
    double content = 0;
    // A width of 6 gives (6 * 7 + 5) * 0.75 = 35.25 points.
    for (double w : paper.widths) content += (w * 7 + 5) * 0.75;
    struct Sheet {
        double width, height;  // points, portrait
    };
    const Sheet sizes[] = {{595.3, 841.9} /* A4 */, {612, 792} /* Letter */};
    double room = 0;
    bool first = true;
    for (const Sheet& s : sizes) {
        const double across = paper.landscape ? s.height : s.width;
        const double down = paper.landscape ? s.width : s.height;
        const double printable_width = across - 2 * paper.side_margin * 72;
        const double printable_height = down - 2 * paper.end_margin * 72;
        const double scale = content > printable_width ? printable_width / content : 1.0;  // never enlarged
        const double r = printable_height / scale;
        if (first || r < room) room = r;
        first = false;
    }
    return room * 0.9;
}

// `first` is the height already used on page one and `repeat` the print titles' height on later
// pages. Each block that would overflow opens a new page. Breaks stop at LXW_BREAKS_MAX, the
// writer's limit, and later blocks then flow without breaks.
std::vector<lxw_row_t> block_breaks(const std::vector<Block>& blocks, double room, double first, double repeat) {
    std::vector<lxw_row_t> breaks;
    double used = first;
    for (const Block& b : blocks) {
        // A page that holds nothing but its print titles takes the block, however tall.
        if (used > repeat && used + b.height > room) {
            if (breaks.size() == LXW_BREAKS_MAX) break;
            breaks.push_back(static_cast<lxw_row_t>(b.row - 1));
            used = repeat;
        }
        used += b.height;
    }
    return breaks;
}

void set_breaks(lxw_worksheet* ws, std::vector<lxw_row_t> breaks) {
    if (breaks.empty()) return;
    // The writer reads the list up to a 0 entry; an empty list makes no call at all.
    breaks.push_back(0);  // the writer's end mark
    _check(worksheet_set_h_pagebreaks(ws, breaks.data()), "page breaks");
}

#ifdef _WIN32
CLocale::CLocale() {
    // Makes setlocale affect only this thread; the old per-thread setting is restored in the
    // destructor.
    per_thread_ = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    if (const char* now = std::setlocale(LC_ALL, nullptr)) saved_ = now;
    std::setlocale(LC_ALL, "C");
}

CLocale::~CLocale() {
    if (!saved_.empty()) std::setlocale(LC_ALL, saved_.c_str());
    _configthreadlocale(per_thread_);
}
#else
// uselocale switches only the calling thread; if newlocale fails, nothing changes and the
// destructor does nothing.
CLocale::CLocale() : c_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0))) {
    if (c_) saved_ = uselocale(c_);
}

CLocale::~CLocale() {
    if (!c_) return;
    uselocale(saved_);
    freelocale(c_);
}
#endif

// Fails unless an AssemblyFolder scope is active on this thread.
Book::Book() {
    if (!_assembly_folder())
        core::fail(core::kFileError, "the workbook could not be started: no folder was given to assemble it in");
    folder_ = core::path_text(*_assembly_folder());
    tmp_ = core::path_text(*_assembly_folder() / _temp_name());
    // The writer's own scratch files (each part of the workbook before it is zipped) go to the
    // same folder; it makes them new and removes them at once.
    lxw_workbook_options options{};
    // tmpdir points into folder_, a member, so the path outlives the writer's use of it.
    options.tmpdir = folder_.data();
    wb_ = workbook_new_opt(tmp_.c_str(), &options);
    if (!wb_) core::fail(core::kFileError, "the workbook could not be started");
}

// save clears wb_, so only unsaved books are closed and deleted here.
Book::~Book() {
    if (wb_) {
        // Not saved (a failure while building): throw the half-built workbook away.
        workbook_close(wb_);
        std::error_code ec;
        fs::remove(core::path_from_text(tmp_), ec);
    }
}

lxw_worksheet* Book::sheet(const char* name) {
    lxw_worksheet* ws = workbook_add_worksheet(wb_, name);
    if (!ws) core::fail(core::kFileError, std::string("the workbook could not take the sheet ") + name);
    return ws;
}

// The key covers every Style field, so equal styles share one format and the workbook's format
// count stays small; the workbook owns the formats.
lxw_format* Book::fmt(const Style& s) {
    std::string key = s.font + "|" + core::shortest(s.size) + "|" + (s.bold ? "b" : "") + (s.italic ? "i" : "") +
                      "|" + s.colour + "|" + s.fill;
    for (const Side* side : {&s.left, &s.right, &s.top, &s.bottom})
        key += "|" + std::to_string(side->style) + side->colour;
    key += "|" + std::to_string(s.align) + (s.vcentre ? "v" : "") + (s.wrap ? "w" : "");
    auto it = formats_.find(key);
    if (it != formats_.end()) return it->second;

    lxw_format* f = workbook_add_format(wb_);
    if (!s.font.empty()) format_set_font_name(f, s.font.c_str());
    if (s.size > 0) format_set_font_size(f, s.size);
    if (s.bold) format_set_bold(f);
    if (s.italic) format_set_italic(f);
    if (!s.colour.empty()) format_set_font_color(f, colour(s.colour));
    if (!s.fill.empty()) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, colour(s.fill));
    }
    // A border side with style 0 is skipped, colour included.
    if (s.left.style) {
        format_set_left(f, s.left.style);
        format_set_left_color(f, colour(s.left.colour));
    }
    if (s.right.style) {
        format_set_right(f, s.right.style);
        format_set_right_color(f, colour(s.right.colour));
    }
    if (s.top.style) {
        format_set_top(f, s.top.style);
        format_set_top_color(f, colour(s.top.colour));
    }
    if (s.bottom.style) {
        format_set_bottom(f, s.bottom.style);
        format_set_bottom_color(f, colour(s.bottom.colour));
    }
    if (s.align != LXW_ALIGN_NONE) format_set_align(f, s.align);
    if (s.vcentre) format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (s.wrap) format_set_text_wrap(f);
    formats_.emplace(key, f);
    return f;
}

// Text over 32767 bytes is cut to the limit less the suffix's bytes, backed up to the start of a
// UTF-8 character, moved back to a blank within 200 bytes if there is one, stripped of trailing
// blanks, and then the suffix is added.
std::string fit_cell(const std::string& value) {
    constexpr size_t kMaxCell = 32767;  // Excel's limit, which the writer checks in bytes
    if (value.size() <= kMaxCell) return value;
    const std::string more = " \xE2\x80\xA6";  // " …"
    size_t n = kMaxCell - more.size();
    while (n > 0 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80) --n;  // whole characters
    // End at a blank when one is near, so that no code or bitting is left cut in half.
    size_t blank = value.find_last_of(' ', n);
    if (blank != std::string::npos && n - blank < 200) n = blank;
    while (n > 0 && value[n - 1] == ' ') --n;
    return value.substr(0, n) + more;
}

// An empty value becomes a styled blank, so borders and fill still show.
void Book::text(lxw_worksheet* ws, int row, int col, const std::string& value, const Style& style) {
    if (value.empty())
        blank(ws, row, col, style);
    else
        _check(worksheet_write_string(ws, row - 1, col - 1, fit_cell(value).c_str(), fmt(style)), "cell text");
}

void Book::number(lxw_worksheet* ws, int row, int col, double value, const Style& style) {
    _check(worksheet_write_number(ws, row - 1, col - 1, value, fmt(style)), "cell number");
}

void Book::blank(lxw_worksheet* ws, int row, int col, const Style& style) {
    _check(worksheet_write_blank(ws, row - 1, col - 1, fmt(style)), "cell");
}

void Book::merge_text(lxw_worksheet* ws, int row, int c1, int row2, int c2, const std::string& value,
                      const Style& style) {
    // The whole range is merged with empty text and then its first cell written, so an empty value
    // leaves a styled, merged blank.
    _check(worksheet_merge_range(ws, row - 1, c1 - 1, row2 - 1, c2 - 1, "", fmt(style)), "merged cells");
    if (!value.empty()) text(ws, row, c1, value, style);
}

void Book::merge_number(lxw_worksheet* ws, int row, int c1, int row2, int c2, double value, const Style& style) {
    _check(worksheet_merge_range(ws, row - 1, c1 - 1, row2 - 1, c2 - 1, "", fmt(style)), "merged cells");
    number(ws, row, c1, value, style);
}

// wb_ is cleared first, so the destructor never closes the workbook twice, even if this throws.
// The temporary file is removed on every path, and the target is replaced only with the complete
// bytes.
void Book::save(const std::string& path) {
    lxw_workbook* wb = wb_;
    wb_ = nullptr;
    lxw_error err = workbook_close(wb);
    const fs::path tmp = core::path_from_text(tmp_);
    if (err != LXW_NO_ERROR) {
        std::error_code ec;
        fs::remove(tmp, ec);
        _check(err, "saving");
    }
    std::string bytes;
    try {
        bytes = core::read_file(tmp);
    } catch (...) {
        std::error_code ec;
        fs::remove(tmp, ec);
        throw;
    }
    std::error_code ec;
    fs::remove(tmp, ec);
    core::write_file_atomic(core::path_from_text(path), bytes);
}

// "&" starts a code in Excel headers and footers, so each one is doubled: "A&B" becomes "A&&B".
std::string footer_text(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 4);
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] != '&') continue;
        out += '&';
        // The writer takes "&G" and "&[Picture]" for image places even after a doubled "&", and
        // then refuses the footer (and may crash); a zero-width space keeps them plain text.
        if (i + 1 < text.size() && (text[i + 1] == 'G' || text[i + 1] == '[')) out += "\xE2\x80\x8B";
    }
    return out;
}

namespace {

// Drops whole UTF-8 characters from the end until at most `bytes` remain.
std::string _cut(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) return text;
    size_t n = bytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::string out = text.substr(0, n);
    // Never leave half of a doubled "&&".
    size_t amps = 0;
    for (size_t i = out.size(); i > 0 && out[i - 1] == '&'; --i) ++amps;
    // An odd run of trailing "&" means the cut split a doubled pair, so its lone half is dropped.
    if (amps % 2) out.pop_back();
    return out;
}

}  // namespace

// Builds a left section "first — second" and a right section "Page &P of &N". The room left for
// the two texts subtracts "&L", the separator and the right section from the writer's limit. When
// they overflow, a side that fits in half keeps its text and the other gets what remains;
// otherwise, first is cut to half and second gets the rest.
std::string footer(const std::string& first, const std::string& second) {
    const std::string dash = " \xE2\x80\x94 ";
    const std::string right = "&RPage &P of &N";
    std::string a = footer_text(first), b = footer_text(second);
    const size_t room = LXW_HEADER_FOOTER_MAX - 2 - dash.size() - right.size();
    if (a.size() + b.size() > room) {
        size_t half = room / 2;
        if (a.size() <= half)
            b = _cut(b, room - a.size());
        else if (b.size() <= half)
            a = _cut(a, room - b.size());
        else {
            a = _cut(a, half);
            b = _cut(b, room - a.size());
        }
    }
    return "&L" + a + dash + b + right;
}

}  // namespace tolvik::report::xlsx
