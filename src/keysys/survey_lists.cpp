#include "keysys/survey_lists.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/csv_rows.h"
#include "core/values.h"
#include "keysys/audit.h"
#include "keysys/generate.h"
#include "keysys/survey_tree.h"

namespace tolvik::keysys {
namespace {

using core::Json;

constexpr size_t kNone = SIZE_MAX;

struct Problem {
    long long row = 0;
    size_t place = 0;  // the column's place in the header; missing columns after every heading
    std::string column;
    const char* message = "";
};

// The problems found, in the order they are shown: by row, then by place. Rows are checked in
// order, so once more than enough are held, those past the first kMaxListProblems can go.
class Problems {
public:
    void add(long long row, size_t place, std::string column, const char* message) {
        held_.push_back({row, place, std::move(column), message});
        if (held_.size() >= 4 * kMaxListProblems) keep_first();
    }
    bool any() const { return !held_.empty(); }
    Json json() {
        keep_first();
        Json out = Json::array();
        for (const Problem& p : held_) {
            Json item = Json::object();
            item["row"] = p.row;
            item["column"] = p.column;
            item["message"] = p.message;
            out.push_back(std::move(item));
        }
        return out;
    }

private:
    void keep_first() {
        std::stable_sort(held_.begin(), held_.end(), [](const Problem& a, const Problem& b) {
            return a.row != b.row ? a.row < b.row : a.place < b.place;
        });
        if (held_.size() > kMaxListProblems) held_.resize(kMaxListProblems);
    }

    std::vector<Problem> held_;
};

// One row of the list read as a key.
struct ListKey {
    long long row = 0;
    std::string tag, under, notes;
    std::string bitting, kind;  // as written
    std::vector<int> cuts;
    bool master = false;
    std::vector<std::string> doors;  // lock labels
};

// The bitting list's columns, by name in any case; tag, bitting and under must be there.
enum Field : size_t { kTag, kBitting, kUnder, kKind, kDoor, kNotes, kFields };
const char* const FIELD_NAMES[kFields] = {"tag", "bitting", "under", "kind", "door", "notes"};
constexpr size_t kRequired = 3;

// The machine list's columns that are read.
constexpr size_t kStampAt = 0, kMachineBittingAt = 3, kMachineNotesAt = 8;

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// What the machine list puts before a text that a spreadsheet would take for a formula.
std::string unguarded(const std::string& text) {
    if (text.size() >= 2 && text[0] == '\'' && std::string_view("=+-@\t\r").find(text[1]) != std::string_view::npos)
        return text.substr(1);
    return text;
}

class ListReader {
public:
    ListReader(const core::CsvRows& csv, int pins) : csv_(csv), pins_(pins) {
        if (!csv.rows.empty() && csv.rows[0].number == 1) {
            header_ = csv.rows[0].cells;
            first_data_ = 1;
        }
    }

    Json read(const Json& keyway) {
        Json out = Json::object();
        bool inferred = false;
        Json ignored = Json::array();
        if (csv_.unclosed_row == 1) {
            problems_.add(1, csv_.unclosed_cell, "", "unclosed quote");
        } else if (is_machine_list()) {
            inferred = true;
            for (size_t at = 0; at < header_.size(); ++at)
                if (at != kStampAt && at != kMachineBittingAt && at != kMachineNotesAt) ignored.push_back(header_[at]);
            read_machine_rows();
        } else {
            read_header(ignored);
            if (!problems_.any()) read_bitting_rows();
        }
        const bool sound = !problems_.any();
        out["survey"] = sound ? survey(keyway) : Json(nullptr);
        out["problems"] = problems_.json();
        out["ignored"] = std::move(ignored);
        out["inferred"] = inferred;
        return out;
    }

private:
    bool is_machine_list() const {
        return std::equal(header_.begin(), header_.end(), std::begin(MACHINE_LIST_HEADINGS),
                          std::end(MACHINE_LIST_HEADINGS));
    }

    std::string heading(size_t place) const { return place < header_.size() ? header_[place] : std::string(); }

    static const std::string& cell(const core::CsvRow& row, size_t place) {
        static const std::string none;
        return place < row.cells.size() ? row.cells[place] : none;
    }

    void read_header(Json& ignored) {
        for (size_t at = 0; at < header_.size(); ++at) {
            const std::string& written = header_[at];
            const auto field = std::find(std::begin(FIELD_NAMES), std::end(FIELD_NAMES), lower(written));
            if (field == std::end(FIELD_NAMES)) {
                if (!written.empty()) ignored.push_back(written);
                continue;
            }
            size_t& column = columns_[static_cast<size_t>(field - std::begin(FIELD_NAMES))];
            if (column == kNone)
                column = at;
            else
                problems_.add(1, at, written, "repeated column");
        }
        for (size_t f = 0; f < kRequired; ++f)
            if (columns_[f] == kNone) problems_.add(1, header_.size() + f, FIELD_NAMES[f], "missing column");
    }

    // The data rows as keys, each tag's first key noted, so that every row can be checked against
    // all tags of the list in one pass in row order. A row with an unclosed quote is no key.
    template <class Fill>
    void collect(Fill fill) {
        by_tag_.reserve(csv_.rows.size());
        keys_.reserve(csv_.rows.size());
        for (size_t r = first_data_; r < csv_.rows.size(); ++r) {
            const core::CsvRow& row = csv_.rows[r];
            if (row.number == csv_.unclosed_row) continue;
            ListKey key;
            key.row = row.number;
            fill(row, key);
            if (!key.tag.empty()) by_tag_.emplace(key.tag, keys_.size());
            keys_.push_back(std::move(key));
        }
    }

    void check_tag_and_bitting(size_t k, size_t tag_at, size_t bitting_at) {
        ListKey& key = keys_[k];
        const std::string& bitting = key.bitting;
        if (key.tag.empty())
            problems_.add(key.row, tag_at, heading(tag_at), "empty tag");
        else if (by_tag_.at(key.tag) != k)
            problems_.add(key.row, tag_at, heading(tag_at), "repeated tag");
        if (reads_as_bitting(bitting, pins_))
            key.cuts = read_bitting(bitting, pins_);
        else
            problems_.add(key.row, bitting_at, heading(bitting_at), "unreadable bitting");
    }

    void note_unclosed_row() {
        if (csv_.unclosed_row == 0) return;
        const size_t at = csv_.unclosed_cell;
        problems_.add(csv_.unclosed_row, at, heading(at), "unclosed quote");
    }

    // Rows without keys, or (the bitting list) with no top key, are one problem of row 1.
    bool check_rows_present() {
        if (csv_.rows.size() > first_data_) return true;
        problems_.add(1, 0, "", "no keys");
        return false;
    }

    void read_bitting_rows() {
        collect([&](const core::CsvRow& row, ListKey& key) {
            key.tag = cell(row, columns_[kTag]);
            key.under = cell(row, columns_[kUnder]);
            key.bitting = cell(row, columns_[kBitting]);
            if (columns_[kKind] != kNone) key.kind = lower(cell(row, columns_[kKind]));
            if (columns_[kNotes] != kNone) key.notes = cell(row, columns_[kNotes]);
            if (columns_[kDoor] != kNone) key.doors = labels(cell(row, columns_[kDoor]));
        });
        if (!check_rows_present()) return;
        const size_t under_at = columns_[kUnder];
        size_t top = kNone;
        parent_.assign(keys_.size(), kNone);
        for (size_t k = 0; k < keys_.size(); ++k) {
            ListKey& key = keys_[k];
            check_tag_and_bitting(k, columns_[kTag], columns_[kBitting]);
            if (key.under.empty()) {
                if (top == kNone)
                    top = k;
                else
                    problems_.add(key.row, under_at, heading(under_at), "second top key");
            } else if (auto found = by_tag_.find(key.under); found != by_tag_.end()) {
                parent_[k] = found->second;
            } else {
                problems_.add(key.row, under_at, heading(under_at), "no key has this tag");
            }
            if (key.kind == "master")
                key.master = true;
            else if (!key.kind.empty() && key.kind != "change")
                problems_.add(key.row, columns_[kKind], heading(columns_[kKind]), "unknown kind");
        }
        note_unclosed_row();
        if (top == kNone && csv_.unclosed_row == 0) problems_.add(1, under_at, heading(under_at), "no top key");
        if (!problems_.any()) check_loops(top);
    }

    // With one top key and every `under` naming a key, a key that the top key does not reach
    // through the keys under it hangs in a loop (or under one).
    void check_loops(size_t top) {
        std::vector<std::vector<size_t>> children(keys_.size());
        for (size_t k = 0; k < keys_.size(); ++k)
            if (parent_[k] != kNone) children[parent_[k]].push_back(k);
        std::vector<bool> reached(keys_.size(), false);
        std::vector<size_t> next{top};
        reached[top] = true;
        while (!next.empty()) {
            const size_t k = next.back();
            next.pop_back();
            for (size_t child : children[k]) {
                reached[child] = true;
                next.push_back(child);
            }
        }
        const size_t under_at = columns_[kUnder];
        for (size_t k = 0; k < keys_.size(); ++k)
            if (!reached[k]) problems_.add(keys_[k].row, under_at, heading(under_at), "loop: never reaches the top key");
    }

    static std::vector<std::string> labels(const std::string& door) {
        std::vector<std::string> out;
        size_t from = 0;
        while (from <= door.size()) {
            const size_t semi = std::min(door.find(';', from), door.size());
            const std::string_view label = core::trim(std::string_view(door).substr(from, semi - from));
            if (!label.empty()) out.emplace_back(label);
            from = semi + 1;
        }
        return out;
    }

    void read_machine_rows() {
        collect([&](const core::CsvRow& row, ListKey& key) {
            key.tag = unguarded(cell(row, kStampAt));
            key.notes = unguarded(cell(row, kMachineNotesAt));
            key.bitting = unguarded(cell(row, kMachineBittingAt));
        });
        if (!check_rows_present()) return;
        for (size_t k = 0; k < keys_.size(); ++k) check_tag_and_bitting(k, kStampAt, kMachineBittingAt);
        note_unclosed_row();
        if (problems_.any()) return;
        std::vector<std::vector<int>> cuts;
        cuts.reserve(keys_.size());
        for (const ListKey& key : keys_) cuts.push_back(key.cuts);
        parent_ = infer_parents(cuts);
        parent_[0] = kNone;
        // The list names no doors, so every change key gets a lock of its own (see locks()).
        for (size_t k = 1; k < keys_.size(); ++k) keys_[k].under = keys_[parent_[k]].tag;
    }

    Json survey(const Json& keyway) const {
        Json out = Json::object();
        const Json* id = core::member(keyway, "keyway");
        out["keyway"] = id ? *id : Json(DEFAULT_KEYWAY_ID);
        for (const char* name : {"keyway_name", "pins", "dmin", "dmax", "macs"})
            if (const Json* value = core::member(keyway, name)) out[name] = *value;
        Json keys = Json::array();
        for (const ListKey& key : keys_) {
            Json item = Json::object();
            item["tag"] = key.tag;
            item["bitting"] = _bitting(key.cuts);
            item["under"] = key.under;
            if (key.master) item["master"] = true;
            if (!key.notes.empty()) item["notes"] = key.notes;
            keys.push_back(std::move(item));
        }
        out["keys"] = std::move(keys);
        out["locks"] = locks();
        return out;
    }

    // Each label is one lock, in the order the labels are first named. Its keys: every key naming
    // it, each followed by the keys above it, none twice. A change key that names no label opens
    // a lock of its own, labelled with its tag.
    Json locks() const {
        std::vector<bool> above_others(keys_.size(), false);
        for (size_t k = 0; k < keys_.size(); ++k)
            if (parent_[k] != kNone) above_others[parent_[k]] = true;
        // The keys naming each lock, in row order; locks in the order of first naming.
        std::unordered_map<std::string_view, size_t> index;
        index.reserve(keys_.size());
        std::vector<std::pair<std::string_view, std::vector<size_t>>> naming;
        auto name = [&](std::string_view label, size_t k) {
            auto [it, fresh] = index.emplace(label, naming.size());
            if (fresh) naming.push_back({label, {}});
            naming[it->second].second.push_back(k);
        };
        for (size_t k = 0; k < keys_.size(); ++k) {
            const ListKey& key = keys_[k];
            const bool change = parent_[k] != kNone && !above_others[k] && !key.master;
            if (key.doors.empty() && change) name(key.tag, k);
            for (const std::string& label : key.doors) name(label, k);
        }
        // A lock's keys hold every key above each of them, so a walk up from a naming key stops at
        // the first key the lock holds already (marked with the lock's number).
        std::vector<size_t> held_by(keys_.size(), kNone);
        Json out = Json::array();
        for (size_t lock = 0; lock < naming.size(); ++lock) {
            Json tags = Json::array();
            for (size_t k : naming[lock].second)
                for (size_t at = k; at != kNone && held_by[at] != lock; at = parent_[at]) {
                    held_by[at] = lock;
                    tags.push_back(keys_[at].tag);
                }
            Json item = Json::object();
            item["label"] = std::string(naming[lock].first);
            item["keys"] = std::move(tags);
            out.push_back(std::move(item));
        }
        return out;
    }

    const core::CsvRows& csv_;
    const int pins_;
    std::vector<std::string> header_;
    size_t first_data_ = 0;
    size_t columns_[kFields] = {kNone, kNone, kNone, kNone, kNone, kNone};
    Problems problems_;
    std::vector<ListKey> keys_;
    std::vector<size_t> parent_;  // kNone for the top key
    std::unordered_map<std::string, size_t> by_tag_;
};

}  // namespace

Json read_survey_list(std::string_view bytes, const Json& keyway, const Keyway& spec) {
    const core::CsvRows csv = core::read_csv(core::utf8_text(bytes, "the list"), kMaxListRows);
    return ListReader(csv, spec.pins).read(keyway);
}

}  // namespace tolvik::keysys
