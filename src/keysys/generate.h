#pragma once
// Key generation: the whole key tree of a system description, with bittings, MACS verdicts and
// stamp codes, and the per-chamber setup check.
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_writer.h"
#include "keysys/keyways.h"
#include "keysys/system_spec.h"

namespace tolvik::keysys {

enum class Kind { TMK, Master, Change };
const char* kind_name(Kind kind);  // "TMK", "Master", "Change"

// One key. Parents and the change keys beneath are held as node indices, so a system of 100,000
// keys does not hold millions of small strings; the record form (ids, codes) is made on output.
struct KeyNode {
    std::string id;
    int level = 1;
    std::vector<int> cuts;
    std::string bitting;
    std::string macs;          // "ok" or "MACS %d-%d"
    int parent = -1;           // index into nodes; -1 for the TMK
    std::vector<int> path;
    std::string code;
    Kind kind = Kind::TMK;
    // The change keys beneath this key are the nodes [opens_begin, opens_end): within a level the
    // keys are grouped by parent in parent order, so they are always a contiguous run.
    size_t opens_begin = 0, opens_end = 0;
};

struct SetupRow {
    int chamber = 0;  // 1-based
    bool ok = false;
    std::string msg;
};

struct Generation {
    Keyway spec;
    int levels = 1;
    std::vector<KeyNode> nodes;
    std::vector<long long> counts;  // counts[L - 1]: keys at level L, for L = 1 .. levels
    std::vector<std::string> warnings;
    std::vector<SetupRow> setup;
    std::string tmk_bitting;
    SystemSpec system;  // the description it was made from

    const std::string& parent_id(const KeyNode& node) const;    // "" for the TMK
    const std::string& parent_code(const KeyNode& node) const;  // "" for the TMK
    std::vector<std::string> opens(const KeyNode& node) const;  // codes (or ids) of change keys beneath
};

// The depths a chamber may take at a progressed level, ascending.
std::vector<int> legal_options(int tmk_cut, int dmin, int dmax, int step = STEP);

// The verdict on each chamber's settings, one row per chamber the keyway has.
std::vector<SetupRow> check_setup(const SystemSpec& spec);
std::vector<SetupRow> check_setup(const Json& keyways, const Json& system);  // read as read_system reads it

// The generation result. Fails when a chamber whose keys are made has a blank option, and with
// kLimitError on a system larger than the program allows (see limits.h).
Generation generate(const SystemSpec& spec);
// The same for a description as sent, its keyway looked up in `keyways`; fails with a clear
// message on a malformed one.
Generation generate(const Json& keyways, const Json& system);

// Internal steps, named for tests.
std::string _bitting(const std::vector<int>& cuts);
std::string _macs_flag(const std::vector<int>& cuts, int macs);

// Record forms. to_json gives the generation result's 7 members in order; write_members writes
// the same members into an object the caller has opened (for the design result, which adds more).
Json to_json(const KeyNode& node, const Generation& gen);
Json to_json(const SetupRow& row);
Json to_json(const Generation& gen);
void write_members(core::JsonWriter& out, const Generation& gen);
// The same members without "nodes": what a design's summary tells of its generation.
void write_summary_members(core::JsonWriter& out, const Generation& gen);
// The legal depths per chamber, from the TMK's cuts: a list of lists.
void write_legal_options(core::JsonWriter& out, const Generation& gen);

// Writes a key's record and leaves the object open for the caller to add members and close. With
// `most_opens` set, "opens" lists at most that many change keys and "opens_count" says how many
// there are (a window of rows, where the top master of a large system would open thousands).
inline constexpr size_t kAllOpens = static_cast<size_t>(-1);
void begin_key_record(core::JsonWriter& out, const KeyNode& node, const Generation& gen, size_t most_opens = kAllOpens);

}  // namespace tolvik::keysys
