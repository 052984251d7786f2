/*
 * Writes the key system record sheet as one self-contained HTML file. write_html fills the style
 * sheet from the palette, then appends the letterhead, the title with its header block, and the
 * sections the options ask for. The sections come in a fixed order: schedule, pinning, pin kit,
 * entry doors, recorded locks, blade profiles and depth chart. Every helper appends to the same
 * growing string, so the order of calls is the order on the page, and the closing helper must run
 * last. The finished text is written atomically to the given path.
 */
#include <algorithm>

#include "core/files.h"
#include "core/numbers.h"
#include "profile/pin_kit.h"
#include "report/blade_art.h"
#include "report/recorded_locks.h"
#include "report/writers.h"

namespace tolvik::report {

// Additions that keep the sheet readable at the bench: key ids, codes and bittings never wrap
// inside their cell (a bitting such as 10-2-11 broken at a hyphen reads as two numbers); cylinder
// blocks size their padding and border inside their width, so three fit to a row; and a section
// heading (with the note under it) is never left alone at the foot of a page. Chromium 102 prints
// by the older page-break-after; later ones read break-after. Tables carry their heading row in a
// thead, which the browser prints again at the top of every page the table runs onto.
const char* const _SHEET_CSS = R"CSS(
@page { size: landscape; margin: 12mm 10mm; }
body { font: 11px/1.4 "Segoe UI", system-ui, sans-serif; color: $ink; margin: 0; padding: 18px; background:#fff; }
.letterhead { border-bottom: 2px solid $ink; padding-bottom: 8px; margin-bottom: 14px; }
.letterhead b { font-size: 17px; display: block; }
.letterhead span { font-size: 10.5px; color: $muted; }
h1 { font-size: 20px; margin: 0 0 2px; }
h2 { font-size: 14px; margin: 26px 0 6px; padding-bottom: 3px; border-bottom: 2px solid $ink; }
h2, h2 + .note { break-after: avoid; page-break-after: avoid; }
.sub { color: $muted; font-size: 10px; margin: 0 0 12px; }
.head { display: grid; grid-template-columns: repeat(4, auto 1fr); gap: 3px 10px; font-size: 10.5px; border: 1px solid $line; background: $band; padding: 10px 12px; border-radius: 4px; }
.head b { font-size: 8.5px; letter-spacing: .07em; text-transform: uppercase; color: $muted; font-weight: 700; }
table { border-collapse: collapse; width: 100%; font-size: 10.5px; }
th { background: $head; border: 1px solid $line; padding: 4px 5px; text-align: left; font-size: 9.5px; letter-spacing: .04em; text-transform: uppercase; }
td { border: 1px solid $line; padding: 3px 5px; }
td.n, th.n { text-align: center; white-space: nowrap; }
td.mono { font-family: Consolas, "IBM Plex Mono", monospace; white-space: nowrap; }
tr.master td { background: $master; font-weight: 600; }
tr.band td { background: #F8F8F5; }
.cyl { box-sizing: border-box; break-inside: avoid; page-break-inside: avoid; border: 1px solid $line; border-radius: 4px; padding: 7px 9px; display: inline-block; vertical-align: top; margin: 0 8px 8px 0; width: calc(33.33% - 8px); }
.cyl h3 { margin: 0 0 1px; font: 700 13px Consolas, monospace; }
.cyl .kind { font: 700 7.5px "Segoe UI", sans-serif; letter-spacing: .09em; text-transform: uppercase; color: $muted; margin-bottom: 3px; }
.cyl.door { border-width: 2px; border-color: $rule; }
.cyl.door .kind { color: $ink; }
.cyl .bit { color: $muted; font: 10px Consolas, monospace; margin-bottom: 5px; }
.cyl table { width: 100%; }
.cyl td, .cyl th { border: 1px solid $line; text-align: center; font: 12px Consolas, monospace; padding: 2px; }
.cyl th { font: 700 9px "Segoe UI", sans-serif; background: $band; }
.cyl td.name { font: 9px "Segoe UI", sans-serif; text-align: right; color: $muted; white-space: nowrap; }
.cyl tr.bot td { background: $band; font-weight: 700; border-top: 2px solid $rule; }
.cyl tr.bot td.name { font-weight: 700; color: $ink; }
.cyl td.mas { background: $master; }
.cyl .foot { font-size: 9px; color: $muted; margin-top: 4px; }
.cyl .fp { font-family: Consolas, monospace; letter-spacing: .02em; }
.note { font-size: 9.5px; color: $muted; margin: 8px 0 0; }
table.kit { width: auto; margin-top: 6px; }
table.kit td, table.kit th { padding: 3px 10px; }
table.kit td.sum { border: 0; padding-top: 8px; font-size: 9.5px; color: $muted; }
.prof { break-inside: avoid; page-break-inside: avoid; display: inline-block; width: calc(50% - 10px); margin: 0 8px 6px 0; vertical-align: top; }
.prof b { font: 700 11px Consolas, monospace; }
.prof span { font: 10px Consolas, monospace; color: $muted; margin-left: 6px; }
.blade { display: block; }
.warn { color: $bad; font-weight: 600; }
@media print { .noprint { display: none } body { padding: 0 } }
.noprint { position: fixed; top: 10px; right: 12px; background: $accent; color: #fff; border: 0; padding: 9px 14px; border-radius: 6px; font: 600 13px "Segoe UI"; cursor: pointer; }
)CSS";

std::string _cyl_html(const Cylinder& cyl, int pins, bool hide, const std::string& fp) {
    // Any kind other than "door" is drawn as a room cylinder.
    const bool door = cyl.kind == "door";
    // A recorded lock may be meant for masters alone; a generated door always takes room keys.
    std::string banner = !door           ? std::string("ROOM CYLINDER &middot; one room key only")
                         : cyl.takes > 0 ? "ENTRY DOOR &middot; takes all " + std::to_string(cyl.takes) + " room keys"
                                         : std::string("ENTRY DOOR &middot; master keys only");
    std::string h;
    h.reserve(1200);
    h += "<div class=\"cyl";
    h += door ? " door" : "";
    // The label and the sub line are escaped. The banner is built from fixed text and a number, so
    // its entity stays as markup.
    h += "\"><div class=\"kind\">" + banner + "</div><h3>" + _esc(cyl.label) + "</h3><div class=\"bit\">";
    if (!hide) h += _esc(cyl.sub);
    h += "</div><table><tr><th></th>";
    // One header column per pin of the keyway, C1 to Cn, matching the one value per chamber in
    // each stack row.
    for (int c = 1; c <= pins; ++c) h += "<th>C" + std::to_string(c) + "</th>";
    h += "</tr>";
    const std::vector<StackRow> table = stack_table(cyl);
    for (size_t r = 0; r < table.size(); ++r) {
        // The last row from stack_table is the bottom-pin row. It takes the bot class, and its
        // cells never take the master shading.
        const bool bottom = r + 1 == table.size();
        h += bottom ? "<tr class=\"bot\">" : "<tr class=\"\">";
        h += "<td class=\"name\">" + table[r].name + "</td>";
        for (const auto& v : table[r].values) {
            // Only master cells that hold a value are shaded; empty chambers get no class, so
            // blanks stay plain.
            const char* cls = (bottom || !v) ? "" : "mas";
            h += "<td class=\"";
            h += cls;
            h += "\">";
            if (v) h += std::to_string(*v);
            h += "</td>";
        }
        h += "</tr>";
    }
    h += "</table><div class=\"foot\">opens: " + _esc(cyl.opens) + "<br>keys/lock: " +
         std::to_string(cyl.phantom) + "<br><span class=\"fp\">" + _esc(fp) + "</span></div></div>";
    return h;
}

std::string _letterhead_html(const Pair& business) {
    const auto& [name, contact] = business;
    // An empty business name drops the letterhead entirely, even when there is a contact. The
    // contact line is added only when it is non-empty.
    if (name.empty()) return {};
    std::string h = "<div class=\"letterhead\"><b>" + _esc(name) + "</b>";
    if (!contact.empty()) h += "<span>" + _esc(contact) + "</span>";
    return h + "</div>";
}

namespace {

// The project's name, what kind of sheet this is (by the sections it carries) and the header block.
void _title(std::string& h, const std::string& name, const Json& project, const Generation& gen,
            const Options& opts) {
    // The sheet's kind follows its sections: without the schedule it is a pinning chart, with the
    // schedule but no pinning a key schedule, and with both a key system record.
    const char* kind = !opts.wants("schedule")  ? "pinning chart"
                       : !opts.wants("pinning") ? "key schedule"
                                                : "key system record";
    // name arrives already escaped from write_html, so it is not escaped again here.
    h += "<h1>" + name + "</h1><p class='sub'>" + kind + "</p>";
    h += "<div class=\"head\">";
    for (const auto& [label, value] : header_block(project, gen, opts))
        h += "<b>" + _esc(label) + "</b><span>" + _esc(value) + "</span>";
    h += "</div>";
}

void _schedule(std::string& h, const Json& project, const Generation& gen, const Options& opts) {
    const Schedule s = schedule_rows(project, gen, opts);
    h += "<h2>Key schedule</h2><table><thead><tr>";
    // Column styling is decided once from the titles. Titles of three characters or fewer, the pin
    // numbers and Key, are centred, and the Code and Bitting columns take the mono class, which
    // keeps them from wrapping.
    std::vector<std::string> lead(s.titles.size());
    std::vector<bool> narrow(s.titles.size());
    for (size_t c = 0; c < s.titles.size(); ++c) {
        const std::string& t = s.titles[c];
        narrow[c] = t.size() <= 3;
        lead[c] = (t == "Code" || t == "Bitting") ? "mono " : "";
        h += "<th class=\"";
        h += narrow[c] ? "n" : "";
        h += "\">" + _esc(t) + "</th>";
    }
    h += "</tr></thead><tbody>";
    for (size_t i = 0; i < s.rows.size(); ++i) {
        const ScheduleRow& row = s.rows[i];
        // Master and top master rows take the master shading. Change rows take band on odd row
        // indices, counted over all rows with masters included.
        const char* cls = row.kind != "Change" ? "master" : (i % 2 == 1 ? "band" : "");
        h += "<tr class=\"";
        h += cls;
        h += "\">";
        for (size_t c = 0; c < row.cells.size(); ++c) {
            const Cell& cell = row.cells[c];
            h += "<td class=\"" + lead[c];
            // A cut cell is centred even when its column is not narrow; lead adds the mono class
            // by column.
            if (cell.number || narrow[c]) h += "n";
            h += "\">";
            // Numbers print as integers, and text is escaped.
            h += cell.number ? std::to_string(cell.value) : _esc(cell.text);
            h += "</td>";
        }
        h += "</tr>";
    }
    h += "</tbody></table>";
}

// One block per change-key cylinder; an interchangeable core is warned about first, as only its
// operating shear line is worked out.
void _pinning(std::string& h, const keysys::Keyway& spec, const std::vector<Cylinder>& cylinders, bool hide,
              const std::string& fp) {
    if (spec.sfic)
        h += "<p class=\"note warn\">" + _esc(spec.name) +
             " is an interchangeable core. These stacks are the operating shear line only - the control "
             "shear line for the control key is not worked out here.</p>";
    h += "<h2>Pinning \xE2\x80\x94 one block per cylinder</h2><p class=\"note\">Bottom row is the bottom pin "
         "(it rests on the key). Each row above it is a master pin, smallest shear line first. Blank = no "
         "wafer in that chamber.</p>";
    // Every block shares the keyway's pin count for its column headers and the same fingerprint.
    for (const Cylinder& c : cylinders) h += _cyl_html(c, spec.pins, hide, fp);
}

// The recorded system's locks after all of the generated system's cylinders, each pinned as found.
void _recorded(std::string& h, const RecordedLocks& rec, bool hide) {
    h += "<h2>Recorded locks</h2><p class=\"note\">The locks of the recorded system, pinned as recorded "
         "(or for the keys each lists), read like the blocks above.</p>";
    // Recorded locks use their own pin count and fingerprint, not those of the generated system.
    for (const Cylinder& c : rec.locks) h += _cyl_html(c, rec.pins, hide, rec.fp);
}

void _kit(std::string& h, const Generation& gen, const std::vector<Cylinder>& cylinders,
          const std::vector<Cylinder>& doors) {
    // The kit counts the door cylinders along with the change cylinders, even when the pinning
    // section that shows the doors is left out.
    const profile::PinKit kit = profile::pin_kit(gen, cylinders, doors);
    h += "<h2>Pins for these cylinders</h2><p class=\"note\">Bottom pins are listed by depth number, the way a "
         "kit is sorted. A master wafer is however many increments it spans, so the length is exact for "
         "this keyway.</p><table class=\"kit\"><thead><tr><th>Bottom pin</th><th>Qty</th><th></th><th>Master "
         "wafer</th><th>Length</th><th>Qty</th></tr></thead><tbody>";
    // Bottoms and masters share rows side by side, and the shorter list is padded with empty
    // cells. Example: 4 depths and 2 wafer lengths give 4 rows, the last two with empty wafer
    // cells.
    const size_t n = std::max(kit.bottoms.size(), kit.masters.size());
    for (size_t i = 0; i < n; ++i) {
        h += "<tr>";
        if (i < kit.bottoms.size())
            h += "<td class=\"n\">#" + std::to_string(kit.bottoms[i].depth) + "</td><td class=\"n\">" +
                 std::to_string(kit.bottoms[i].count) + "</td><td></td>";
        else
            h += "<td class=\"n\"></td><td class=\"n\"></td><td></td>";
        if (i < kit.masters.size())
            h += "<td class=\"n\">" + std::to_string(kit.masters[i].steps) + " steps</td><td class=\"n\">" +
                 core::fixed(kit.masters[i].inches, 3) + " in</td><td class=\"n\">" +
                 std::to_string(kit.masters[i].count) + "</td></tr>";
        else
            h += "<td class=\"n\"></td><td class=\"n\"></td><td class=\"n\"></td></tr>";
    }
    // The summary row spans all six columns and repeats the kit's totals.
    h += "<tr><td colspan=6 class='sum'>" + std::to_string(kit.cylinders) + " cylinders &middot; " +
         std::to_string(kit.chambers) + " chambers &middot; " + std::to_string(kit.top_pins) + " top pins and " +
         std::to_string(kit.springs) + " springs &middot; " + std::to_string(kit.master_total) +
         " master wafers in total</td></tr></tbody></table>";
}

void _doors(std::string& h, const keysys::Keyway& spec, const std::vector<Cylinder>& doors, bool hide,
            const std::string& fp) {
    // Door blocks come after the room blocks and use the same pin count and fingerprint.
    // write_html calls this only when there are doors and the pinning section is shown.
    h += "<h2>Group / entry door cylinders</h2><p class=\"note\">Pinned this way the door opens for the top "
         "master, that group master, and every change key in the group. No extra keys are cut.</p>";
    for (const Cylinder& c : doors) h += _cyl_html(c, spec.pins, hide, fp);
}

void _profiles(std::string& h, const Generation& gen, const Json& palette) {
    h += "<h2>Blade profiles</h2><p class=\"note\">Drawn to scale from the depth and space chart. Print at "
         "100% and a key laid on the paper lines up with its own profile.</p>";
    // Both colours take a '#' before the palette's hex, as css does for its slots.
    const std::string ink = "#" + palette["ink"].get<std::string>();
    const std::string muted = "#" + palette["muted"].get<std::string>();
    // One drawing per key, in generation order, labelled by its code or by its id when the code is
    // empty.
    for (const keysys::KeyNode& node : gen.nodes)
        h += "<div class=\"prof\"><b>" + _esc(node.code.empty() ? node.id : node.code) + "</b> <span>" +
             _esc(node.bitting) + "</span>" + _blade_art(gen.spec, node.cuts, ink, muted) + "</div>";
}

void _chart(std::string& h, const keysys::Keyway& spec) {
    h += "<h2>Depth and space chart &mdash; " + _esc(spec.name) +
         "</h2><table class=\"kit\"><thead><tr><th>Depth</th><th>Blade remaining</th><th></th><th>Cut</th>"
         "<th>From the shoulder</th></tr></thead><tbody>";
    // Rows run to whichever is longer, the depth range or the cut count, so the two halves share
    // rows. Example: depths 0-9 with 6 pins give 10 rows, the last four with empty cut cells.
    // Depths 1-5 with 6 pins give 6 rows, the last with empty depth cells.
    const int n = std::max(spec.dmax - spec.dmin + 1, spec.pins);
    for (int i = 0; i < n; ++i) {
        const int d = spec.dmin + i;
        h += "<tr>";
        if (d <= spec.dmax)
            h += "<td class=\"n\">" + std::to_string(d) + "</td><td class=\"n\">" +
                 core::fixed(keysys::root_of(spec, d), 3) + " in</td>";
        else
            h += "<td></td><td></td>";
        h += "<td></td>";
        if (i < spec.pins)
            h += "<td class=\"n\">" + std::to_string(i + 1) + "</td><td class=\"n\">" +
                 core::fixed(spec.first + spec.space * i, 3) + " in</td>";
        else
            h += "<td></td><td></td>";
        h += "</tr>";
    }
    h += "<tr><td colspan=5 class=\"sum\">MACS " + std::to_string(spec.macs) + " &middot; " +
         std::to_string(spec.pins) + " cuts &middot; depths " + std::to_string(spec.dmin) + "-" +
         std::to_string(spec.dmax);
    // An unverified keyway adds a caution to the summary line.
    if (!spec.verified) h += " &middot; unverified: check this chart before cutting";
    h += "</td></tr></tbody></table>";
}

// The system's warnings and the reminder about phantom keys, then the end of the document.
void _closing(std::string& h, const Generation& gen) {
    // Each of the generation's warnings is escaped and printed. The note after them also closes
    // body and html, so nothing can be appended after this.
    for (const std::string& w : gen.warnings) h += "<p class=\"note warn\">" + _esc(w) + "</p>";
    h += "<p class=\"note\">Phantom keys: any cylinder with master pins is opened by more bittings than the keys you "
         "issue \xE2\x80\x94 the keys/lock figure. Bench-check a few cylinders with real pins and a caliper before "
         "cutting the whole system.</p></body></html>";
}

}  // namespace

// The title is escaped once here and passed on escaped. Door blocks and recorded locks appear only
// with the pinning section. Blade profiles appear only when bitting is shown and there are at most
// 60 keys. The path is returned as given, after the file is written.
std::string write_html(const std::string& path, const Json& project, const Generation& gen,
                       const std::vector<Cylinder>& cylinders, const std::vector<Cylinder>& doors,
                       const Options& opts) {
    const keysys::Keyway& spec = gen.spec;
    const std::string fp = fingerprint(gen, opts);
    const std::string name = _esc(project_name(project));

    std::string h;
    // The reserve is sized from the key and cylinder counts; the string still grows past it when
    // needed.
    h.reserve(64 * 1024 + gen.nodes.size() * 400 + cylinders.size() * 1200);
    h += "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + name +
         " \xE2\x80\x94 key schedule</title><style>" + css(_SHEET_CSS, opts) + "</style></head><body>";
    // The print button carries the noprint class, which the print media rule hides.
    h += "<button class=\"noprint\" onclick=\"window.print()\">Print / save as PDF</button>";
    h += _letterhead_html(opts.business);
    _title(h, name, project, gen, opts);
    if (opts.wants("schedule")) _schedule(h, project, gen, opts);
    const bool pinning = opts.wants("pinning");
    if (pinning) _pinning(h, spec, cylinders, opts.hide_bitting, fp);
    if (opts.wants("kit")) _kit(h, gen, cylinders, doors);
    if (!doors.empty() && pinning) _doors(h, spec, doors, opts.hide_bitting, fp);
    if (pinning) {
        // Recorded locks are read from the project only when pinning is shown; an empty list
        // leaves their section out.
        const RecordedLocks rec = recorded_locks(project, opts);
        if (!rec.locks.empty()) _recorded(h, rec, opts.hide_bitting);
    }
    if (!opts.hide_bitting && gen.nodes.size() <= 60 && opts.wants("profiles")) _profiles(h, gen, *opts.palette);
    if (opts.wants("chart")) _chart(h, spec);
    _closing(h, gen);

    // The whole page is built in memory first, so an error while building any section writes
    // nothing.
    core::write_text_file_atomic(core::path_from_text(path), h);
    return path;
}

}  // namespace tolvik::report
