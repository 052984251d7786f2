#pragma once
// The pieces every print-out shares: style sheets filled from the palette, the preparer, fingerprint, header block, key schedule rows, pin stack tables, HTML escaping,
// section choice, and the regeneration step that every writer prints from.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "keysys/generate.h"
#include "keysys/pinning.h"
#include "profile/design.h"
#include "report/options.h"

namespace tolvik::report {

using keysys::Cylinder;
using keysys::Generation;

// Names of the rows of a pin stack, from the bottom up; a higher row r is "master r".
inline constexpr const char* ROW_NAMES[5] = {"bottom pin", "master pin", "2nd master", "3rd master",
                                             "4th master"};

// `tmpl` with every "$slot" replaced by the palette's colour ("#" + hex); "$name" by its name.
std::string css(std::string_view tmpl, const Options& opts);

// A member's text form, empty only when it is missing or null: a 0 or false typed into a field
// prints as itself.
std::string member_text(const Json& object, std::string_view name);

// The settings' preparer, else the project's, else "".
std::string prepared_by(const Json& project, const Options& opts);

// "24130 / 32 keys (8 x 4)": ties a print-out to its key system.
std::string fingerprint(const Generation& gen, const Options& opts);

// Project, System, Keyway, Levels, Top master key, Keys, Prepared.
std::vector<Pair> header_block(const Json& project, const Generation& gen, const Options& opts);

// A schedule cell: text, or a whole number (the chamber cuts).
struct Cell {
    std::string text;
    bool number = false;
    long long value = 0;
};

struct ScheduleRow {
    std::vector<Cell> cells;
    int level = 1;
    std::string kind;  // "TMK", "Master" or "Change"
};

struct Schedule {
    std::vector<std::string> titles;
    std::vector<ScheduleRow> rows;
};

Schedule schedule_rows(const Json& project, const Generation& gen, const Options& opts);

// One row of a pin stack table: its name and one value per chamber (nothing where no pin).
struct StackRow {
    std::string name;
    std::vector<std::optional<int>> values;
};

// Top row (highest master) first, bottom pins last.
std::vector<StackRow> stack_table(const Cylinder& cyl);

// Text for HTML: & < > " ' replaced by entities; null is "".
std::string _esc(std::string_view text);
inline std::string _esc(const std::string& text) { return _esc(std::string_view(text)); }
inline std::string _esc(const char* text) { return _esc(std::string_view(text)); }
std::string _esc(const Json& value);

// The project's name, or `fallback` when it is empty or missing.
std::string project_name(const Json& project, const char* fallback = "Key system");

using Built = profile::Design;

// The project's system description; fails when the project is not a map or has none.
const Json& system_of(const Json& project);

// The design of `project`'s system, with entry doors unless the options leave them out.
Built build(const Json& project, const Options& opts = Options());

}  // namespace tolvik::report
