/*
 * Builds the pieces that every print-out takes from a project map and its generated system. These
 * are member text, palette-filled style sheets, the fingerprint and header block, schedule rows
 * with one cell per column title, pin stack rows and HTML escaping. Each builder reads the
 * Generation and Options it is given and returns plain strings or rows, leaving the markup to the
 * writers. build turns the project's system description into the design that the writers print
 * from. system_of fails before anything is read when the project is not a map or has no system.
 */
#include "report/blocks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/error.h"
#include "core/values.h"
#include "keysys/system_spec.h"

namespace tolvik::report {
namespace {

// Stands in for a labels member or a label that is missing or not a map, so the lookups below find
// nothing.
const Json kEmpty = Json::object();
const char* const kDot = "  \xC2\xB7  ";  // two blanks, a middle dot, two blanks

}  // namespace

std::string member_text(const Json& object, std::string_view name) {
    const Json* v = core::member(object, name);
    // Missing and null both give an empty string; any other value goes through core::text_of, 0
    // and false included.
    return !v || v->is_null() ? std::string() : core::text_of(*v);
}

std::string project_name(const Json& project, const char* fallback) {
    std::string name = core::text_if_set(project, "name");
    // text_if_set decides what counts as set. An empty result falls back, so a project without a
    // name prints "Key system" under the header default.
    return name.empty() ? fallback : name;
}

// Scans once: a '$' followed by letters, digits or underscores names a slot. Example: "color:
// $ink;" with the palette's ink set to "223344" becomes "color: #223344;".
std::string css(std::string_view tmpl, const Options& opts) {
    const Json& palette = *opts.palette;
    std::string out;
    out.reserve(tmpl.size() + 256);
    size_t i = 0;
    while (i < tmpl.size()) {
        char c = tmpl[i];
        if (c != '$') {
            out += c;
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < tmpl.size() && (std::isalnum(static_cast<unsigned char>(tmpl[j])) || tmpl[j] == '_')) ++j;
        std::string slot(tmpl.substr(i + 1, j - i - 1));
        // An empty slot, where '$' is followed by punctuation or the end, skips the lookup, so a
        // bare '$' is copied as written.
        auto it = slot.empty() ? palette.end() : palette.find(slot);
        if (it == palette.end())
            out.append(tmpl.substr(i, j - i));  // not a palette slot: left as written
        else if (slot == "name")
            out += it->get<std::string>();
        else
            out += "#" + it->get<std::string>();
        i = j;
    }
    return out;
}

std::string prepared_by(const Json& project, const Options& opts) {
    // The settings' preparer wins when it is non-empty; otherwise the project's prepared_by member
    // is used.
    return opts.prepared_by.empty() ? core::text_if_set(project, "prepared_by") : opts.prepared_by;
}

namespace {

// Level counts are stored from level 1 at index 0. A level outside 1..counts.size() fails with a
// key error rather than reading past the vector.
long long _count(const Generation& gen, int level) {
    if (level < 1 || static_cast<size_t>(level) > gen.counts.size())
        core::fail(core::kKeyError, "the generated system has no key count for level " + std::to_string(level));
    return gen.counts[level - 1];
}

}  // namespace

std::string fingerprint(const Generation& gen, const Options& opts) {
    const int levels = gen.levels;
    // n is the count at the system's last level.
    const long long n = _count(gen, levels);
    std::string group;
    // The group suffix appears only with three or more levels and a non-zero level-2 count.
    // Example: 32 keys at level 3 and 8 at level 2 give " (8 x 4)". A count that does not divide
    // evenly is floored, so 33 / 8 gives 4.
    if (levels >= 3 && gen.counts.size() >= 2 && gen.counts[1] != 0) {
        long long m = gen.counts[1];
        long long q = n / m;
        if ((n % m != 0) && ((n < 0) != (m < 0))) --q;  // floor division
        group = " (" + std::to_string(m) + " x " + std::to_string(q) + ")";
    }
    // Hidden bitting prints "withheld" in place of the top master's bitting, while the key count
    // and group still tie the sheet to its system.
    std::string bitting = opts.hide_bitting ? "withheld" : gen.tmk_bitting;
    return bitting + " / " + std::to_string(n) + " keys" + group;
}

std::vector<Pair> header_block(const Json& project, const Generation& gen, const Options& opts) {
    const keysys::Keyway& spec = gen.spec;
    const bool hide = opts.hide_bitting;
    std::vector<Pair> out;
    out.reserve(7);
    out.emplace_back("Project", project_name(project));

    std::string system = fingerprint(gen, opts);
    // A locked project adds its locked_at text after the fingerprint; that text is empty when
    // unset.
    if (core::is_set(project, "locked"))
        system += "   LOCKED " + core::text_if_set(project, "locked_at") + " - keys are cut to this system";
    out.emplace_back("System", system);

    out.emplace_back("Keyway", spec.name + kDot + std::to_string(spec.pins) + " pin" + kDot + "depths " +
                                   std::to_string(spec.dmin) + "-" + std::to_string(spec.dmax) + kDot +
                                   "MACS " + std::to_string(spec.macs));

    std::string names = "TMK";
    // Example: 4 levels give "4  (TMK > level 2 > level 3 > level 4)".
    for (int l = 2; l <= gen.levels; ++l) names += " > level " + std::to_string(l);
    out.emplace_back("Levels", std::to_string(gen.levels) + "  (" + names + ")");

    out.emplace_back("Top master key", hide ? std::string("withheld") : gen.tmk_bitting);

    // One item per level, the level numbers ordered as text ("10" before "2").
    std::vector<std::string> keys;
    for (size_t l = 1; l <= gen.counts.size(); ++l) keys.push_back(std::to_string(l));
    std::sort(keys.begin(), keys.end());
    std::string items;
    for (const std::string& k : keys) {
        if (!items.empty()) items += "  ";
        // stoul turns the sorted text back into a level to index the counts, and level 1 is shown
        // as TMK. Example: counts {1, 4, 32} give "TMK: 1  level 2: 4  level 3: 32".
        items += (k == "1" ? std::string("TMK") : "level " + k) + ": " +
                 std::to_string(gen.counts[std::stoul(k) - 1]);
    }
    out.emplace_back("Keys", items);

    // Three blanks are appended and leading whitespace is stripped. An empty preparer therefore
    // leaves only the date, and a named one is followed by three blanks before the date.
    std::string who = prepared_by(project, opts) + "   ";
    size_t start = who.find_first_not_of(" \t\r\n\f\v");
    who = start == std::string::npos ? std::string() : who.substr(start);
    out.emplace_back("Prepared", who + opts.today);
    return out;
}

// Titles are fixed first, and every row pushes its cells in the same order, so cell c sits under
// title c. The order is five identity columns, then one column per pin plus Bitting and MACS when
// bitting is shown, then four label columns. Example: 5 pins give 16 titles when shown and 9 when
// hidden.
Schedule schedule_rows(const Json& project, const Generation& gen, const Options& opts) {
    const int pins = gen.spec.pins;
    const bool hide = opts.hide_bitting;
    Schedule s;
    s.titles = {"Code", "Level", "Key", "Under", "Master code"};
    if (!hide) {
        for (int i = 1; i <= pins; ++i) s.titles.push_back(std::to_string(i));
        s.titles.push_back("Bitting");
        s.titles.push_back("MACS");
    }
    for (const char* t : {"Door / opens", "Issued to", "Date", "Notes"}) s.titles.push_back(t);

    const Json* labels_member = core::member(project, "labels");
    // A labels member that is absent or not a map reads as empty, so every label column of every
    // row falls back to empty text.
    const Json& labels = labels_member && labels_member->is_object() ? *labels_member : kEmpty;
    const char* dash = "\xE2\x80\x94";
    auto or_dash = [&](const std::string& t) { return t.empty() ? std::string(dash) : t; };

    s.rows.reserve(gen.nodes.size());
    for (const keysys::KeyNode& node : gen.nodes) {
        auto lab_it = labels.find(node.id);
        const Json& lab = lab_it != labels.end() && lab_it->is_object() ? *lab_it : kEmpty;

        std::string level_name;
        // Level 1 is the top master whatever its kind. A change key is Change at any level.
        // Masters carry their level number only in systems of more than three levels.
        if (node.level == 1)
            level_name = "Top master";
        else if (node.kind == keysys::Kind::Change)
            level_name = "Change";
        else if (gen.levels > 3)
            level_name = "Master L" + std::to_string(node.level);
        else
            level_name = "Master";

        std::string opens;
        // A master with a non-empty opens range lists what gen.opens gives, separated by two
        // blanks. A change key, or a master with an empty range, shows the label's door text
        // instead.
        if (node.kind != keysys::Kind::Change && node.opens_end > node.opens_begin) {
            for (const std::string& o : gen.opens(node)) {
                if (!opens.empty()) opens += "  ";
                opens += o;
            }
        } else {
            opens = core::text_if_set(lab, "door");
        }

        ScheduleRow row;
        row.level = node.level;
        row.kind = keysys::kind_name(node.kind);
        row.cells.reserve(s.titles.size());
        // An empty code, parent id or parent code prints as a dash, so the cell is never blank.
        row.cells.push_back({or_dash(node.code)});
        row.cells.push_back({level_name});
        row.cells.push_back({node.id});
        row.cells.push_back({or_dash(gen.parent_id(node))});
        row.cells.push_back({or_dash(gen.parent_code(node))});
        if (!hide) {
            // Cut cells carry the depth as a number with empty text, so writers can centre them
            // and print them as integers.
            for (int cut : node.cuts) row.cells.push_back({std::string(), true, cut});
            row.cells.push_back({node.bitting});
            row.cells.push_back({node.macs});
        }
        row.cells.push_back({opens});
        // The label's members fill Issued to, Date and Notes, and member_text keeps a typed 0 or
        // false.
        for (const char* m : {"issued_to", "date", "notes"}) row.cells.push_back({member_text(lab, m)});
        s.rows.push_back(std::move(row));
    }
    return s;
}

// The row count is the deepest wafer stack plus one for the bottom pins, and rows are built from
// the top down. Example: chambers with 2, 0 and 1 wafers give "2nd master", "master pin" and
// "bottom pin". The chamber with no wafers is empty in both master rows, and the one-wafer chamber
// is empty in the top row.
std::vector<StackRow> stack_table(const Cylinder& cyl) {
    size_t most = 0;
    for (const auto& ch : cyl.chambers) most = std::max(most, ch.wafers.size());
    const int rows = static_cast<int>(most) + 1;
    std::vector<StackRow> out;
    out.reserve(rows);
    for (int r = rows - 1; r >= 0; --r) {
        StackRow row;
        // Rows 0 to 4 take their names from ROW_NAMES; the sixth row and higher are named by
        // number, such as "master 5".
        row.name = r < 5 ? ROW_NAMES[r] : "master " + std::to_string(r);
        row.values.reserve(cyl.chambers.size());
        for (const auto& ch : cyl.chambers) {
            if (r == 0)
                row.values.emplace_back(ch.bottom);
            else if (static_cast<size_t>(r - 1) < ch.wafers.size())
                row.values.emplace_back(ch.wafers[r - 1]);
            else
                row.values.emplace_back(std::nullopt);
        }
        out.push_back(std::move(row));
    }
    return out;
}

// The reserve grows by an eighth to leave room for entities. Each of the five characters maps to
// its entity, and every other byte, multi-byte text included, is copied as it is.
std::string _esc(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#x27;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string _esc(const Json& value) {
    // Null gives an empty string before text_of is asked, so a null member prints as nothing.
    if (value.is_null()) return {};
    return _esc(core::text_of(value));
}

// A project that is not a map fails with a type error that names and describes what was given. A
// missing system member fails with a key error.
const Json& system_of(const Json& project) {
    if (!project.is_object())
        core::fail(core::kTypeError, "the project must be a map, not " + std::string(core::type_name(project)) + " " +
                                         core::describe(project));
    const Json* system = core::member(project, "system");
    if (!system) core::fail(core::kKeyError, "the project has no system description (member \"system\")");
    return *system;
}

// Reads the system description against the keyways in the options, then designs it with the
// options' entry_doors setting.
Built build(const Json& project, const Options& opts) {
    return profile::design(keysys::read_system(*opts.keyways, system_of(project)), opts.entry_doors);
}

}  // namespace tolvik::report
