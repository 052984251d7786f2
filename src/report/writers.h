#pragma once
// The print-out writers. Each builds its whole document in memory and then replaces the file at
// `path`, so a failure while building leaves an earlier file there untouched. Each returns `path`.
#include <map>
#include <string>
#include <vector>

#include "core/json.h"
#include "keysys/generate.h"
#include "keysys/pinning.h"
#include "report/blocks.h"
#include "report/options.h"

namespace tolvik::report {

// The key record (schedule, pinning, kit, entry doors, blade profiles, chart) as a print sheet.
std::string write_html(const std::string& path, const Json& project, const Generation& gen,
                       const std::vector<Cylinder>& cylinders, const std::vector<Cylinder>& doors,
                       const Options& opts);

// The letterhead of a print sheet: the business name over its contact line; "" without a name.
std::string _letterhead_html(const Pair& business);

// The HTML block of one cylinder; `fp` is the system's fingerprint printed at its foot.
std::string _cyl_html(const Cylinder& cyl, int pins, bool hide, const std::string& fp);

// The style sheet of the key record print sheet, before the palette is filled in.
extern const char* const _SHEET_CSS;

// The key record as an xlsx workbook.
std::string write_xlsx(const std::string& path, const Json& project, const Generation& gen,
                       const std::vector<Cylinder>& cylinders, const std::vector<Cylinder>& doors,
                       const Options& opts);

// One line of a key cutting order.
struct OrderLine {
    long long qty = 0;
    std::string keyway;  // "name (blank)"
    std::string blank;
    std::string bitting;
    std::string stamp;
    std::string what;
    std::string note;
    std::string macs;
    std::string id;
};

// One of the system's keys on an order: its number in the key list, how many, and its label's note.
struct OrderedKey {
    int node = 0;
    long long qty = 0;
    std::string note;
};

// The system's keys an order takes, in the key list's order: each in its label's quantity, else its
// level's default, else once; a quantity of 0 leaves the key off.
std::vector<OrderedKey> ordered_keys(const Json& project, const Generation& gen);
// The order line of one of the system's keys.
OrderLine key_line(const Generation& gen, const OrderedKey& key);
// The order lines of the existing keys (of other systems), their keyways looked up in `keyways`.
std::vector<OrderLine> existing_lines(const Json& project, const Json& keyways);

// The order's lines: the system's keys, then the existing keys, whose keyways are looked up in
// `keyways`.
std::vector<OrderLine> order_lines(const Json& project, const Generation& gen, const Json& keyways);
// The project's default quantity of each level (`qty_defaults`: level number as decimal text ->
// quantity), for keys whose label gives none; a level without one orders such keys once.
std::map<int, long long> order_level_defaults(const Json& project);
std::vector<Pair> order_header(const Json& project, const Options& opts = Options());
Json to_json(const OrderLine& line);

extern const char* const _ORDER_CSS;

std::string write_order_xlsx(const std::string& path, const Json& project, const Generation& gen,
                             const Options& opts);
std::string write_order_html(const std::string& path, const Json& project, const Generation& gen,
                             const Options& opts);

// The order as CSV for key-cutting machine software.
std::string write_machine_csv(const std::string& path, const Json& project, const Generation& gen,
                              const Options& opts);

}  // namespace tolvik::report
