#pragma once
// The print-outs, one row each: everything the program knows about an export kind, from its item
// in the Print and export menu to the writer that makes its file. `export` dispatches through
// this table, the menu bar is built from it, and the page's export dialog reads it through the
// bridge operation `export_kinds`.
#include <string>
#include <vector>

#include "core/json.h"
#include "report/blocks.h"
#include "report/options.h"

namespace tolvik::app {

// Writes one print-out at `path` from the project, its built system and the options.
using Writer = void (*)(const std::string& path, const core::Json& project, const report::Built& built,
                        const report::Options& opts);

struct ExportKind {
    const char* kind;       // "x:" + kind is its menu command
    const char* label;      // its item in the Print and export menu
    const char* title;      // the title of the page's export dialog
    const char* extension;  // added to a chosen file name that lacks it
    const char* filter;     // the save dialog's one filter
    const char* tag;        // names the print-out in the suggested file name
    std::vector<const char*> fixed;    // the sections it always carries
    std::vector<const char*> choices;  // the sections the user picks from; none: it prints `fixed`
    bool order;                        // an order of keys, checked against MACS before it goes out
    bool opened;                       // opened once written (when the user asks); else left for the user
    Writer write;
};

// Every export kind, in menu order; print-outs of different tags are separated in the menu.
const std::vector<ExportKind>& EXPORTS();

// The row of `kind`, or nullptr when there is none.
const ExportKind* export_kind(const std::string& kind);

// The options a print-out of `kind` is written with: a kind without choices prints its own
// sections, whatever the request named.
report::Options print_options(const ExportKind& kind, report::Options opts);

// export_kinds(): the table as the page reads it, one map per kind in menu order, with "kind",
// "label", "title", "extension", "fixed", "choices", "order" and "opened".
core::Json export_kinds_json();

}  // namespace tolvik::app
