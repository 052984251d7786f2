#pragma once
// A thin layer over libxlsxwriter for the two workbook writers: styles described as values and
// made into formats once per workbook, cells by 1-based row and column, and saving that replaces
// the target file in one step.
#include <xlsxwriter.h>

#include <map>
#include <string>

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
    lxw_workbook* wb_ = nullptr;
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

// `value` rounded to `decimals` places (nearest, ties to even, from the exact double).
double round_to(double value, int decimals);

lxw_color_t colour(const std::string& hex);

}  // namespace tolvik::report::xlsx
