/*
 * Builds a key cutting order from a project's JSON and a generated key system, and writes it
 * either as an HTML print sheet or as an xlsx workbook. ordered_keys gives each generated key a
 * quantity and drops those ordered 0. key_line turns each kept key into an OrderLine,
 * existing_lines adds lines for the project's "existing" keys, and order_lines joins the two lists
 * in that order. Both writers render those lines under the same order_header, sum the quantities
 * into a total row and shade lines whose macs is not "ok". A malformed quantity orders nothing,
 * but a digit run too large to parse stops the whole order with a value error.
 */
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "core/error.h"
#include "core/files.h"
#include "core/values.h"
#include "keysys/keyways.h"
#include "report/writers.h"
#include "report/xlsx_book.h"

namespace tolvik::report {
namespace {

// Used in place of a missing or non-object label so that ordered_keys can read members without a
// null check; being static, references to it stay valid.
const Json kEmpty = Json::object();

// The value of a run of digits; nothing when it is not one. A value past the 64-bit range fails:
// nobody orders that many keys, and dropping the line silently would be worse.
std::optional<long long> _digits(const std::string& text, const std::string& what) {
    // Only ASCII digits count, so "12" gives 12, while "-3", "1.5" and " 7" give nothing; the
    // caller trims first.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long long v = 0;
    if (!core::parse_whole(text, v))
        core::fail(core::kValueError, "the quantity of " + what + " is too large: " + text);
    return v;
}

// How many keys a quantity orders: nothing when it is missing or blank (the caller decides what
// that means), else its value; anything but a whole number of 0 or more orders none.
std::optional<long long> _qty(const Json* q, const std::string& what) {
    // A missing or blank quantity gives nothing, so ordered_keys falls back to the level default;
    // a word such as "two" gives 0 and leaves the key off instead.
    if (!q) return std::nullopt;
    if (q->is_string()) {
        std::string t(core::trim(q->get<std::string>()));
        if (t.empty()) return std::nullopt;
        return _digits(t, what).value_or(0);
    }
    // Negative integers clamp to 0, which orders none.
    if (q->is_number_integer()) return std::max<long long>(0, q->get<long long>());
    if (q->is_number_float()) {
        double d = q->get<double>();
        // A float counts only if it is whole, non-negative and below about 9.2e18, so the cast to
        // long long stays in range: 3.0 gives 3, while 2.5 and -1.0 give 0.
        if (d >= 0 && d == static_cast<double>(static_cast<long long>(d)) && d < 9.2e18)
            return static_cast<long long>(d);
        return 0;
    }
    return 0;  // true, false, null, lists and maps
}

// Door and notes joined by one space, or whichever is set alone: door "B12" with notes "spare"
// gives "B12 spare"; both empty gives "".
std::string _note(const Json& record) {
    std::string door = core::text_if_set(record, "door"), notes = core::text_if_set(record, "notes");
    if (door.empty()) return notes;
    if (notes.empty()) return door;
    return door + " " + notes;
}

// An empty blank shows the literal word: ("X", "") gives "X (blank)", and ("X", "Y1") gives "X
// (Y1)".
std::string _keyway_text(const std::string& name, const std::string& blank) {
    return name + " (" + (blank.empty() ? std::string("blank") : blank) + ")";
}

}  // namespace

// Keys must be the canonical decimal of a level of 1 or more; the to_string round trip rejects
// "02", "+2" and " 2", and "0" fails n < 1. A blank quantity leaves the level out, so its keys
// order once. A non-numeric quantity stores 0, which leaves those keys off.
std::map<int, long long> order_level_defaults(const Json& project) {
    std::map<int, long long> out;
    for (const auto& [level, q] : core::map_member(project, "qty_defaults").items()) {
        long long n = 0;
        if (!core::parse_whole(level, n) || n < 1 || std::to_string(n) != level) continue;
        if (auto v = _qty(&q, "the keys of level " + level)) out[static_cast<int>(n)] = *v;
    }
    return out;
}

// Field names match OrderLine's members one to one; qty stays an integer.
Json to_json(const OrderLine& l) {
    Json j = Json::object();
    j["qty"] = l.qty;
    j["keyway"] = l.keyway;
    j["blank"] = l.blank;
    j["bitting"] = l.bitting;
    j["stamp"] = l.stamp;
    j["what"] = l.what;
    j["note"] = l.note;
    j["macs"] = l.macs;
    j["id"] = l.id;
    return j;
}

// Stores each node's index rather than the node itself, so key_line must be given the same
// Generation. Labels are looked up by node id in the project's "labels" map.
std::vector<OrderedKey> ordered_keys(const Json& project, const Generation& gen) {
    std::vector<OrderedKey> out;
    const Json& labels = core::map_member(project, "labels");
    const std::map<int, long long> defaults = order_level_defaults(project);
    for (size_t i = 0; i < gen.nodes.size(); ++i) {
        const keysys::KeyNode& node = gen.nodes[i];
        auto it = labels.find(node.id);
        const Json& lab = it != labels.end() && it->is_object() ? *it : kEmpty;
        std::optional<long long> own = _qty(core::member(lab, "qty"), node.id);
        auto fallback = defaults.find(node.level);
        // A label's own quantity wins, even 0. Only when it is missing or blank does the level
        // default apply, then 1: a label with qty "" at level 2 with default 3 gives 3; no label
        // and no default gives 1.
        const long long qty = own ? *own : fallback != defaults.end() ? fallback->second : 1;
        // Zero-quantity keys are left off here, so neither writer ever prints a line of 0.
        if (qty == 0) continue;
        out.push_back({static_cast<int>(i), qty, _note(lab)});
    }
    return out;
}

// key.node indexes gen.nodes unchecked, so it must come from ordered_keys for this gen. Level 1 is
// "Top master" whatever its kind; below it, Change kind is "Change key" and every other kind
// "Master".
OrderLine key_line(const Generation& gen, const OrderedKey& key) {
    const keysys::KeyNode& node = gen.nodes[static_cast<size_t>(key.node)];
    OrderLine l;
    l.qty = key.qty;
    l.keyway = _keyway_text(gen.spec.name, gen.spec.blank);
    l.blank = gen.spec.blank;
    l.bitting = node.bitting;
    // The stamp falls back to the node id when the node has no code.
    l.stamp = node.code.empty() ? node.id : node.code;
    l.what = node.level == 1                         ? "Top master"
             : node.kind == keysys::Kind::Change ? "Change key"
                                                     : "Master";
    l.note = key.note;
    l.macs = node.macs;
    l.id = node.id;
    return l;
}

// An entry is kept only if its quantity, taken as text and trimmed, is a digit run above 0; blank,
// "0", "x" and missing quantities are skipped silently. Its keyway id is looked up in `keyways`;
// when not found, the raw keyway text is shown as the name, and with no keyway member at all a
// fixed placeholder is shown.
std::vector<OrderLine> existing_lines(const Json& project, const Json& keyways) {
    std::vector<OrderLine> out;
    const Json* existing = core::member(project, "existing");
    if (!existing || !existing->is_array()) return out;
    for (const Json& e : *existing) {
        const Json* q = core::member(e, "qty");
        std::string tag = member_text(e, "tag");
        auto qty = _digits(q ? std::string(core::trim(core::text_of(*q))) : std::string(), "existing key " + tag);
        if (!qty || *qty <= 0) continue;
        const Json* kid = core::member(e, "keyway");
        const Json* found = nullptr;
        if (kid && kid->is_string()) {
            auto it = keyways.find(kid->get<std::string>());
            if (it != keyways.end()) found = &*it;
        }
        OrderLine l;
        l.qty = *qty;
        std::string name = found ? core::text_if_set(*found, "name") : kid ? core::text_of(*kid) : "\xE2\x80\x94";
        // The blank comes only from a found keyway entry, so an unknown keyway prints as "name
        // (blank)".
        l.blank = found ? core::text_if_set(*found, "blank") : std::string();
        l.keyway = _keyway_text(name, l.blank);
        l.bitting = member_text(e, "bitting");
        l.stamp = tag;
        l.what = "Existing key";
        l.note = _note(e);
        // Fixed to "ok", so existing keys are never shaded as bad.
        l.macs = "ok";
        l.id = tag;
        out.push_back(std::move(l));
    }
    return out;
}

// System keys come first, in key-list order, then existing keys in the project's order; both
// writers keep this order.
std::vector<OrderLine> order_lines(const Json& project, const Generation& gen, const Json& keyways) {
    std::vector<OrderLine> out;
    for (const OrderedKey& key : ordered_keys(project, gen)) out.push_back(key_line(gen, key));
    for (OrderLine& line : existing_lines(project, keyways)) out.push_back(std::move(line));
    return out;
}

// An unset order date falls back to opts.today. The eight pairs come in a fixed order, which both
// writers print as given.
std::vector<Pair> order_header(const Json& project, const Options& opts) {
    const Json& order = core::map_member(project, "order");
    std::string date = core::text_if_set(order, "date");
    if (date.empty()) date = opts.today;
    return {{"Order no.", member_text(order, "number")},
            {"Date", date},
            {"Supplier", member_text(order, "supplier")},
            {"Contact", member_text(order, "contact")},
            {"Needed by", member_text(order, "needed_by")},
            {"Deliver to", member_text(order, "ship_to")},
            {"Project", project_name(project)},
            {"Ordered by", prepared_by(project, opts)}};
}

// The $-prefixed names are not CSS; the page passes this text through css() with the options
// before using it. .noprint hides the print button when printing.
const char* const _ORDER_CSS = R"CSS(
@page { size: portrait; margin: 14mm; }
body { font: 12px/1.45 "Segoe UI", system-ui, sans-serif; color:$ink; margin:0; padding:22px; background:#fff; }
.letterhead { border-bottom: 2px solid $ink; padding-bottom: 8px; margin-bottom: 14px; }
.letterhead b { font-size: 17px; display: block; }
.letterhead span { font-size: 10.5px; color: $muted; }
h1 { font-size: 23px; margin: 0 0 2px; }
.sub { color:$muted; font-size:11px; margin:0 0 14px; }
.head { display:grid; grid-template-columns: repeat(2, auto 1fr); gap:4px 12px; font-size:11.5px; border:1px solid $line; background:$band; padding:12px 14px; border-radius:4px; margin-bottom:16px; }
.head b { font-size:9px; letter-spacing:.07em; text-transform:uppercase; color:$muted; }
table { border-collapse:collapse; width:100%; font-size:12px; }
th { background:$head; border:1px solid $line; padding:6px; text-align:left; font-size:10px; letter-spacing:.05em; text-transform:uppercase; }
td { border:1px solid $line; padding:5px 6px; }
td.n { text-align:center; font-family:Consolas, monospace; }
td.qty { text-align:center; font-weight:700; font-size:14px; }
tr.bad td { background:$bad_soft; }
tfoot td { border:0; border-top:2px solid $rule; font-weight:700; padding-top:8px; }
.note { font-size:10.5px; color:$muted; margin-top:12px; }
@media print { .noprint { display:none } body { padding:0 } }
.noprint { position:fixed; top:10px; right:12px; background:$accent; color:#fff; border:0; padding:9px 14px; border-radius:6px; font:600 13px "Segoe UI"; cursor:pointer; }
)CSS";

// The whole page is built in memory and only then written atomically, so a failure midway leaves
// any earlier file in place.
std::string write_order_html(const std::string& path, const Json& project, const Generation& gen,
                             const Options& opts) {
    const std::vector<OrderLine> lines = order_lines(project, gen, *opts.keyways);
    std::string h;
    // A size estimate of 16 KiB of fixed markup plus about 300 bytes per line, to avoid repeated
    // growth.
    h.reserve(16 * 1024 + lines.size() * 300);
    h += "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + _esc(project_name(project, "Key order")) +
         " \xE2\x80\x94 key order</title><style>" + css(_ORDER_CSS, opts) + "</style></head><body>";
    h += "<button class=\"noprint\" onclick=\"window.print()\">Print / save as PDF</button>";
    h += _letterhead_html(opts.business);
    h += "<h1>Key cutting order</h1><p class=\"sub\">" + _esc(project_name(project)) + "</p>";
    h += "<div class=\"head\">";
    for (const auto& [label, value] : order_header(project, opts)) {
        std::string v = _esc(value);
        // An empty value still gets cell content, so the label/value grid stays aligned.
        h += "<b>" + _esc(label) + "</b><span>" + (v.empty() ? std::string("&nbsp;") : v) + "</span>";
    }
    h += "</div><table><thead><tr><th>Qty</th><th>Key type / blank</th><th>Bitting</th><th>Stamp</th><th>What it "
         "is</th><th>Notes</th></tr></thead><tbody>";
    long long total = 0;
    for (const OrderLine& l : lines) {
        total += l.qty;
        h += "<tr class=\"";
        // Lines whose macs is not "ok" get class "bad", which tr.bad shades.
        h += l.macs != "ok" ? "bad" : "";
        h += "\"><td class=\"qty\">" + std::to_string(l.qty) + "</td><td>" + _esc(l.keyway) + "</td><td class=\"n\">" +
             _esc(l.bitting) + "</td><td class=\"n\">" + _esc(l.stamp) + "</td><td>" + _esc(l.what) + "</td><td>" +
             _esc(l.note) + "</td></tr>";
    }
    // The total sums every line's quantity, existing keys included.
    h += "</tbody><tfoot><tr><td class=\"qty\">" + std::to_string(total) +
         "</td><td colspan=\"5\">keys in total</td></tr></tfoot></table>";
    const std::string notes = core::text_if_set(core::map_member(project, "order"), "notes");
    if (!notes.empty()) h += "<p class=\"note\">" + _esc(notes) + "</p>";
    h += "<p class=\"note\">Cut to the bittings above and stamp each key with the code in the Stamp column. Bittings "
         "read left to right from the shoulder, one digit per chamber.</p>";
    // Printed only when the keyway's depth data is not marked verified.
    if (!gen.spec.verified)
        h += "<p class=\"note\" style=\"color:#B23A3A\">Depth data for this keyway is unverified in the app "
             "\xE2\x80\x94 check it against your own chart before cutting.</p>";
    h += "</body></html>";
    core::write_text_file_atomic(core::path_from_text(path), h);
    return path;
}

std::string write_order_xlsx(const std::string& path, const Json& project, const Generation& gen,
                             const Options& opts) {
    using xlsx::Style;
    // Every palette slot read below must exist as a string, or get<std::string> throws.
    const Json& p = *opts.palette;
    auto c = [&](const char* slot) { return p[slot].get<std::string>(); };
    const std::string ink = c("ink"), muted = c("muted"), line = c("line"), rule = c("rule");
    const auto font = xlsx::font_style;
    const std::vector<OrderLine> lines = order_lines(project, gen, *opts.keyways);
    const auto& [biz, contact] = opts.business;

    xlsx::Book book;
    lxw_worksheet* ws = book.sheet("Key order");
    int row = 1;
    // The letterhead is optional: a name row, a contact row if one is set, then a spacer row;
    // without a name, the title starts on row 1.
    if (!biz.empty()) {
        book.merge_text(ws, row, 1, row, 6, biz, font("Calibri", 15, true, false, ink));
        ++row;
        if (!contact.empty()) {
            book.merge_text(ws, row, 1, row, 6, contact, font("Calibri", 9, false, false, muted));
            ++row;
        }
        ++row;
    }
    book.merge_text(ws, row, 1, row, 6, "Key cutting order", font("Calibri", 18, true, false, ink));
    row += 2;
    for (const auto& [label, value] : order_header(project, opts)) {
        std::string up = label;
        // Labels are upper-cased to match the HTML header, where CSS does the same; unsigned char
        // keeps toupper defined for bytes above 127.
        for (char& ch : up) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        book.text(ws, row, 1, up, font("Calibri", 9, true, false, muted));
        book.merge_text(ws, row, 2, row, 6, value, font("Calibri", 11, false, false, ink));
        ++row;
    }
    ++row;
    Style hs = font("Calibri", 10, true, false, ink);
    hs.fill = c("head");
    hs.left = hs.right = {LXW_BORDER_THIN, line};
    hs.top = hs.bottom = {LXW_BORDER_MEDIUM, rule};
    const char* heads[] = {"Qty", "Key type / blank", "Bitting", "Stamp", "What it is", "Notes"};
    for (int col = 0; col < 6; ++col) book.text(ws, row, col + 1, heads[col], hs);
    // Printed again at the top of every page, so that a long order's bittings and stamps are never
    // read without their headings.
    worksheet_repeat_rows(ws, static_cast<lxw_row_t>(row - 1), static_cast<lxw_row_t>(row - 1));
    ++row;
    long long total = 0;
    for (const OrderLine& l : lines) {
        total += l.qty;
        // Slot 0 is unused because column 1 holds the quantity, written as a number; column col
        // reads values[col - 1].
        const std::string* values[] = {nullptr, &l.keyway, &l.bitting, &l.stamp, &l.what, &l.note};
        for (int col = 1; col <= 6; ++col) {
            // Bitting and stamp (columns 3 and 4) use a monospace font, as td.n does in the HTML
            // sheet.
            Style st = (col == 3 || col == 4) ? font("Consolas", 11, false, false, ink) : Style();
            st.box(line);
            st.align = (col == 1 || col == 3 || col == 4) ? LXW_ALIGN_CENTER : LXW_ALIGN_LEFT;
            if (l.macs != "ok") st.fill = c("bad_soft");
            if (col == 1)
                book.number(ws, row, col, static_cast<double>(l.qty), st);
            else
                book.text(ws, row, col, *values[col - 1], st);
        }
        ++row;
    }
    Style sum = font("Calibri", 12, true, false, ink);
    sum.top = {LXW_BORDER_MEDIUM, rule};
    book.number(ws, row, 1, static_cast<double>(total), sum);
    Style sum_text = font("Calibri", 11, true, false, ink);
    sum_text.top = {LXW_BORDER_MEDIUM, rule};
    book.text(ws, row, 2, "keys in total", sum_text);
    row += 2;
    // A blank project note is skipped by the loop below; the two fixed notes always print.
    const std::string notes[] = {core::text_if_set(core::map_member(project, "order"), "notes"),
                                 "Cut to the bittings above; stamp each key with the code in the Stamp column.",
                                 "Bittings read left to right from the shoulder, one digit per chamber."};
    for (const std::string& n : notes) {
        if (n.empty()) continue;
        book.merge_text(ws, row, 1, row, 6, n, font("Calibri", 10, false, true, muted));
        ++row;
    }
    // Widths are in the spreadsheet's character units, one for each of the six columns.
    const double widths[] = {6, 30, 13, 12, 14, 34};
    for (int col = 0; col < 6; ++col) worksheet_set_column(ws, col, col, widths[col], nullptr);
    worksheet_set_portrait(ws);
    // One page wide and as many pages tall as needed.
    worksheet_fit_to_pages(ws, 1, 0);
    // Without a business name, the footer's left side uses "Tolvik".
    worksheet_set_footer(ws, xlsx::footer(biz.empty() ? std::string("Tolvik") : biz,
                                          project_name(project, "Key order"))
                                 .c_str());
    book.save(path);
    return path;
}

}  // namespace tolvik::report
