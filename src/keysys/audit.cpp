#include "keysys/audit.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <functional>

#include "core/error.h"
#include "core/json.h"

namespace tolvik::keysys {

using core::fail;

namespace {

// The locks of a generation, rooms then doors, and the keys each was pinned for: a room its
// change key and every key above it, a door the TMK, its group master and every key beneath.
class LockPlan {
public:
    LockPlan(const Generation& gen, const std::vector<Cylinder>& rooms, const std::vector<Cylinder>& doors)
        : gen_(gen), rooms_(rooms), doors_(doors) {
        for (size_t i = 0; i < gen.nodes.size(); ++i)
            if (gen.nodes[i].level == gen.levels) room_key_.push_back(static_cast<int>(i));
        if (room_key_.size() != rooms.size())
            fail(core::kValueError, "the system has " + std::to_string(room_key_.size()) + " change keys but " +
                                        std::to_string(rooms.size()) + " room cylinders were given");
        if (doors.empty()) return;
        group_.assign(gen.nodes.size(), -1);
        for (size_t i = 0; i < gen.nodes.size(); ++i) {
            const KeyNode& n = gen.nodes[i];
            if (n.level == 2) {
                group_[i] = static_cast<int>(i);
                door_master_.push_back(static_cast<int>(i));
            } else if (n.level > 2 && n.parent >= 0) {
                group_[i] = group_[static_cast<size_t>(n.parent)];
            }
        }
        if (door_master_.size() != doors.size())
            fail(core::kValueError, "the system has " + std::to_string(door_master_.size()) + " group masters but " +
                                        std::to_string(doors.size()) + " entry doors were given");
    }

    size_t size() const { return rooms_.size() + doors_.size(); }
    const Cylinder& cylinder(size_t lock) const {
        return lock < rooms_.size() ? rooms_[lock] : doors_[lock - rooms_.size()];
    }

    bool designed(size_t lock, int node) const {
        if (lock < rooms_.size()) {
            for (int k = room_key_[lock]; k >= 0; k = gen_.nodes[static_cast<size_t>(k)].parent)
                if (k == node) return true;
            return false;
        }
        return node == 0 || group_[static_cast<size_t>(node)] == door_master_[lock - rooms_.size()];
    }

private:
    const Generation& gen_;
    const std::vector<Cylinder>& rooms_;
    const std::vector<Cylinder>& doors_;
    std::vector<int> room_key_, door_master_;
    std::vector<int> group_;  // per node: its level-2 ancestor (itself at level 2); -1 above
};

// Any locks, each meant for the keys listed with it (sorted node indices).
class MeantPlan {
public:
    MeantPlan(const std::vector<Cylinder>& locks, const std::vector<std::vector<int>>& meant)
        : locks_(locks), meant_(meant) {
        if (meant.size() != locks.size())
            fail(core::kValueError, std::to_string(locks.size()) + " locks were given with " +
                                        std::to_string(meant.size()) + " lists of the keys they are meant for");
    }

    size_t size() const { return locks_.size(); }
    const Cylinder& cylinder(size_t lock) const { return locks_[lock]; }
    bool designed(size_t lock, int node) const {
        return std::binary_search(meant_[lock].begin(), meant_[lock].end(), node);
    }

private:
    const std::vector<Cylinder>& locks_;
    const std::vector<std::vector<int>>& meant_;
};

// Bittings as whole numbers: per chamber the distinct cuts of the system's keys (every depth a
// cylinder is pinned for is one of them), and the bitting as a mixed-radix number of the places
// of its cuts, the first chamber most significant.
class Coder {
public:
    // `locks`, when given, may be pinned for depths no key has: those are counted in too.
    explicit Coder(const Generation& gen, const std::vector<Cylinder>* locks = nullptr)
        : pins_(gen.spec.pins > 0 ? static_cast<size_t>(gen.spec.pins) : 0) {
        depths_.resize(pins_);
        for (const KeyNode& n : gen.nodes)
            if (n.cuts.size() < pins_)
                fail(core::kValueError, "key " + n.id + " has " + std::to_string(n.cuts.size()) +
                                            " cuts, but the keyway has " + std::to_string(pins_) +
                                            " chambers; give the TMK a cut for every chamber");
        for (const KeyNode& n : gen.nodes)
            for (size_t ch = 0; ch < pins_; ++ch) {
                std::vector<int>& d = depths_[ch];
                auto at = std::lower_bound(d.begin(), d.end(), n.cuts[ch]);
                if (at == d.end() || *at != n.cuts[ch]) d.insert(at, n.cuts[ch]);
            }
        if (locks)
            for (const Cylinder& c : *locks)
                for (size_t ch = 0; ch < pins_ && ch < c.chambers.size(); ++ch)
                    for (int depth : c.chambers[ch].depths) {
                        std::vector<int>& d = depths_[ch];
                        auto at = std::lower_bound(d.begin(), d.end(), depth);
                        if (at == d.end() || *at != depth) d.insert(at, depth);
                    }
        weight_.assign(pins_, 1);
        unsigned long long w = 1;
        for (size_t ch = pins_; ch-- > 0;) {
            weight_[ch] = w;
            const unsigned long long radix = depths_[ch].size();
            if (radix > 0 && w > ULLONG_MAX / radix)
                fail(core::kLimitError, "the keys of this system differ in too many depths to audit");
            w *= radix;
            for (int d : depths_[ch]) digits_only_ = digits_only_ && d >= 0 && d <= 9;
        }
    }

    size_t pins() const { return pins_; }
    // True when every cut lies between 0 and 9: the order of codes is then that of bitting texts.
    bool digits_only() const { return digits_only_; }

    // The place of `depth` among chamber `ch`'s depths; -1 when no key has it there.
    long long place(size_t ch, int depth) const {
        const std::vector<int>& d = depths_[ch];
        auto at = std::lower_bound(d.begin(), d.end(), depth);
        return at == d.end() || *at != depth ? -1 : at - d.begin();
    }
    unsigned long long weight(size_t ch) const { return weight_[ch]; }
    size_t radix(size_t ch) const { return depths_[ch].size(); }

    // False when a cut is one no key has in its chamber.
    bool encode(const std::vector<int>& cuts, unsigned long long& code) const {
        code = 0;
        for (size_t ch = 0; ch < pins_; ++ch) {
            long long p = place(ch, cuts[ch]);
            if (p < 0) return false;
            code += static_cast<unsigned long long>(p) * weight_[ch];
        }
        return true;
    }

    std::vector<int> decode(unsigned long long code) const {
        std::vector<int> cuts(pins_);
        for (size_t ch = 0; ch < pins_; ++ch) {
            cuts[ch] = depths_[ch][code / weight_[ch]];
            code %= weight_[ch];
        }
        return cuts;
    }

private:
    size_t pins_;
    std::vector<std::vector<int>> depths_;
    std::vector<unsigned long long> weight_;
    bool digits_only_ = true;
};

// The keys of the system by code: an open-addressing table from code to the first of the keys
// with that code in `sorted` (ordered by code, then node order).
class KeyTable {
public:
    static constexpr size_t npos = SIZE_MAX;

    KeyTable(const Coder& coder, const Generation& gen) {
        sorted_.reserve(gen.nodes.size());
        codes_.resize(gen.nodes.size());
        for (size_t i = 0; i < gen.nodes.size(); ++i) {
            coder.encode(gen.nodes[i].cuts, codes_[i]);
            sorted_.emplace_back(codes_[i], static_cast<int>(i));
        }
        std::sort(sorted_.begin(), sorted_.end());
        size_t capacity = 16;
        shift_ = 60;
        while (capacity < 2 * sorted_.size() + 1) {
            capacity *= 2;
            --shift_;
        }
        slot_code_.assign(capacity, 0);
        slot_pos_.assign(capacity, UINT32_MAX);
        for (size_t p = 0; p < sorted_.size(); ++p) {
            if (p > 0 && sorted_[p].first == sorted_[p - 1].first) continue;
            size_t s = slot(sorted_[p].first);
            while (slot_pos_[s] != UINT32_MAX) s = (s + 1) & (capacity - 1);
            slot_code_[s] = sorted_[p].first;
            slot_pos_[s] = static_cast<uint32_t>(p);
        }
    }

    size_t find(unsigned long long code) const {
        const size_t mask = slot_pos_.size() - 1;
        for (size_t s = slot(code);; s = (s + 1) & mask) {
            if (slot_pos_[s] == UINT32_MAX) return npos;
            if (slot_code_[s] == code) return slot_pos_[s];
        }
    }

    const std::vector<std::pair<unsigned long long, int>>& sorted() const { return sorted_; }
    unsigned long long code_of(size_t node) const { return codes_[node]; }

private:
    size_t slot(unsigned long long code) const {
        return static_cast<size_t>((code * 0x9E3779B97F4A7C15ULL) >> shift_);
    }

    std::vector<std::pair<unsigned long long, int>> sorted_;
    std::vector<unsigned long long> codes_;  // per node
    std::vector<unsigned long long> slot_code_;
    std::vector<uint32_t> slot_pos_;
    int shift_ = 60;
};

// Calls `visit(code)` for every bitting that turns `cyl`, each once: an odometer over the
// chambers' depths, the last chamber turning fastest.
template <class Visit>
void each_bitting(const Cylinder& cyl, const Coder& coder, Visit&& visit) {
    const size_t pins = cyl.chambers.size();
    if (pins == 0) {
        visit(0ULL);
        return;
    }
    // adds[first[ch] + k]: what the k-th depth of chamber ch adds to the code.
    std::vector<unsigned long long> adds;
    std::vector<size_t> first(pins + 1, 0);
    for (size_t ch = 0; ch < pins; ++ch) {
        first[ch] = adds.size();
        for (int depth : cyl.chambers[ch].depths) {
            long long p = coder.place(ch, depth);
            if (p < 0) fail(core::kValueError, "cylinder \"" + cyl.label + "\" is pinned for a depth no key has");
            adds.push_back(static_cast<unsigned long long>(p) * coder.weight(ch));
        }
    }
    first[pins] = adds.size();
    std::vector<size_t> digit(pins, 0);
    unsigned long long code = 0;
    for (size_t ch = 0; ch + 1 < pins; ++ch) code += adds[first[ch]];
    const size_t last = pins - 1;
    while (true) {
        for (size_t k = first[last]; k < first[last + 1]; ++k) visit(code + adds[k]);
        size_t ch = last;
        while (true) {
            if (ch == 0) return;
            --ch;
            code -= adds[first[ch] + digit[ch]];
            if (++digit[ch] < first[ch + 1] - first[ch]) {
                code += adds[first[ch] + digit[ch]];
                break;
            }
            digit[ch] = 0;
            code += adds[first[ch]];
        }
    }
}

// Sorts codes in place by their low `bits` bits, 11 bits a pass.
void radix_sort(std::vector<unsigned long long>& codes, int bits) {
    std::vector<unsigned long long> spare(codes.size());
    std::vector<size_t> bucket(2048);
    for (int shift = 0; shift < bits; shift += 11) {
        std::fill(bucket.begin(), bucket.end(), 0);
        for (unsigned long long c : codes) ++bucket[(c >> shift) & 2047];
        size_t sum = 0;
        for (size_t& b : bucket) {
            size_t here = b;
            b = sum;
            sum += here;
        }
        for (unsigned long long c : codes) spare[bucket[(c >> shift) & 2047]++] = c;
        codes.swap(spare);
    }
}

int bit_width(unsigned long long value) {
    int bits = 0;
    while (value) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

bool no_deeper(const std::vector<int>& a, const std::vector<int>& b, size_t pins) {
    for (size_t ch = 0; ch < pins; ++ch)
        if (a[ch] > b[ch]) return false;
    return true;
}

// Bitting codes that are no key and turn two or more locks: how many, and the first few.
template <class Plan>
void incidental_masters(std::vector<unsigned long long>& codes, const Coder& coder, const Plan& plan, Audit& out) {
    unsigned long long largest = 0;
    for (unsigned long long c : codes) largest = std::max(largest, c);
    radix_sort(codes, bit_width(largest));
    struct Candidate {
        unsigned long long code;
        long long locks;
        std::string text;
    };
    std::vector<Candidate> found;
    for (size_t i = 0; i < codes.size();) {
        size_t j = i + 1;
        while (j < codes.size() && codes[j] == codes[i]) ++j;
        if (j - i >= 2) found.push_back({codes[i], static_cast<long long>(j - i), {}});
        i = j;
    }
    out.incidental_masters = static_cast<long long>(found.size());
    if (found.empty()) return;
    // Only those at least as common as the kTopIncidental-th can be listed.
    const size_t k = std::min(kTopIncidental, found.size());
    std::vector<long long> counts(found.size());
    for (size_t i = 0; i < found.size(); ++i) counts[i] = found[i].locks;
    std::nth_element(counts.begin(), counts.begin() + static_cast<long>(k - 1), counts.end(), std::greater<>());
    const long long threshold = counts[k - 1];
    std::erase_if(found, [&](const Candidate& c) { return c.locks < threshold; });
    if (!coder.digits_only())
        for (Candidate& c : found) c.text = _bitting(coder.decode(c.code));
    const bool by_code = coder.digits_only();
    std::partial_sort(found.begin(), found.begin() + static_cast<long>(k), found.end(),
                      [&](const Candidate& a, const Candidate& b) {
                          if (a.locks != b.locks) return a.locks > b.locks;
                          return by_code ? a.code < b.code : a.text < b.text;
                      });
    for (size_t i = 0; i < k; ++i) {
        IncidentalMaster m;
        m.cuts = coder.decode(found[i].code);
        m.bitting = _bitting(m.cuts);
        m.locks = found[i].locks;
        for (size_t lock = 0; lock < plan.size() && m.first_locks.size() < kIncidentalLabels; ++lock)
            if (turns(plan.cylinder(lock), m.cuts)) m.first_locks.push_back(lock);
        out.top.push_back(std::move(m));
    }
}

// Keys that can be filed into a key of a higher level. Every key equals its parent except in the
// chambers of its own level, so a key K can be filed into a key H of level l exactly when K is
// no deeper than its own ancestor A at level l and A is no deeper than H: what A dominates at its
// level is worked out once and shared by all keys beneath it.
void cut_down(const Generation& gen, const KeyTable& table, Audit& out) {
    const size_t pins = gen.spec.pins > 0 ? static_cast<size_t>(gen.spec.pins) : 0;
    const std::vector<KeyNode>& nodes = gen.nodes;
    // Each level's nodes are one run of the node list.
    std::vector<size_t> begin(static_cast<size_t>(gen.levels) + 2, nodes.size()), end(begin.size(), 0);
    for (size_t i = 0; i < nodes.size(); ++i) {
        size_t l = static_cast<size_t>(nodes[i].level);
        begin[l] = std::min(begin[l], i);
        end[l] = std::max(end[l], i + 1);
    }
    auto filed_into_ancestor = [&](size_t k, auto&& each) {
        for (int a = nodes[k].parent; a >= 0; a = nodes[static_cast<size_t>(a)].parent)
            if (no_deeper(nodes[k].cuts, nodes[static_cast<size_t>(a)].cuts, pins)) each(static_cast<size_t>(a));
    };
    std::vector<char> needed(nodes.size(), 0);
    unsigned long long work = 0;
    for (size_t k = 1; k < nodes.size(); ++k)
        filed_into_ancestor(k, [&](size_t a) {
            if (needed[a]) return;
            needed[a] = 1;
            const size_t l = static_cast<size_t>(nodes[a].level);
            work += end[l] - begin[l];
        });
    if (work > kMaxCutDownComparisons)
        fail(core::kLimitError, "checking which keys can be cut down would compare " + std::to_string(work) +
                                    " pairs of keys, but an audit compares at most " +
                                    std::to_string(kMaxCutDownComparisons));
    std::vector<std::vector<int>> above(nodes.size());  // per needed node: the keys of its level it is no deeper than
    for (size_t a = 0; a < nodes.size(); ++a) {
        if (!needed[a]) continue;
        const size_t l = static_cast<size_t>(nodes[a].level);
        for (size_t h = begin[l]; h < end[l]; ++h)
            if (no_deeper(nodes[a].cuts, nodes[h].cuts, pins)) above[a].push_back(static_cast<int>(h));
    }
    std::vector<size_t> chain;
    for (size_t k = 1; k < nodes.size(); ++k) {
        chain.clear();
        filed_into_ancestor(k, [&](size_t a) { chain.push_back(a); });
        if (chain.empty()) continue;
        CutDown c;
        c.key = static_cast<int>(k);
        const unsigned long long own = table.code_of(k);
        for (size_t i = chain.size(); i-- > 0;)  // the highest level first: node order
            for (int h : above[chain[i]])
                if (table.code_of(static_cast<size_t>(h)) != own) c.to.push_back(h);
        if (!c.to.empty()) out.cut_down.push_back(std::move(c));
    }
}

// The keys `by_level[0, candidates)` as bit sets, 64 a word: per chamber and depth place, those
// cut at least that deep there. The keys a key can be filed into are then the AND of one set per
// chamber. Empty when the sets would take more than kMaxDeeperSetBytes.
inline constexpr size_t kMaxDeeperSetBytes = size_t{64} << 20;

class DeeperSets {
public:
    DeeperSets(const Generation& gen, const Coder& coder, const std::vector<int>& by_level, size_t candidates)
        : words_((candidates + 63) / 64) {
        const size_t pins = coder.pins();
        size_t sets = 0;
        first_.assign(pins + 1, 0);
        for (size_t ch = 0; ch < pins; ++ch) {
            first_[ch] = sets;
            sets += coder.radix(ch);
        }
        first_[pins] = sets;
        if (words_ == 0 || sets * words_ * sizeof(std::uint64_t) > kMaxDeeperSetBytes) return;
        bits_.assign(sets * words_, 0);
        for (size_t p = 0; p < candidates; ++p) {
            const KeyNode& n = gen.nodes[static_cast<size_t>(by_level[p])];
            for (size_t ch = 0; ch < pins; ++ch) {
                const size_t place = static_cast<size_t>(coder.place(ch, n.cuts[ch]));
                for (size_t j = 0; j <= place; ++j) bits_[(first_[ch] + j) * words_ + p / 64] |= std::uint64_t{1} << (p % 64);
            }
        }
    }

    bool usable() const { return !bits_.empty(); }

    // Calls `each(p)` for every candidate p < `below` cut at least as deep as `cuts` in every chamber.
    template <class Each>
    void each_deeper(const Coder& coder, const std::vector<int>& cuts, size_t below, Each&& each) const {
        const size_t pins = coder.pins();
        const size_t words = (below + 63) / 64;
        for (size_t w = 0; w < words; ++w) {
            std::uint64_t m = w + 1 == words && below % 64 ? (std::uint64_t{1} << (below % 64)) - 1 : ~std::uint64_t{0};
            for (size_t ch = 0; ch < pins && m; ++ch)
                m &= bits_[(first_[ch] + static_cast<size_t>(coder.place(ch, cuts[ch]))) * words_ + w];
            for (; m; m &= m - 1) each(w * 64 + static_cast<size_t>(std::countr_zero(m)));
        }
    }

private:
    size_t words_;
    std::vector<size_t> first_;       // per chamber: its first set
    std::vector<std::uint64_t> bits_;
};

// Keys that can be filed into a key of a smaller level, in any tree: each key is compared with
// every key of a smaller level, so the work is bounded as for a generation.
void cut_down_any(const Generation& gen, const Coder& coder, const KeyTable& table, Audit& out) {
    const size_t pins = gen.spec.pins > 0 ? static_cast<size_t>(gen.spec.pins) : 0;
    const std::vector<KeyNode>& nodes = gen.nodes;
    std::vector<int> by_level(nodes.size());  // node indices by level, then node order
    for (size_t i = 0; i < nodes.size(); ++i) by_level[i] = static_cast<int>(i);
    std::stable_sort(by_level.begin(), by_level.end(),
                     [&](int a, int b) { return nodes[static_cast<size_t>(a)].level < nodes[static_cast<size_t>(b)].level; });
    // above[k]: how many of by_level have a smaller level than node k.
    std::vector<size_t> above(nodes.size(), 0);
    unsigned long long work = 0;
    size_t candidates = 0;
    for (size_t p = 0, first = 0; p < by_level.size(); ++p) {
        const int level = nodes[static_cast<size_t>(by_level[p])].level;
        if (p > 0 && nodes[static_cast<size_t>(by_level[p - 1])].level != level) first = p;
        above[static_cast<size_t>(by_level[p])] = first;
        work += first;
        candidates = std::max(candidates, first);
    }
    if (work > kMaxCutDownComparisons)
        fail(core::kLimitError, "checking which keys can be cut down would compare " + std::to_string(work) +
                                    " pairs of keys, but an audit compares at most " +
                                    std::to_string(kMaxCutDownComparisons));
    const DeeperSets sets(gen, coder, by_level, candidates);
    for (size_t k = 0; k < nodes.size(); ++k) {
        CutDown c;
        c.key = static_cast<int>(k);
        const unsigned long long own = table.code_of(k);
        const auto take = [&](size_t p) {
            const size_t h = static_cast<size_t>(by_level[p]);
            if (table.code_of(h) != own) c.to.push_back(static_cast<int>(h));
        };
        if (sets.usable()) {
            sets.each_deeper(coder, nodes[k].cuts, above[k], take);
        } else {
            for (size_t p = 0; p < above[k]; ++p)
                if (no_deeper(nodes[k].cuts, nodes[static_cast<size_t>(by_level[p])].cuts, pins)) take(p);
        }
        if (c.to.empty()) continue;
        std::sort(c.to.begin(), c.to.end());
        out.cut_down.push_back(std::move(c));
    }
}

// Fails with kLimitError when the locks turn for more bittings in all than an audit tests.
template <class Plan>
unsigned long long total_operating(const Plan& plan) {
    unsigned long long total = 0;
    for (size_t lock = 0; lock < plan.size(); ++lock) {
        const unsigned long long phantom = plan.cylinder(lock).phantom;
        total = phantom > ULLONG_MAX - total ? ULLONG_MAX : total + phantom;
    }
    if (total > kMaxAuditBittings)
        fail(core::kLimitError, "the locks of this system turn for " +
                                    (total == ULLONG_MAX ? std::string("more than ") + std::to_string(ULLONG_MAX - 1)
                                                         : std::to_string(total)) +
                                    " bittings in all, but an audit tests at most " +
                                    std::to_string(kMaxAuditBittings));
    return total;
}

// The audit's work over any locks: each lock's bittings looked up among the keys.
template <class Plan>
Audit audit_locks(const Plan& plan, const Coder& coder, const KeyTable& table, unsigned long long total) {
    Audit out;
    out.locks.reserve(plan.size());
    std::vector<unsigned long long> incidental;
    incidental.reserve(static_cast<size_t>(total));
    const auto& sorted = table.sorted();
    for (size_t lock = 0; lock < plan.size(); ++lock) {
        const Cylinder& cyl = plan.cylinder(lock);
        LockAudit a;
        a.label = cyl.label;
        a.kind = cyl.kind;
        a.operating = cyl.phantom;
        if (cyl.chambers.empty()) {  // nothing pinned: it turns for nothing
            a.operating = 0;
            out.locks.push_back(std::move(a));
            continue;
        }
        each_bitting(cyl, coder, [&](unsigned long long code) {
            size_t p = table.find(code);
            if (p == KeyTable::npos) {
                ++a.incidental;
                incidental.push_back(code);
                return;
            }
            for (; p < sorted.size() && sorted[p].first == code; ++p) {
                ++a.keys;
                if (!plan.designed(lock, sorted[p].second)) a.unplanned.push_back(sorted[p].second);
            }
        });
        std::sort(a.unplanned.begin(), a.unplanned.end());
        out.interchange += static_cast<long long>(a.unplanned.size());
        out.locks.push_back(std::move(a));
    }
    incidental_masters(incidental, coder, plan, out);
    return out;
}

template <class Plan>
Opening opens_of(const Generation& gen, const Plan& plan, const std::vector<int>& cuts) {
    if (cuts.size() != static_cast<size_t>(std::max(gen.spec.pins, 0)))
        fail(core::kValueError, "a bitting of this system has " + std::to_string(gen.spec.pins) + " cuts, not " +
                                    std::to_string(cuts.size()));
    Opening out;
    for (size_t i = 0; i < gen.nodes.size() && out.key < 0; ++i)
        if (std::equal(cuts.begin(), cuts.end(), gen.nodes[i].cuts.begin(), gen.nodes[i].cuts.end()))
            out.key = static_cast<int>(i);
    for (size_t lock = 0; lock < plan.size(); ++lock)
        if (turns(plan.cylinder(lock), cuts)) out.locks.push_back({lock, out.key >= 0 && plan.designed(lock, out.key)});
    return out;
}

}  // namespace

Audit audit(const Generation& gen, const std::vector<Cylinder>& rooms, const std::vector<Cylinder>& doors) {
    const LockPlan plan(gen, rooms, doors);
    const unsigned long long total = total_operating(plan);
    const Coder coder(gen);
    const KeyTable table(coder, gen);
    Audit out = audit_locks(plan, coder, table, total);
    cut_down(gen, table, out);
    return out;
}

Audit audit_listed(const Generation& gen, const std::vector<Cylinder>& locks, const std::vector<std::vector<int>>& meant) {
    const MeantPlan plan(locks, meant);
    const unsigned long long total = total_operating(plan);
    const Coder coder(gen, &locks);
    const KeyTable table(coder, gen);
    Audit out = audit_locks(plan, coder, table, total);
    cut_down_any(gen, coder, table, out);
    return out;
}

Opening opens(const Generation& gen, const std::vector<Cylinder>& rooms, const std::vector<Cylinder>& doors,
              const std::vector<int>& cuts) {
    return opens_of(gen, LockPlan(gen, rooms, doors), cuts);
}

Opening opens_listed(const Generation& gen, const std::vector<Cylinder>& locks,
                     const std::vector<std::vector<int>>& meant, const std::vector<int>& cuts) {
    return opens_of(gen, MeantPlan(locks, meant), cuts);
}

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool read_cuts(std::string_view text, int pins, std::vector<int>& cuts) {
    cuts.clear();
    text = trimmed(text);
    if (text.find('-') == std::string_view::npos) {
        for (char c : text) {
            if (c < '0' || c > '9') return false;
            cuts.push_back(c - '0');
        }
        return static_cast<long long>(cuts.size()) == pins;
    }
    while (true) {
        const size_t dash = text.find('-');
        std::string_view part = trimmed(text.substr(0, dash));
        if (part.empty()) return false;
        long long value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
            if (value > INT_MAX) return false;
        }
        cuts.push_back(static_cast<int>(value));
        if (static_cast<long long>(cuts.size()) > pins) return false;
        if (dash == std::string_view::npos) break;
        text.remove_prefix(dash + 1);
    }
    return static_cast<long long>(cuts.size()) == pins;
}

}  // namespace

bool reads_as_bitting(std::string_view text, int pins) {
    std::vector<int> cuts;
    return read_cuts(text, pins, cuts);
}

std::vector<int> read_bitting(std::string_view text, int pins) {
    std::vector<int> cuts;
    if (!read_cuts(text, pins, cuts)) {
        const std::string n = std::to_string(pins);
        fail(core::kValueError, "the bitting " + core::describe(core::Json(std::string(text))) + " does not read as " +
                                    n + " cuts; give " + n + " digits, or " + n + " whole numbers joined by \"-\"");
    }
    return cuts;
}

bool turns(const Cylinder& cyl, const std::vector<int>& cuts) { return turns(cyl.chambers, cuts); }

bool turns(const std::vector<ChamberStack>& chambers, const std::vector<int>& cuts) {
    if (chambers.size() != cuts.size()) return false;
    for (size_t ch = 0; ch < cuts.size(); ++ch) {
        const core::SmallInts& d = chambers[ch].depths;
        if (std::find(d.begin(), d.end(), cuts[ch]) == d.end()) return false;
    }
    return true;
}

}  // namespace tolvik::keysys
