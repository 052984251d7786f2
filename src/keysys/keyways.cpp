#include "keysys/keyways.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>

#include "core/error.h"
#include "core/files.h"
#include "core/json_members.h"
#include "core/values.h"
#include "keysys/limits.h"

namespace tolvik::keysys {

using core::fail;

namespace {

struct BuiltIn {
    const char* id;
    int pins, dmin, dmax, macs;
    double root0, inc, first, space;
    bool verified, sfic;
    const char* name;
    const char* label;
    const char* blank;
    const char* note;
};

// The labels' dot is U+00B7, written here as its UTF-8 bytes.
#define DOT "\xc2\xb7"
const BuiltIn kBuiltIn[] = {
    {"SC1", 5, 0, 9, 7, 0.335, 0.015, 0.231, 0.156, true, false, "Schlage SC1", "Schlage SC1 " DOT " 5 pin",
     "SC1 / 1145",
     "Schlage classic: 0.015 in per depth, depth 0 = 0.335 in blade remaining. Cuts at 0.231 in from the "
     "shoulder, then every 0.156 in."},
    {"SC4", 6, 0, 9, 7, 0.335, 0.015, 0.231, 0.156, true, false, "Schlage SC4", "Schlage SC4 " DOT " 6 pin",
     "SC4 / 1145A", "Same depths and spacing as SC1, six cuts."},
    {"KW1", 5, 1, 7, 4, 0.329, 0.023, 0.247, 0.15, true, false, "Kwikset KW1", "Kwikset KW1 " DOT " 5 pin",
     "KW1 / 1176",
     "Kwikset: 0.023 in per depth, depth 1 = 0.329 in blade remaining. Cuts at 0.247 in from the shoulder, "
     "then every 0.150 in."},
    {"KW11", 6, 1, 7, 4, 0.329, 0.023, 0.247, 0.15, true, false, "Kwikset 6-pin", "Kwikset KW11 " DOT " 6 pin",
     "KW11 / 1176A", "Kwikset depths and spacing, six cuts."},
    {"WR5", 5, 1, 5, 3, 0.335, 0.031, 0.238, 0.155, false, false, "Weiser WR5", "Weiser WR5 " DOT " 5 pin",
     "WR5 / 1054WB", "Weiser: five deep steps, 0.031 in apart. Confirm against your chart."},
    {"Y1", 5, 0, 9, 7, 0.329, 0.019, 0.2, 0.156, false, false, "Yale Y1", "Yale Y1 " DOT " 5 pin", "Y1 / 997",
     "Yale 5-pin. Starter numbers - confirm against your chart."},
    {"Y2", 6, 0, 9, 7, 0.329, 0.019, 0.2, 0.156, false, false, "Yale 6-pin", "Yale Y2 " DOT " 6 pin", "Y2 / 999",
     "Yale 6-pin. Starter numbers - confirm against your chart."},
    {"SAR", 6, 0, 9, 7, 0.328, 0.02, 0.216, 0.156, false, false, "Sargent", "Sargent " DOT " 6 pin", "S22 / 1010",
     "Sargent 6-pin, ten depths 0.020 in apart. Confirm against your chart."},
    {"CR", 6, 0, 9, 7, 0.343, 0.0155, 0.25, 0.156, false, false, "Corbin Russwin", "Corbin Russwin " DOT " 6 pin",
     "CO88 / 981", "Corbin Russwin 6-pin. Starter numbers - confirm against your chart."},
    {"AR1", 5, 0, 9, 7, 0.335, 0.019, 0.25, 0.156, false, false, "Arrow", "Arrow " DOT " 5 pin", "AR1 / 1179",
     "Arrow 5-pin. Starter numbers - confirm against your chart."},
    {"FAL", 6, 0, 9, 7, 0.335, 0.015, 0.231, 0.156, false, false, "Falcon", "Falcon " DOT " 6 pin", "FA / 1054",
     "Falcon, Schlage-style depths and spacing. Confirm against your chart."},
    {"BEST", 7, 0, 9, 7, 0.316, 0.0125, 0.15, 0.15, false, true, "Best A2 (SFIC)", "Best A2 " DOT " 7 pin SFIC",
     "A1114 / 1A1", "Best small format interchangeable core, A2 depths 0.0125 in apart."},
    {"A1114A", 7, 0, 9, 7, 0.316, 0.0125, 0.15, 0.15, false, true, "Best A keyway (A1114A)",
     "Best A1114A " DOT " 7 pin SFIC", "A1114A / 1A1A1",
     "Best A keyway, seven chamber core. Depth and space copied from the A2 figures - check them against "
     "your own chart before cutting."},
    {"BE2", 6, 0, 9, 7, 0.316, 0.0125, 0.15, 0.15, false, true, "Best BE2 (6 pin)", "Best BE2 " DOT " 6 pin SFIC",
     "BE2",
     "Best six chamber core. Depth and space copied from the A2 figures - check them against your own chart "
     "before cutting."},
    {"M1", 4, 1, 8, 5, 0.32, 0.019, 0.235, 0.15, false, false, "Master padlock M1", "Master M1 " DOT " 4 pin",
     "M1 / 1092", "Master padlock, 4 pin. Starter numbers - confirm against your chart."},
    {"AM3", 5, 0, 9, 7, 0.335, 0.015, 0.231, 0.156, false, false, "American padlock",
     "American A1145 " DOT " 5 pin", "AM3 / 1045", "American padlocks, Schlage-style depths. Confirm against your chart."},
    {"NA14", 5, 1, 6, 4, 0.312, 0.021, 0.203, 0.14, false, false, "National cabinet", "National D4291 " DOT " 5 pin",
     "NA14 / 1069", "National / ESP cabinet and drawer locks. Confirm against your chart."},
};
#undef DOT

const char* const kComment =
    "Depth and space data, one entry per keyway. root0 is the blade remaining under a cut of depth dmin; "
    "inc is how much each deeper step removes. first/space are the cut positions from the shoulder. Set "
    "verified true once you have checked an entry against your own depth chart.";

Json make_default_table() {
    Json table = Json::object();
    for (const BuiltIn& k : kBuiltIn) {
        Json r = Json::object();
        r["name"] = k.name;
        r["label"] = k.label;
        r["blank"] = k.blank;
        r["pins"] = k.pins;
        r["dmin"] = k.dmin;
        r["dmax"] = k.dmax;
        r["macs"] = k.macs;
        r["root0"] = k.root0;
        r["inc"] = k.inc;
        r["first"] = k.first;
        r["space"] = k.space;
        r["verified"] = k.verified;
        r["note"] = k.note;
        r["sfic"] = k.sfic;
        table[k.id] = std::move(r);
    }
    return table;
}

// The whole-number members of a keyway record, in the order cleaning converts them.
const char* const kIntFields[] = {"pins", "dmin", "dmax", "macs"};
const char* const kNumFields[] = {"root0", "inc", "first", "space"};

// What a message calls an entry's member: "keyway K1 pins".
std::string member_words(const std::string& kid, const char* name) { return "keyway " + kid + " " + name; }

// A member's value as a number. The words for a message are made only when one is needed: a
// large table has hundreds of thousands of members to read.
double number_of(const std::string& kid, const char* name, const Json& value) {
    if (value.is_number()) return value.get<double>();
    return core::to_float(value, member_words(kid, name));
}

// Reads an entry's whole-number member: a float truncated toward zero, which must fit an int.
long long clean_whole(const std::string& kid, const char* name, const Json& value) {
    double d = number_of(kid, name, value);
    if (std::isnan(d) || std::isinf(d))
        fail(core::kValueError, member_words(kid, name) + " must be a whole number, not " + core::describe(value));
    d = std::trunc(d);
    if (std::strcmp(name, "pins") == 0) {
        // Clamped to 1..12 in any case, so any size is acceptable here.
        return d < 1 ? 1 : d > 12 ? 12 : static_cast<long long>(d);
    }
    if (d < INT_MIN + 1.0 || d > INT_MAX - 1.0)
        fail(core::kValueError, member_words(kid, name) + " is out of range: " + core::describe(value));
    return static_cast<long long>(d);
}

// A raw member that counts as not given: the built-in value stays.
bool left_out(const Json& value) {
    return value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty());
}

// True when `raw` is laid over `base` by filling in its left-out values: it starts with the
// built-in members in their order, and every other member of it is given and not a built-in one.
// Most entries are written so (save_keyways writes them so): the record is then the raw one, and
// loading a large table builds no second record per entry.
bool fills_in(const Json::object_t& base, const Json::object_t& raw) {
    if (raw.size() < base.size()) return false;
    for (size_t i = 0; i < base.size(); ++i)
        if (raw.begin()[i].first != base.begin()[i].first) return false;
    for (size_t i = base.size(); i < raw.size(); ++i)
        if (left_out(raw.begin()[i].second) || base.count(raw.begin()[i].first)) return false;
    return true;
}

// The built-in record with the raw entry's members laid over it: the built-in members in their
// order, each taking the raw value when one is given, then the raw entry's other members in its
// order. The raw values are taken, not copied.
Json laid_over(const Json& base, Json& raw) {
    const Json::object_t& defaults = base.get_ref<const Json::object_t&>();
    Json::object_t& given = raw.get_ref<Json::object_t&>();
    if (fills_in(defaults, given)) {
        for (size_t i = 0; i < defaults.size(); ++i)
            if (left_out(given.begin()[i].second)) given.begin()[i].second = defaults.begin()[i].second;
        return std::move(raw);
    }
    Json out = Json::object();
    Json::object_t& members = out.get_ref<Json::object_t&>();
    members.reserve(base.size() + raw.size());
    for (auto it = base.begin(); it != base.end(); ++it) {
        auto found = raw.find(it.key());
        if (found != raw.end() && !left_out(*found))
            members.emplace(it.key(), std::move(*found));
        else
            members.emplace(it.key(), Json(it.value()));
    }
    for (auto it = raw.begin(); it != raw.end(); ++it)
        if (!left_out(it.value()) && !base.contains(it.key())) members.emplace(it.key(), std::move(it.value()));
    return out;
}

// Where the built-in records have each member that cleaning reads or writes. A record laid over
// one has them at the same places: they are looked for there first, by name only when not found
// (a name search in each of 120,000 records, twenty times over, was a good part of loading a large
// table).
struct Places {
    size_t ints[4], nums[4], verified, sfic, name, label;
};

const Places& builtin_places() {
    static const Places places = [] {
        const Json::object_t& record = DEFAULT_KEYWAYS().at(DEFAULT_KEYWAY_ID).get_ref<const Json::object_t&>();
        auto at = [&](const char* name) {
            size_t i = 0;
            while (i < record.size() && record.begin()[i].first != name) ++i;
            return i;
        };
        Places p{};
        for (int i = 0; i < 4; ++i) {
            p.ints[i] = at(kIntFields[i]);
            p.nums[i] = at(kNumFields[i]);
        }
        p.verified = at("verified");
        p.sfic = at("sfic");
        p.name = at("name");
        p.label = at("label");
        return p;
    }();
    return places;
}

// The member `name` of a cleaned record, looked for at `at` first.
Json& field(Json::object_t& members, size_t at, const char* name) {
    if (at < members.size() && std::strcmp(members.begin()[at].first.c_str(), name) == 0)
        return members.begin()[at].second;
    return members[name];
}

// A text member set to its text, or to `fallback` when it counts as empty. A text already there
// stays as it is.
void set_text(Json& value, const std::string& fallback) {
    if (value.is_string() && !value.get_ref<const std::string&>().empty()) return;
    value = core::text_or(&value, fallback);
}

// The cleaning of one entry (see clean_keyway); `raw`'s values are taken.
Json clean_entry(const std::string& kid, Json&& raw) {
    if (!raw.is_object())
        fail(core::kTypeError, "keyway " + kid + " must be a map, not " + core::describe(raw));
    const Json& builtin = DEFAULT_KEYWAYS();
    auto base = builtin.find(kid);
    Json out = laid_over(base != builtin.end() ? *base : builtin.at(DEFAULT_KEYWAY_ID), raw);
    Json::object_t& members = out.get_ref<Json::object_t&>();
    const Places& places = builtin_places();
    long long ints[4];
    for (int i = 0; i < 4; ++i)
        ints[i] = clean_whole(kid, kIntFields[i], field(members, places.ints[i], kIntFields[i]));
    for (int i = 0; i < 4; ++i) {
        // "inf" and "nan" read as numbers, but no JSON file can hold them: the saved table would
        // not load again.
        const char* name = kNumFields[i];
        Json& value = field(members, places.nums[i], name);
        double d = number_of(kid, name, value);
        if (!std::isfinite(d))
            fail(core::kValueError, member_words(kid, name) + " must be a finite number, not " + core::describe(value));
        value = d;
    }
    long long& dmin = ints[1];
    long long& dmax = ints[2];
    long long& macs = ints[3];
    if (dmax <= dmin) dmax = dmin + 1;
    if (macs < 1) macs = 1;
    check_depth_range(dmin, dmax, "keyway " + kid);
    for (int i = 0; i < 4; ++i) field(members, places.ints[i], kIntFields[i]) = ints[i];
    Json& verified = field(members, places.verified, "verified");
    verified = !core::counts_as_empty(verified);
    Json& sfic = field(members, places.sfic, "sfic");
    sfic = !core::counts_as_empty(sfic);
    // The name falls back on the id, the label on the name.
    Json& name = field(members, places.name, "name");
    set_text(name, kid);
    set_text(field(members, places.label, "label"), name.get_ref<const std::string&>());
    return out;
}

// Cleans entries as they are read: the table's entries in their first places, a bad entry held as
// null (a cleaned entry is always a map), so that a name given twice takes its last entry, good or
// bad, as the reading of the whole text would have it.
class EntryCleaner : public core::MemberSink {
public:
    void start() override { entries_ = Json::object(); }

    bool member(std::string& kid, Json&& raw) override {
        Json cleaned;
        try {
            cleaned = clean_entry(kid, std::move(raw));
        } catch (const core::Error&) {
            // Left null: a bad entry.
        } catch (...) {
            // Not a fault of the entry: it leaves load_keyways once the reading has stopped.
            failure_ = std::current_exception();
            return false;
        }
        entries_.get_ref<Json::object_t&>()[std::move(kid)] = std::move(cleaned);
        return true;
    }

    bool empty() const { return entries_.empty(); }
    const std::exception_ptr& failure() const { return failure_; }

    // Moves the good entries into `table` and returns the names of the bad ones, in order.
    std::string take(Json& table) {
        std::string bad;
        Json::object_t& entries = entries_.get_ref<Json::object_t&>();
        if (std::none_of(entries.begin(), entries.end(), [](const auto& e) { return e.second.is_null(); })) {
            table = std::move(entries_);
            entries_ = Json::object();
            return bad;
        }
        Json::object_t& cleaned = table.get_ref<Json::object_t&>();
        cleaned.reserve(entries.size());
        for (auto& [kid, entry] : entries) {
            if (entry.is_null())
                bad += (bad.empty() ? "" : ", ") + kid;
            else
                cleaned.emplace(kid, std::move(entry));
        }
        return bad;
    }

private:
    Json entries_ = Json::object();
    std::exception_ptr failure_;
};

// Cleans every entry of a map read whole (none when `entries` is null), in place of any streamed.
void clean_all(EntryCleaner& cleaner, Json* entries) {
    cleaner.start();
    if (!entries) return;
    // The parsed entries are not needed afterwards: their values move into the table.
    for (auto it = entries->begin(); it != entries->end(); ++it) {
        std::string kid = it.key();
        if (!cleaner.member(kid, std::move(it.value()))) std::rethrow_exception(cleaner.failure());
    }
}

int record_int(const Json& record, const char* name, int fallback) {
    const Json* v = core::member(record, name);
    if (!v || !v->is_number()) return fallback;
    return v->get<int>();
}

double record_float(const Json& record, const char* name, double fallback) {
    const Json* v = core::member(record, name);
    if (!v || !v->is_number()) return fallback;
    return v->get<double>();
}

Keyway typed(Json record) {
    Keyway k;
    const Json* v = nullptr;
    if ((v = core::member(record, "name"))) k.name = core::text_of(*v);
    if ((v = core::member(record, "blank"))) k.blank = core::text_of(*v);
    k.pins = record_int(record, "pins", k.pins);
    k.dmin = record_int(record, "dmin", k.dmin);
    k.dmax = record_int(record, "dmax", k.dmax);
    k.macs = record_int(record, "macs", k.macs);
    k.root0 = record_float(record, "root0", k.root0);
    k.inc = record_float(record, "inc", k.inc);
    k.first = record_float(record, "first", k.first);
    k.space = record_float(record, "space", k.space);
    if ((v = core::member(record, "verified"))) k.verified = !core::counts_as_empty(v);
    if ((v = core::member(record, "sfic"))) k.sfic = !core::counts_as_empty(v);
    k.record = std::move(record);
    return k;
}

}  // namespace

const Json& DEFAULT_KEYWAYS() {
    static const Json table = make_default_table();
    return table;
}

Json clean_keyway(const std::string& kid, const Json& raw) {
    Json copy = raw;
    return clean_entry(kid, std::move(copy));
}

LoadResult load_keyways(const std::filesystem::path& path) {
    LoadResult result;
    auto fall_back = [&](std::optional<std::string> problem) {
        result.table = std::make_shared<const Json>(DEFAULT_KEYWAYS());
        result.problem = std::move(problem);
        return result;
    };
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !ec) return fall_back(std::nullopt);
    // The entries of a "keyways" map are cleaned while the text is read; those of a file without
    // one are cleaned once it has been read whole.
    EntryCleaner cleaner;
    std::optional<Json> parsed;
    std::string reason;
    try {
        // A link in place of the file is not followed: the table is the data folder's own file.
        const std::string text = core::read_regular_file(path);
        parsed = core::read_json_streaming(text, reason, "keyways", cleaner);
    } catch (const std::exception& e) {
        reason = core::reader_words(e.what());
    }
    if (cleaner.failure()) std::rethrow_exception(cleaner.failure());
    if (!parsed) return fall_back("keyways.json could not be read (" + reason + ") - built-in keyways in use.");
    Json& top = *parsed;
    if (top.is_object()) {
        auto wrapped = top.find("keyways");
        // A streamed "keyways" map is left empty in `top`: its members are the cleaner's. One
        // with no members is an empty map in `top` too, as read.
        const bool streamed = wrapped != top.end() && wrapped->is_object() && !cleaner.empty();
        Json* entries = &top;
        if (streamed)
            entries = nullptr;
        else if (wrapped != top.end() && !core::counts_as_empty(*wrapped))
            entries = wrapped->is_object() ? &*wrapped : nullptr;
        if (!streamed) clean_all(cleaner, entries);
    }
    auto table = std::make_shared<Json>(Json::object());
    const std::string bad = cleaner.take(*table);
    if (table->empty()) return fall_back("keyways.json held no usable keyways - built-in keyways in use.");
    result.table = std::move(table);
    if (!bad.empty()) result.problem = "skipped bad entries: " + bad;
    return result;
}

Json save_keyways(const std::filesystem::path& path, const Json& table) {
    if (!table.is_object())
        fail(core::kTypeError, "the keyway table must be a map of keyways, not " + core::describe(table));
    Json cleaned = Json::object();
    for (auto it = table.begin(); it != table.end(); ++it) cleaned[it.key()] = clean_keyway(it.key(), it.value());
    Json file = Json::object();
    file["_comment"] = kComment;
    file["keyways"] = cleaned;
    core::write_text_file_atomic(path, core::dump_file(file), core::FileAccess::Private);
    return cleaned;
}

Json custom_keyway_defaults() {
    Json r = Json::object();
    r["name"] = "Custom";
    r["label"] = "Custom keyway";
    r["root0"] = 0.335;
    r["inc"] = 0.015;
    r["first"] = 0.231;
    r["space"] = 0.156;
    r["note"] = "Custom keyway.";
    r["pins"] = 5;
    r["dmin"] = 0;
    r["dmax"] = 9;
    r["macs"] = 7;
    return r;
}

Keyway keyway_spec(const Json& table, const Json& system) {
    if (!system.is_object())
        fail(core::kTypeError, "the system description must be a map, not " + core::describe(system));
    const Json* id = core::member(system, "keyway");
    if (!id) {
        auto it = table.find(DEFAULT_KEYWAY_ID);
        if (it != table.end()) return typed(*it);
    } else if (id->is_string()) {
        auto it = table.find(id->get_ref<const std::string&>());
        if (it != table.end()) return typed(*it);
    }
    Json r = custom_keyway_defaults();
    if (const Json* name = core::member(system, "keyway_name"); !core::counts_as_empty(name))
        r["name"] = core::text_of(*name);
    for (const char* field : kIntFields) {
        const Json* v = core::member(system, field);
        if (v && !v->is_null()) r[field] = core::to_int(*v, std::string("the custom keyway's ") + field);
    }
    check_pins_range(r["pins"].get<long long>(), "the custom keyway");
    check_depth_range(r["dmin"].get<long long>(), r["dmax"].get<long long>(), "the custom keyway");
    return typed(std::move(r));
}

double root_of(const Keyway& spec, int depth) {
    return spec.root0 - spec.inc * (static_cast<double>(depth) - static_cast<double>(spec.dmin));
}

}  // namespace tolvik::keysys
