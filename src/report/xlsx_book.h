#pragma once
// A thin layer over libxlsxwriter for the two workbook writers: styles described as values and
// made into formats once per workbook, cells by 1-based row and column, and saving that replaces
// the target file in one step.
#include <xlsxwriter.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <locale.h>  // newlocale/uselocale; _configthreadlocale on Windows

#include "core/json.h"

namespace tolvik::report::xlsx {

struct Side {
    uint8_t style = LXW_BORDER_NONE;
    std::string colour;
};

struct Style {
    std::string font;  // "" leaves the workbook's default font
    double size = 0;
    bool bold = false, italic = false;
    std::string colour;  // font colour, six hex digits
    std::string fill;    // solid fill, six hex digits
    Side left, right, top, bottom;
    uint8_t align = LXW_ALIGN_NONE;
    bool vcentre = false;
    bool wrap = false;

    Style& box(const std::string& line) {
        left = right = top = bottom = {LXW_BORDER_THIN, line};
        return *this;
    }
};

// A style that sets only the font.
Style font_style(const char* name, double size, bool bold, bool italic, const std::string& colour);

// While it lives, this thread formats and reads numbers in the "C" locale. The writer prints
// every number of the file (cell values, column widths, row heights, margins, font sizes) with
// printf, which would write "0,335" under a locale with a decimal comma and so make a workbook
// that no spreadsheet opens; the window runs under the user's locale.
class CLocale {
public:
    CLocale();
    ~CLocale();
    CLocale(const CLocale&) = delete;
    CLocale& operator=(const CLocale&) = delete;

private:
#ifdef _WIN32
    int per_thread_ = 0;
    std::string saved_;
#else
    locale_t c_;
    locale_t saved_ = static_cast<locale_t>(0);
#endif
};

// The folder in which this thread's workbooks are assembled while the object lives. The writer
// puts the whole workbook and its own scratch files there before the finished file replaces the
// target, so the folder must be the user's alone: never the system's shared temporary folder. A
// Book made while no folder is set fails.
class AssemblyFolder {
public:
    explicit AssemblyFolder(const std::filesystem::path& folder);
    ~AssemblyFolder();
    AssemblyFolder(const AssemblyFolder&) = delete;
    AssemblyFolder& operator=(const AssemblyFolder&) = delete;

private:
    std::optional<std::filesystem::path> previous_;
};

// Whether `name` is that of a workbook being assembled ("tolvik-book-<n>-<n>.xlsx"), so that
// what a killed run left in the assembly folder can be told from anything else there.
bool is_assembly_name(std::string_view name);

class Book {
public:
    Book();
    ~Book();
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    lxw_worksheet* sheet(const char* name);
    lxw_format* fmt(const Style& style);

    void text(lxw_worksheet* ws, int row, int col, const std::string& value, const Style& style);
    void number(lxw_worksheet* ws, int row, int col, double value, const Style& style);
    void blank(lxw_worksheet* ws, int row, int col, const Style& style);
    // Merged from (row, c1) to (row2, c2); the value stands in the first cell.
    void merge_text(lxw_worksheet* ws, int row, int c1, int row2, int c2, const std::string& value,
                    const Style& style);
    void merge_number(lxw_worksheet* ws, int row, int c1, int row2, int c2, double value, const Style& style);

    // Writes the workbook and replaces `path` with it.
    void save(const std::string& path);

private:
    CLocale c_locale_;  // first, so that it outlives every call into the writer
    lxw_workbook* wb_ = nullptr;
    std::string folder_;  // the writer's scratch folder, kept alive for it
    std::string tmp_;
    std::map<std::string, lxw_format*> formats_;
};

// A cell holds at most 32,767 bytes of text: a longer text is cut at a blank near the limit and
// ends in " …", so that a huge list (the change keys a top master opens) never fails the workbook.
std::string fit_cell(const std::string& value);

// A footer text with "&" doubled, so that user text is printed as typed and never read as a code
// ("&G" and "&[" also get an invisible zero-width space after the "&&": see footer_text).
std::string footer_text(const std::string& text);

// "&L<left>&RPage &P of &N", with the user text escaped and shortened if the whole would pass the
// 255 characters a footer may hold.
std::string footer(const std::string& first, const std::string& second);

lxw_color_t colour(const std::string& hex);

// ---- keeping blocks of rows on one printed page ------------------------------------------------

// A run of rows that must print on one page: its first row (1-based) and its height in points.
struct Block {
    int row;
    double height;
};

// The printed page of a sheet that is fit to one page wide and as many tall as needed.
struct Paper {
    bool landscape = true;
    double side_margin = 0.4, end_margin = 0.5;  // inches: left and right, top and bottom
    std::vector<double> widths;                   // every printed column's width, in characters
};

// How many points of the sheet's row height one printed page holds, at the scale at which the
// sheet is shrunk to the page's width. The sheet names no paper, so the printer's own is used:
// both A4 and Letter are worked out and the smaller taken, and a tenth is kept spare for what a
// spreadsheet adds (the footer's room, row heights rounded up to its own pixels).
double page_room(const Paper& paper);

// The manual page breaks (0-based rows, each the first row of a new page) that keep every block
// whole: a block that would run past the foot of a page starts the next one. `first` is the height
// taken on the first page before the first block (the title block and headings), `repeat` the
// height of the print title rows that head every further page. A block taller than a page starts
// a page of its own and runs on. At most LXW_BREAKS_MAX breaks, as a sheet holds no more: the
// spreadsheet breaks the pages beyond them itself.
std::vector<lxw_row_t> block_breaks(const std::vector<Block>& blocks, double room, double first, double repeat);

// Sets `breaks` on the sheet (nothing when there are none).
void set_breaks(lxw_worksheet* ws, std::vector<lxw_row_t> breaks);

}  // namespace tolvik::report::xlsx
