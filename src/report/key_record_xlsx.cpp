/*
 * Builds the printed key-record workbook. write_xlsx creates one RecordBook, which turns the
 * palette's colours into styles once, then calls its sheet writers in a fixed order, each gated by
 * the options except the setup sheet, which is always written before the book is saved. Every
 * sheet starts with title(), which writes the letterhead, title, subtitle and header pairs and
 * returns the row for the column headings; the sheet fills the rows below it and calls page()
 * last. Rows and columns passed to the book count from 1, while direct worksheet calls count from
 * 0. The pin sheets record each cylinder's first row and estimated height so that page breaks fall
 * between cylinders.
 */
#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/numbers.h"
#include "core/values.h"
#include "profile/pin_kit.h"
#include "report/recorded_locks.h"
#include "report/writers.h"
#include "report/xlsx_book.h"

namespace tolvik::report {
namespace {

using xlsx::Side;
using xlsx::Style;

// Uppercases byte by byte. The cast to unsigned char keeps bytes above 127 out of the negative
// range that std::toupper does not accept. The result is used for the header labels in every title
// block.
std::string _upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Row heights on a printed pin stack sheet, in points, each taken at the most a spreadsheet gives
// it: rows without a set height grow to their largest font (Consolas 12 in the stacks, Calibri 16
// in the title) and a single row grows to its wrapped text.
constexpr double kRowPoints = 18;    // a stack row, the heading row, a header row
constexpr double kTitlePoints = 24;  // the business name and the title
constexpr double kLinePoints = 14;   // one line of wrapped Calibri 10
constexpr double kOpensLine = 28;    // characters of an "Opens for" text that surely fit one line

// The height of the title block and the heading row (rows 1 to h).
double _title_height(int h) { return (h - 2) * kRowPoints + 2 * kTitlePoints; }

// The height of one cylinder's rows. Its "Opens for" text wraps in its cell; a merged cell never
// makes its rows taller, but a single row grows to the lines of its text.
double _block_height(int rows, const std::string& opens) {
    // A multi-row block is its rows at the stack height, since the merged Opens for cell cannot
    // push them taller.
    const double stack = rows * kRowPoints;
    if (rows > 1) return stack;
    // Lines are bytes over kOpensLine, rounded up. A 60-byte text gives ceil(60/28) = 3 lines and
    // 3 × 14 + 4 = 46 points, which beats one stack row's 18. An empty text gives 4, and the row
    // keeps 18.
    const double lines = std::ceil(static_cast<double>(opens.size()) / kOpensLine);
    return std::max(stack, lines * kLinePoints + 4);
}

// One call of write_xlsx: the inputs, the palette's styles and the workbook.
class RecordBook {
public:
    // p_ points at the caller's palette; header_ is computed once here and reused by every sheet's
    // title block.
    RecordBook(const Json& project, const Generation& gen, const Options& opts)
        : project_(project), gen_(gen), opts_(opts), p_(*opts.palette),
          hide_(opts.hide_bitting), biz_(opts.business),
          header_(header_block(project, gen, opts)) {
        // c reads a named palette slot as text; every colour used in the workbook comes from these
        // slots.
        auto c = [&](const char* slot) { return p_[slot].get<std::string>(); };
        ink_ = c("ink");
        muted_ = c("muted");
        line_ = c("line");
        rule_ = c("rule");
        // The fonts and the two Sides copy ink_, muted_, line_ and rule_ as they are at that
        // moment. That is why the four colours are read first; a style built above its colour
        // would get an empty string.
        title_font_ = font("Calibri", 16, true, false, ink_);
        label_font_ = font("Calibri", 9, true, false, muted_);
        heading_font_ = font("Calibri", 10, true, false, ink_);
        mono_font_ = font("Consolas", 11, false, false, ink_);
        note_font_ = font("Calibri", 10, false, true, muted_);
        // Thin borders use the line colour and medium ones the rule colour. Medium borders mark
        // heading rows and the bottom of each pin stack.
        thin_ = {LXW_BORDER_THIN, line_};
        medium_ = {LXW_BORDER_MEDIUM, rule_};
        head_fill_ = c("head");
        band_fill_ = c("band");
        master_fill_ = c("master");
        bad_ = c("bad");
    }

    static Style font(const char* name, double size, bool bold, bool italic, const std::string& colour) {
        return xlsx::font_style(name, size, bold, italic, colour);
    }

    // With heading_border, the heading gets thin sides and a medium rule above and below, as on
    // the schedule, pin and kit sheets. Without it, the heading gets a plain box in the line
    // colour, as on the setup sheet.
    Style heading(bool heading_border) const {
        Style s = heading_font_;
        s.fill = head_fill_;
        if (heading_border) {
            s.left = s.right = thin_;
            s.top = s.bottom = medium_;
        } else {
            s.box(line_);
        }
        return s;
    }

    // Writes top-down from row 1 and returns the heading row. For example, with a name, a contact
    // line and two header pairs: rows 1–2 hold the letterhead, 3 is blank, 4 is the title, 5 the
    // subtitle, 6 is blank and 7–8 hold the pairs. The function returns 10, leaving 9 blank.
    int title(lxw_worksheet* ws, const std::string& text, const std::string& sub, int width) {
        // Merged cells span at least four columns, even on a narrow sheet.
        const int cols = std::max(width, 4);
        int row = 1;
        // The contact line is printed only under a business name; a contact with no name prints
        // nothing.
        if (!biz_.first.empty()) {
            book_.merge_text(ws, row, 1, row, cols, biz_.first, font("Calibri", 15, true, false, ink_));
            ++row;
            if (!biz_.second.empty()) {
                book_.merge_text(ws, row, 1, row, cols, biz_.second, font("Calibri", 9, false, false, muted_));
                ++row;
            }
            // A blank row separates the letterhead from the title; it exists only when there is a
            // business name.
            ++row;
        }
        book_.merge_text(ws, row, 1, row, cols, text, title_font_);
        ++row;
        book_.merge_text(ws, row, 1, row, cols, sub, font("Calibri", 9, false, true, muted_));
        row += 2;
        for (const auto& [label, value] : header_) {
            book_.text(ws, row, 1, _upper(label), label_font_);
            // The value is merged from column 2 to cols; only the Top master key value is bold.
            book_.merge_text(ws, row, 2, row, cols, value,
                             font("Calibri", 11, label == "Top master key", false, ink_));
            ++row;
        }
        return row + 1;
    }

    // Fits the sheet to one page wide, with no limit on the page count tall (the 0). It also
    // centres the sheet across the page and sets left/right margins of 0.4 and top/bottom margins
    // of 0.5 inches.
    void page(lxw_worksheet* ws, bool landscape = true) {
        if (landscape)
            worksheet_set_landscape(ws);
        else
            worksheet_set_portrait(ws);
        worksheet_fit_to_pages(ws, 1, 0);
        worksheet_center_horizontally(ws);
        worksheet_set_margins(ws, 0.4, 0.4, 0.5, 0.5);
        // The footer's left text falls back to the program name when no business name is set.
        const std::string left = biz_.first.empty() ? std::string("Tolvik") : biz_.first;
        worksheet_set_footer(ws, xlsx::footer(left, project_name(project_)).c_str());
    }

    void schedule_sheet() {
        lxw_worksheet* ws = book_.sheet("Key Schedule");
        const Schedule s = schedule_rows(project_, gen_, opts_);
        // Each row's cells are read by the same position as the titles, so every row needs at
        // least ncol cells.
        const int ncol = static_cast<int>(s.titles.size());
        const int h = title(ws, "Key schedule",
                            "One row per key. Codes are stamped on the key; bittings are for the cutter only.", ncol);
        std::vector<bool> mono(ncol), narrow(ncol);
        for (int c = 0; c < ncol; ++c) {
            const std::string& t = s.titles[c];
            // Code and Bitting are set in the monospace font. Titles of three characters or fewer
            // are centred in the heading.
            mono[c] = t == "Code" || t == "Bitting";
            narrow[c] = t.size() <= 3;
            Style hs = heading(true);
            hs.wrap = true;
            hs.align = narrow[c] ? LXW_ALIGN_CENTER : LXW_ALIGN_LEFT;
            book_.text(ws, h, c + 1, t, hs);
            static const std::pair<const char*, double> widths[] = {
                {"Code", 9},        {"Level", 11},       {"Key", 9},      {"Under", 9},
                {"Master code", 12}, {"Bitting", 10},    {"MACS", 8},     {"Door / opens", 26},
                {"Issued to", 16},  {"Date", 11},        {"Notes", 22}};
            // A title missing from the table gets the narrow width of 4.5.
            double w = 4.5;
            for (const auto& [name, width] : widths)
                if (t == name) w = width;
            // worksheet_set_column counts from 0, so c here is book column c + 1.
            worksheet_set_column(ws, c, c, w, nullptr);
        }
        int row = h + 1;
        for (const ScheduleRow& r : s.rows) {
            // Any kind other than Change is a master key row: bold, master fill, and Consolas in
            // the mono columns.
            const bool master = r.kind != "Change";
            // Change rows are banded by their distance from the heading row. The first data row
            // (row - h = 1) is plain, the second banded, and so on. Master rows take positions in
            // this count, so banding follows the printed row.
            const bool band = !master && (row - h) % 2 == 0;
            for (int c = 0; c < ncol; ++c) {
                const Cell& cell = r.cells[c];
                Style st;
                // A change row's text outside the mono columns keeps the default Style, plus the
                // border and alignment below.
                if (master)
                    st = font(mono[c] ? "Consolas" : "Calibri", 11, true, false, ink_);
                else if (mono[c])
                    st = mono_font_;
                st.box(line_);
                st.vcentre = true;
                // Number cells are centred and text cells left-aligned, whatever the column.
                st.align = cell.number ? LXW_ALIGN_CENTER : LXW_ALIGN_LEFT;
                if (master)
                    st.fill = master_fill_;
                else if (band)
                    st.fill = band_fill_;
                if (cell.number)
                    book_.number(ws, row, c + 1, static_cast<double>(cell.value), st);
                else
                    book_.text(ws, row, c + 1, cell.text, st);
            }
            // The row gets a fixed 18 points, the kRowPoints value; row - 1 because the raw call
            // counts rows from 0.
            worksheet_set_row(ws, row - 1, 18, nullptr);
            ++row;
        }
        // Freezes everything above 0-based row h, that is, the title block and the heading row,
        // book rows 1 to h. repeat_rows prints the heading row (0-based h - 1) at the top of every
        // page.
        worksheet_freeze_panes(ws, h, 0);
        worksheet_repeat_rows(ws, h - 1, h - 1);
        page(ws);
    }

    // `pins`: chambers per cylinder, the generated keyway's unless the cylinders are of another.
    void pin_sheet(const char* name, const std::vector<Cylinder>& cylinders, const std::string& blurb, int pins) {
        lxw_worksheet* ws = book_.sheet(name);
        // The title spans pins + 5 columns, one per heading built below: Cylinder, Bitting, Stack,
        // one per chamber, Keys/lock and Opens for.
        const int h = title(ws, name, blurb, pins + 5);
        std::vector<std::string> heads = {"Cylinder", "Bitting", "Stack"};
        for (int i = 1; i <= pins; ++i) heads.push_back("C" + std::to_string(i));
        heads.push_back("Keys/lock");
        heads.push_back("Opens for");
        Style hs = heading(true);
        hs.align = LXW_ALIGN_CENTER;
        for (size_t c = 0; c < heads.size(); ++c) book_.text(ws, h, static_cast<int>(c) + 1, heads[c], hs);

        // label styles the cylinder name and bitting, phantom the Keys/lock count, and opens the
        // wrapped Opens for text.
        Style label = mono_font_;
        label.box(line_);
        label.align = LXW_ALIGN_CENTER;
        label.vcentre = true;
        Style phantom = font("Calibri", 10, false, false, ink_);
        phantom.box(line_);
        phantom.align = LXW_ALIGN_CENTER;
        phantom.vcentre = true;
        Style opens = font("Calibri", 10, false, false, ink_);
        opens.box(line_);
        opens.align = LXW_ALIGN_LEFT;
        opens.vcentre = true;
        opens.wrap = true;

        // blocks records each cylinder's first row and estimated height for the page-break pass at
        // the end.
        int row = h + 1;
        std::vector<xlsx::Block> blocks;
        blocks.reserve(cylinders.size());
        for (const Cylinder& cyl : cylinders) {
            const std::vector<StackRow> table = stack_table(cyl);
            const int n = static_cast<int>(table.size());
            blocks.push_back({row, _block_height(n, cyl.opens)});
            for (int r = 0; r < n; ++r) {
                // The last stack row is drawn bold and banded and closed with a medium rule, which
                // marks where one cylinder ends and the next begins.
                const bool bottom = r + 1 == n;
                Style nm = font("Calibri", 9, bottom, false, muted_);
                nm.box(line_);
                book_.text(ws, row + r, 3, table[r].name, nm);
                // Values past pins chambers are not written. A row with fewer values leaves its
                // remaining chamber cells unwritten.
                for (int c = 0; c < static_cast<int>(table[r].values.size()) && c < pins; ++c) {
                    const auto& v = table[r].values[c];
                    Style st = font("Consolas", 12, bottom, false, ink_);
                    st.align = LXW_ALIGN_CENTER;
                    st.left = st.right = st.top = thin_;
                    st.bottom = bottom ? medium_ : thin_;
                    // The bottom row is banded; other rows are filled only where a value exists.
                    // An empty value still gets a styled blank, so the borders stay continuous.
                    if (bottom)
                        st.fill = band_fill_;
                    else if (v)
                        st.fill = master_fill_;
                    if (v)
                        book_.number(ws, row + r, c + 4, *v, st);
                    else
                        book_.blank(ws, row + r, c + 4, st);
                }
            }
            const int last = row + n - 1;
            // With hide_bitting, the bitting cell is written empty but keeps its border.
            const std::string sub = hide_ ? std::string() : cyl.sub;
            // A multi-row stack merges the four per-cylinder columns down its height. A single row
            // writes them as plain cells, so the row can grow to its wrapped Opens for text as
            // _block_height expects.
            if (n > 1) {
                book_.merge_text(ws, row, 1, last, 1, cyl.label, label);
                book_.merge_text(ws, row, 2, last, 2, sub, label);
                book_.merge_number(ws, row, pins + 4, last, pins + 4, static_cast<double>(cyl.phantom), phantom);
                book_.merge_text(ws, row, pins + 5, last, pins + 5, cyl.opens, opens);
            } else {
                book_.text(ws, row, 1, cyl.label, label);
                book_.text(ws, row, 2, sub, label);
                book_.number(ws, row, pins + 4, static_cast<double>(cyl.phantom), phantom);
                book_.text(ws, row, pins + 5, cyl.opens, opens);
            }
            row += n;
        }
        // The column widths, set once here and used again to work out what a printed page holds.
        xlsx::Paper paper;
        // Widths follow the headings: Cylinder, Bitting, Stack, 5 per chamber, Keys/lock, Opens
        // for. page_room reads this same list, so there must be one width per column. For example,
        // 6 pins give 11 widths totalling 12+11+12+30+10+34 = 109.
        paper.widths = {12, 11, 12};
        for (int i = 0; i < pins; ++i) paper.widths.push_back(5);
        paper.widths.push_back(10);
        paper.widths.push_back(34);
        for (size_t c = 0; c < paper.widths.size(); ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            // col counts from 0, so width c belongs to book column c + 1.
            worksheet_set_column(ws, col, col, paper.widths[c], nullptr);
        }
        // As on the schedule, the title block and heading row stay frozen, and the heading row
        // repeats on each printed page.
        worksheet_freeze_panes(ws, h, 0);
        worksheet_repeat_rows(ws, h - 1, h - 1);
        page(ws);
        // A cylinder's stack split over two pages reads as a lock pinned a wafer short: every
        // cylinder starts on a new page when it would not fit whole on the one it is on.
        xlsx::set_breaks(ws, xlsx::block_breaks(blocks, xlsx::page_room(paper), _title_height(h), kRowPoints));
    }

    void kit_sheet(const profile::PinKit& kit) {
        lxw_worksheet* ws = book_.sheet("Pin kit");
        const int h = title(ws, "Pin kit",
                            "Every pin this system needs. Bottom pins by depth number, master wafers by how many "
                            "increments they span.",
                            6);
        const Style hs = heading(true);
        // The sheet holds two tables side by side: bottom pins in columns 1–2 and master wafers in
        // 4–6. Column 3 is an empty spacer.
        const char* heads[] = {"Bottom pin", "Qty", "", "Master wafer", "Length", "Qty"};
        for (int c = 0; c < 6; ++c) book_.text(ws, h, c + 1, heads[c], hs);
        Style cell;
        cell.box(line_);
        cell.align = LXW_ALIGN_CENTER;
        // Rows run to the longer list, and the shorter side is padded with bordered blanks. For
        // example, 5 bottom pin depths and 3 wafer lengths give 5 rows, the last two blank in
        // columns 4 to 6.
        const size_t n = std::max(kit.bottoms.size(), kit.masters.size());
        int row = h + 1;
        for (size_t i = 0; i < n; ++i, ++row) {
            if (i < kit.bottoms.size()) {
                book_.text(ws, row, 1, "#" + std::to_string(kit.bottoms[i].depth), cell);
                book_.number(ws, row, 2, static_cast<double>(kit.bottoms[i].count), cell);
            } else {
                book_.blank(ws, row, 1, cell);
                book_.blank(ws, row, 2, cell);
            }
            book_.blank(ws, row, 3, cell);
            if (i < kit.masters.size()) {
                book_.text(ws, row, 4, std::to_string(kit.masters[i].steps) + " steps", cell);
                // The wafer length goes in as text with its unit, not as a number cell.
                book_.text(ws, row, 5, core::fixed(kit.masters[i].inches, 3) + " in", cell);
                book_.number(ws, row, 6, static_cast<double>(kit.masters[i].count), cell);
            } else {
                for (int c = 4; c <= 6; ++c) book_.blank(ws, row, c, cell);
            }
        }
        // One blank row follows, then three summary lines, each merged across the six columns.
        ++row;
        const std::string lines[] = {
            std::to_string(kit.cylinders) + " cylinders, " + std::to_string(kit.chambers) + " chambers",
            std::to_string(kit.top_pins) + " top pins and " + std::to_string(kit.springs) + " springs",
            std::to_string(kit.master_total) + " master wafers in total"};
        for (const std::string& l : lines) {
            book_.merge_text(ws, row, 1, row, 6, l, note_font_);
            ++row;
        }
        const double widths[] = {13, 7, 3, 14, 11, 7};
        for (int c = 0; c < 6; ++c) worksheet_set_column(ws, c, c, widths[c], nullptr);
        page(ws, false);
    }

    void setup_sheet() {
        lxw_worksheet* ws = book_.sheet("System Setup");
        // A width of 8 matches the notes below, which merge across 8 columns, though the table
        // itself has only five headings.
        const int h = title(ws, "System setup", "The settings this schedule was generated from.", 8);
        const Style hs = heading(false);
        const char* heads[] = {"Ch", "Role", "TMK cut", "Options", "Check"};
        for (int c = 0; c < 5; ++c) book_.text(ws, h, c + 1, heads[c], hs);

        const keysys::SystemSpec& system = gen_.system;
        Style cell;
        cell.box(line_);
        int row = h + 1;
        for (size_t i = 0; i < system.chambers.size(); ++i, ++row) {
            const keysys::ChamberSpec& ch = system.chambers[i];
            book_.number(ws, row, 1, static_cast<double>(i + 1), cell);
            // Role 1 reads as Constant; any other role N reads as Level N.
            book_.text(ws, row, 2, ch.role == 1 ? std::string("Constant") : "Level " + std::to_string(ch.role), cell);
            // The cut and the options as they were written: "4.0" stays "4.0".
            const Json* cut = i < system.tmk_written.size() ? &system.tmk_written[i] : nullptr;
            // The cell is blank when bittings are hidden or the written top master key list is
            // shorter than the chamber list. A numeric entry goes in as a number and anything else
            // as its text.
            if (hide_ || !cut)
                book_.blank(ws, row, 3, cell);
            else if (cut->is_number())
                book_.number(ws, row, 3, cut->get<double>(), cell);
            else
                book_.text(ws, row, 3, core::text_of(*cut), cell);
            std::string options;
            // The chamber's written options are joined by single spaces. Anything that is not a
            // list gives none, and the cell then shows the placeholder mark.
            if (ch.written.is_array())
                for (const Json& v : ch.written) {
                    if (!options.empty()) options += " ";
                    options += core::text_of(v);
                }
            book_.text(ws, row, 4, options.empty() ? std::string("\xE2\x80\x94") : options, cell);
            // Checks pair with chambers by position; a chamber past the end of gen_.setup gets an
            // empty check cell. A failed check is written bold in the palette's bad colour.
            const keysys::SetupRow* check = i < gen_.setup.size() ? &gen_.setup[i] : nullptr;
            Style cs = cell;
            if (check && !check->ok) {
                cs = font("Calibri", 11, true, false, bad_);
                cs.box(line_);
            }
            book_.text(ws, row, 5, check ? check->msg : std::string(), cs);
        }
        ++row;
        // Generation warnings come first, then the two fixed notes, each on its own row merged
        // across 8 columns.
        std::vector<std::string> notes(gen_.warnings.begin(), gen_.warnings.end());
        notes.push_back(
            "Phantom keys: a cylinder with master pins is opened by more bittings than the keys you issue. The "
            "Keys/lock column on the Pinning sheet is that count.");
        notes.push_back("Bench-check a few cylinders with real pins and a caliper before cutting the whole system.");
        for (const std::string& n : notes) {
            book_.merge_text(ws, row, 1, row, 8, n, note_font_);
            ++row;
        }
        ++row;
        book_.text(ws, row++, 1, "Depth and space chart", font("Calibri", 12, true, false, ink_));
        const char* chart_heads[] = {"Depth", "Blade remaining", "", "Cut", "From the shoulder"};
        // The chart headings reuse the borderless heading style of the chamber table.
        for (int c = 0; c < 5; ++c) book_.text(ws, row, c + 1, chart_heads[c], hs);
        ++row;
        const keysys::Keyway& spec = gen_.spec;
        Style cc;
        cc.box(line_);
        cc.align = LXW_ALIGN_CENTER;
        // Rows cover the longer of the depth range and the chamber count. For example, depths 0 to
        // 9 with 6 chambers give 10 rows, and rows 7 to 10 leave the Cut columns blank. Depths 1
        // to 5 with 6 chambers give 6 rows, and the last has blank Depth columns.
        const int n = std::max(spec.dmax - spec.dmin + 1, spec.pins);
        for (int i = 0; i < n; ++i, ++row) {
            const int d = spec.dmin + i;
            if (d <= spec.dmax) {
                book_.number(ws, row, 1, d, cc);
                book_.number(ws, row, 2, core::round_to(keysys::root_of(spec, d), 3), cc);
            } else {
                book_.blank(ws, row, 1, cc);
                book_.blank(ws, row, 2, cc);
            }
            book_.blank(ws, row, 3, cc);
            if (i < spec.pins) {
                book_.number(ws, row, 4, i + 1, cc);
                // Cut i + 1 sits at first + space × i from the shoulder. With first 0.2 and space
                // 0.15, cut 3 is at 0.5.
                book_.number(ws, row, 5, core::round_to(spec.first + spec.space * i, 3), cc);
            } else {
                book_.blank(ws, row, 4, cc);
                book_.blank(ws, row, 5, cc);
            }
        }
        const double widths[] = {9, 16, 3, 9, 18};
        for (int c = 0; c < 5; ++c) worksheet_set_column(ws, c, c, widths[c], nullptr);
        page(ws, false);
    }

    // write_xlsx uses this to save once every sheet has been added.
    xlsx::Book& book() { return book_; }

private:
    // These are references to write_xlsx's arguments and the chosen palette, which all outlive the
    // RecordBook built inside that call.
    const Json& project_;
    const Generation& gen_;
    const Options& opts_;
    const Json& p_;
    const bool hide_;
    const Pair biz_;
    const std::vector<Pair> header_;
    std::string ink_, muted_, line_, rule_, head_fill_, band_fill_, master_fill_, bad_;
    Style title_font_, label_font_, heading_font_, mono_font_, note_font_;
    Side thin_, medium_;
    xlsx::Book book_;
};

}  // namespace

// Sheets appear in the order they are added: Key Schedule, Pinning, Pin kit, Entry Doors, Recorded
// locks, then System Setup, which is always present. The function returns the path it saved to.
std::string write_xlsx(const std::string& path, const Json& project, const Generation& gen,
                       const std::vector<Cylinder>& cylinders, const std::vector<Cylinder>& doors,
                       const Options& opts) {
    RecordBook rb(project, gen, opts);
    if (opts.wants("schedule")) rb.schedule_sheet();
    const bool pinning = opts.wants("pinning");
    if (pinning)
        rb.pin_sheet("Pinning", cylinders,
                     "Load the bottom pin first (it rests on the key), then the master pins above it, smallest "
                     "shear line first. A blank cell means no wafer in that chamber.",
                     gen.spec.pins);
    // The kit is counted from both the cylinders and the entry doors, even when its sheet is not
    // printed.
    const profile::PinKit kit = profile::pin_kit(gen, cylinders, doors);
    if (opts.wants("kit")) {
        rb.kit_sheet(kit);
        // Entry Doors needs the kit and pinning sections and at least one door; it is placed right
        // after Pin kit.
        if (!doors.empty() && pinning)
            rb.pin_sheet("Entry Doors", doors,
                         "Group / apartment doors. Pinned this way the door opens for the top master, that group "
                         "master, and every change key in the group. No extra keys are cut.",
                         gen.spec.pins);
    }
    if (pinning) {
        // Recorded locks are laid out with their own chamber count, rec.pins.
        const RecordedLocks rec = recorded_locks(project, opts);
        if (!rec.locks.empty())
            rb.pin_sheet("Recorded locks", rec.locks,
                         "The locks of the recorded system, pinned as recorded (or for the keys each lists). Load "
                         "them as the Pinning sheet says.",
                         rec.pins);
    }
    rb.setup_sheet();
    rb.book().save(path);
    return path;
}

}  // namespace tolvik::report
