/*
 * Builds the table of export kinds and the lookups on it. Each row ties a kind to its menu text,
 * file extension, save filter, file-name tag and section lists, and to one of five writer
 * adapters. The adapters bring the common Writer signature down to the report writers' narrower
 * ones. export_kind finds a row by name. print_options narrows a request's options to a row's
 * fixed sections when the row offers no choices. export_kinds_json gives the table to the page.
 */
#include "app/export_kinds.h"

#include "report/writers.h"

namespace tolvik::app {
namespace {

using core::Json;
using report::Built;
using report::Options;

// The two record writers also take the built cylinders and doors; the order and machine-list
// writers below take only the generation.
void _record_html(const std::string& path, const Json& project, const Built& b, const Options& opts) {
    report::write_html(path, project, b.gen, b.cylinders, b.doors, opts);
}
void _record_xlsx(const std::string& path, const Json& project, const Built& b, const Options& opts) {
    report::write_xlsx(path, project, b.gen, b.cylinders, b.doors, opts);
}
void _order_html(const std::string& path, const Json& project, const Built& b, const Options& opts) {
    report::write_order_html(path, project, b.gen, opts);
}
void _order_xlsx(const std::string& path, const Json& project, const Built& b, const Options& opts) {
    report::write_order_xlsx(path, project, b.gen, opts);
}
void _machine_csv(const std::string& path, const Json& project, const Built& b, const Options& opts) {
    report::write_machine_csv(path, project, b.gen, opts);
}

// The save-dialog filters shared by the HTML and workbook rows; the CSV row spells out its own
// filter in place.
const char* const kHtml = "Web page (*.html)";
const char* const kXlsx = "Excel workbook (*.xlsx)";

// An empty list becomes an empty JSON array, never null, so "fixed" and "choices" always reach the
// page as arrays.
Json _list(const std::vector<const char*>& names) {
    Json out = Json::array();
    for (const char* n : names) out.push_back(n);
    return out;
}

}  // namespace

// A workbook always ends with its System Setup sheet, which holds the depth and space chart; it
// has no blade profiles.
const std::vector<ExportKind>& EXPORTS() {
    // A function-local static, built once on the first call and never rebuilt, so the pointers
    // export_kind hands out stay valid for the rest of the run.
    static const std::vector<ExportKind> table = {
        {"pin_html", "Pinning chart - print sheet", "Pinning chart: print sheet", ".html", kHtml, "pinning_chart",
         {"pinning", "kit", "chart"}, {}, false, true, _record_html},
        {"pin_xlsx", "Pinning chart - Excel", "Pinning chart: workbook", ".xlsx", kXlsx, "pinning_chart",
         {"pinning", "kit", "chart"}, {}, false, true, _record_xlsx},
        {"sched_html", "Key schedule - print sheet", "Key schedule: print sheet", ".html", kHtml, "key_schedule",
         {"schedule", "profiles", "chart"}, {}, false, true, _record_html},
        {"sched_xlsx", "Key schedule - Excel", "Key schedule: workbook", ".xlsx", kXlsx, "key_schedule",
         {"schedule", "chart"}, {}, false, true, _record_xlsx},
        {"html", "Everything in one record - print sheet", "Key record: print sheet", ".html", kHtml, "key_record",
         {}, {"schedule", "pinning", "kit", "profiles", "chart"}, false, true, _record_html},
        {"xlsx", "Everything in one record - Excel", "Key record: workbook", ".xlsx", kXlsx, "key_record",
         {"chart"}, {"schedule", "pinning", "kit"}, false, true, _record_xlsx},
        {"order_xlsx", "Key order - Excel", "Key cutting order: workbook", ".xlsx", kXlsx, "key_order",
         {}, {}, true, true, _order_xlsx},
        {"order_html", "Key order - print sheet", "Key cutting order: print sheet", ".html", kHtml, "key_order",
         {}, {}, true, true, _order_html},
        {"order_csv", "Key order - csv for the cutting machine", "Cutting machine list (CSV)", ".csv",
         "CSV for key machine software (*.csv)", "key_order", {}, {}, true, false, _machine_csv},
    };
    return table;
}

// Linear search by exact, case-sensitive match, returning a pointer into the static table; the
// first matching row wins, so a duplicated kind would leave the later row unreachable.
const ExportKind* export_kind(const std::string& kind) {
    for (const ExportKind& k : EXPORTS())
        if (kind == k.kind) return &k;
    return nullptr;
}

Options print_options(const ExportKind& kind, Options opts) {
    if (!kind.choices.empty()) return opts;
    // Without choices, the fixed list decides. An empty fixed list, as in the three order rows,
    // means every section and none named. pin_html's three fixed sections give every_section false
    // and exactly those three sections. Kinds with choices returned the request's options
    // untouched above.
    opts.every_section = kind.fixed.empty();
    opts.sections.assign(kind.fixed.begin(), kind.fixed.end());
    return opts;
}

// The filter, tag and writer of a row are not sent; the page gets only the fields written here.
Json export_kinds_json() {
    Json out = Json::array();
    for (const ExportKind& k : EXPORTS()) {
        Json row = Json::object();
        row["kind"] = k.kind;
        row["label"] = k.label;
        row["title"] = k.title;
        row["extension"] = k.extension;
        row["fixed"] = _list(k.fixed);
        row["choices"] = _list(k.choices);
        row["order"] = k.order;
        row["opened"] = k.opened;
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace tolvik::app
