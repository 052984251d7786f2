#pragma once
// What a print-out may vary, read once from the export request: the sections it carries, whether
// bittings are withheld and entry doors worked out, and from the settings record the print
// palette, the letterhead and the preparer; the caller adds the keyway table in use and today's
// date. Writers read these members, never the request, the clock or a keyway table of their own.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace tolvik::report {

using core::Json;

using Pair = std::pair<std::string, std::string>;

struct Options {
    // No section list, or an empty one, prints every section; otherwise only those named.
    bool every_section = true;
    std::vector<std::string> sections;
    bool hide_bitting = false;
    bool entry_doors = true;
    bool open_after = true;   // the export opens the written file (the writers do not read it)
    const Json* palette;      // the print palette chosen in settings.theme.print, else the default
    Pair business;            // (business name, contact line) from settings.business
    std::string prepared_by;  // settings.prepared_by, "" when empty
    const Json* keyways;      // the table keyways are looked up in, else the built-in one
    std::string today;        // the date printed as the day's, e.g. "05 Mar 2025"

    Options();

    // True when every section is printed or `section` is one of those named.
    bool wants(std::string_view section) const;
};

// The options of `request` (the export's options map; anything else reads as no options). A
// section list that is not a list prints no section; names in it that are not text are skipped.
// hide_bitting counts when set (not missing, null, false, 0, "", [] or {}); entry_doors and
// open_after are off only when present and empty.
Options read_options(const Json& request);

}  // namespace tolvik::report
