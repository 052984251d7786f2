#include "keysys/expand_rules.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "keysys/audit.h"
#include "keysys/generate.h"
#include "keysys/keyways.h"

namespace tolvik::keysys {

unsigned long long CandidateSpace::tries() const {
    unsigned long long n = 1;
    for (size_t j = 0; j < varied.size(); ++j) {
        if (n > ULLONG_MAX / static_cast<unsigned long long>(depths)) return ULLONG_MAX;
        n *= static_cast<unsigned long long>(depths);
    }
    return n;
}

void CandidateSpace::cuts_of(unsigned long long index, Cuts& out) const {
    out = base;
    for (size_t j = varied.size(); j-- > 0;) {
        out[static_cast<size_t>(varied[j])] = dmin + static_cast<int>(index % static_cast<unsigned long long>(depths));
        index /= static_cast<unsigned long long>(depths);
    }
}

bool holds(const std::vector<int>& set, int value) { return std::find(set.begin(), set.end(), value) != set.end(); }

namespace {

// A depth set as a range of ints: a key's one cut or a lock chamber's depths.
struct Span {
    const int* first;
    const int* last;
};

bool within_step(Span set, int value) {
    for (const int* d = set.first; d != set.last; ++d)
        if (*d - value < STEP && value - *d < STEP) return true;
    return false;
}

// The chambers of a space that do not vary, where every candidate has the parent's cut.
std::vector<size_t> fixed_chambers(const CandidateSpace& space) {
    std::vector<size_t> out;
    for (size_t c = 0; c < space.base.size(); ++c)
        if (!std::binary_search(space.varied.begin(), space.varied.end(), static_cast<int>(c))) out.push_back(c);
    return out;
}

}  // namespace

// Keys and locks some bitting of which may lie within a step of a candidate (rules b and c).
// Each is filed under every combination of depths, in up to four varied chambers, that lie
// within a step of it there; a candidate looks only at its own combination's entries.
class ExpandRules::Near {
public:
    explicit Near(const CandidateSpace& space) : space_(space), fixed_(fixed_chambers(space)) {
        uint64_t weight = 1;
        for (size_t j = 0; j < space.varied.size() && j < 4; ++j) {
            pivots_.push_back(j);
            weights_.push_back(weight);
            weight *= static_cast<uint64_t>(space.depths);
        }
        offsets_.push_back(0);
    }

    template <class At>
    void add(At at) {
        for (size_t c : fixed_)
            if (!within_step(at(c), space_.base[c])) return;
        const uint32_t id = count_++;
        for (int c : space_.varied) {
            const Span s = at(static_cast<size_t>(c));
            pool_.insert(pool_.end(), s.first, s.last);
            offsets_.push_back(static_cast<uint32_t>(pool_.size()));
        }
        file(at, id);
    }

    bool any(const Cuts& cand) const {
        uint64_t bucket = 0;
        for (size_t p = 0; p < pivots_.size(); ++p)
            bucket += weights_[p] * static_cast<uint64_t>(cand[static_cast<size_t>(space_.varied[pivots_[p]])] - space_.dmin);
        if (auto it = buckets_.find(bucket); it != buckets_.end())
            for (uint32_t id : it->second)
                if (near(id, cand)) return true;
        for (uint32_t id : wide_)
            if (near(id, cand)) return true;
        return false;
    }

private:
    bool near(uint32_t id, const Cuts& cand) const {
        const size_t m = space_.varied.size();
        for (size_t j = 0; j < m; ++j) {
            const uint32_t from = offsets_[id * m + j], to = offsets_[id * m + j + 1];
            if (!within_step({pool_.data() + from, pool_.data() + to}, cand[static_cast<size_t>(space_.varied[j])]))
                return false;
        }
        return true;
    }

    // Files item `id` under each combination of near depths in the pivot chambers; an item near
    // too many combinations (a lock with many wafers) is checked for every candidate instead.
    template <class At>
    void file(At at, uint32_t id) {
        std::vector<std::vector<uint64_t>> offsets(pivots_.size());
        size_t combos = 1;
        const int top = space_.dmin + space_.depths - 1;
        for (size_t p = 0; p < pivots_.size(); ++p) {
            const Span s = at(static_cast<size_t>(space_.varied[pivots_[p]]));
            for (int v = space_.dmin; v <= top; ++v)
                if (within_step(s, v)) offsets[p].push_back(weights_[p] * static_cast<uint64_t>(v - space_.dmin));
            combos *= offsets[p].size();
            if (combos == 0) return;  // no candidate comes near it
        }
        if (combos > 256) {
            wide_.push_back(id);
            return;
        }
        std::vector<size_t> at_pos(pivots_.size(), 0);
        for (size_t n = 0; n < combos; ++n) {
            uint64_t bucket = 0;
            for (size_t p = 0; p < pivots_.size(); ++p) bucket += offsets[p][at_pos[p]];
            buckets_[bucket].push_back(id);
            for (size_t p = 0; p < pivots_.size(); ++p) {
                if (++at_pos[p] < offsets[p].size()) break;
                at_pos[p] = 0;
            }
        }
    }

    const CandidateSpace& space_;
    std::vector<size_t> fixed_;
    std::vector<size_t> pivots_;   // indices into space_.varied
    std::vector<uint64_t> weights_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> buckets_;
    std::vector<uint32_t> wide_;
    uint32_t count_ = 0;
    std::vector<int> pool_;          // depths of every item's varied chambers
    std::vector<uint32_t> offsets_;  // item i, varied chamber j: pool_[offsets_[i*m+j] .. offsets_[i*m+j+1])
};

// Keys of a higher level (a smaller level number) a candidate could be filed into (rule d):
// those with no cut shallower than the parent's in the fixed chambers, deepest first in the
// first varied chamber so that a candidate stops looking at the first one too shallow there.
class ExpandRules::Higher {
public:
    Higher(const CandidateSpace& space, std::vector<const Cuts*> keys) : varied_(space.varied) {
        const std::vector<size_t> fixed = fixed_chambers(space);
        for (const Cuts* k : keys) {
            bool deeper = true;
            for (size_t c : fixed) deeper = deeper && (*k)[c] >= space.base[c];
            if (deeper) keys_.push_back(k);
        }
        if (!varied_.empty()) {
            const size_t first = static_cast<size_t>(varied_.front());
            std::stable_sort(keys_.begin(), keys_.end(),
                             [first](const Cuts* a, const Cuts* b) { return (*a)[first] > (*b)[first]; });
        }
    }

    bool any(const Cuts& cand) const {
        for (const Cuts* k : keys_) {
            if (!varied_.empty() && (*k)[static_cast<size_t>(varied_.front())] < cand[static_cast<size_t>(varied_.front())])
                return false;
            bool every = true;
            for (int c : varied_) every = every && (*k)[static_cast<size_t>(c)] >= cand[static_cast<size_t>(c)];
            if (every) return true;
        }
        return false;
    }

private:
    std::vector<int> varied_;
    std::vector<const Cuts*> keys_;
};

// Rule e. A candidate's new lock has, per chamber, the chain's depths and its own cut; another
// key turns it when it matches the chain's depths everywhere except in some varied chambers F,
// where it must equal the candidate. So other keys (recorded, and taken ones) are kept as "cuts
// in F" per pattern F.
class ExpandRules::Turns {
public:
    Turns(const CandidateSpace& space, const DepthSets& chain) : space_(space), chain_(chain) {
        fixed_ = fixed_chambers(space);
    }

    // A key other than the candidate and its chain.
    void add_other(const Cuts& k) {
        for (size_t c : fixed_)
            if (!holds(chain_[c], k[c])) return;
        uint32_t mask = 0;
        uint64_t code = 0;
        for (size_t j = 0; j < space_.varied.size(); ++j) {
            const size_t c = static_cast<size_t>(space_.varied[j]);
            if (holds(chain_[c], k[c])) continue;
            if (k[c] < space_.dmin || k[c] >= space_.dmin + space_.depths) return;  // equals no candidate
            mask |= 1u << j;
            code = code * static_cast<uint64_t>(space_.depths) + static_cast<uint64_t>(k[c] - space_.dmin);
        }
        auto [it, fresh] = pattern_at_.emplace(mask, others_.size());
        if (fresh) others_.emplace_back(mask, std::unordered_set<uint64_t>());
        others_[it->second].second.insert(code);
    }

    // Some other key turns the candidate's new lock. Whether the candidate turns the lock of a key
    // taken before it needs no look of its own: the candidate would leave the chain's depths only
    // where it equals that key, so its lock turns for no more bittings than the other's; as the
    // other came first with no more either, both leave the chain in the same chambers and agree
    // there, and then the other key turns the candidate's lock too.
    bool any(const Cuts& cand) const {
        for (const auto& [mask, codes] : others_)
            if (codes.count(code_of(cand, mask))) return true;
        return false;
    }

private:
    uint64_t code_of(const Cuts& cuts, uint32_t mask) const {
        uint64_t code = 0;
        for (size_t j = 0; j < space_.varied.size(); ++j)
            if (mask & (1u << j))
                code = code * static_cast<uint64_t>(space_.depths) +
                       static_cast<uint64_t>(cuts[static_cast<size_t>(space_.varied[j])] - space_.dmin);
        return code;
    }

    const CandidateSpace& space_;
    const DepthSets& chain_;
    std::vector<size_t> fixed_;
    std::vector<std::pair<uint32_t, std::unordered_set<uint64_t>>> others_;
    std::unordered_map<uint32_t, size_t> pattern_at_;
};

ExpandRules::ExpandRules(const RuleInputs& in) : in_(in) {
    const Survey& s = *in_.survey;
    macs_ = s.keyway.macs;
    const size_t pins = in_.space.base.size();
    chain_sets_.assign(pins, {});
    for (const Cuts& k : in_.chain)
        for (size_t c = 0; c < pins; ++c)
            if (!holds(chain_sets_[c], k[c])) chain_sets_[c].push_back(k[c]);

    near_ = std::make_unique<Near>(in_.space);
    for (const SurveyKey& k : s.keys)
        near_->add([&k](size_t c) { return Span{&k.cuts[c], &k.cuts[c] + 1}; });
    std::vector<char> also(s.locks.size(), 0);
    for (int l : in_.also) also[static_cast<size_t>(l)] = 1;
    for (size_t l = 0; l < s.locks.size(); ++l) {
        const SurveyLock& lock = s.locks[l];
        if (lock.chambers.size() != pins || also[l]) continue;
        near_->add([&lock](size_t c) {
            const auto& d = lock.chambers[c].depths;
            return Span{d.begin(), d.end()};
        });
    }
    if (in_.extra) take_key(*in_.extra);

    std::vector<const Cuts*> higher;
    for (const SurveyKey& k : s.keys)
        if (k.level < in_.level) higher.push_back(&k.cuts);
    if (in_.extra) higher.push_back(in_.extra);
    higher_ = std::make_unique<Higher>(in_.space, std::move(higher));

    if (in_.change_keys) {
        turns_ = std::make_unique<Turns>(in_.space, chain_sets_);
        for (size_t i = 0; i < s.keys.size(); ++i)
            if (!holds(in_.chain_keys, static_cast<int>(i))) turns_->add_other(s.keys[i].cuts);
    }
}

ExpandRules::~ExpandRules() = default;

void ExpandRules::take_key(const Cuts& cuts) {
    near_->add([&cuts](size_t c) { return Span{&cuts[c], &cuts[c] + 1}; });
}

bool ExpandRules::passes(const Cuts& cand) {
    if (_macs_flag(cand, macs_) != "ok") return false;
    for (int l : in_.also)
        if (!turns(in_.survey->locks[static_cast<size_t>(l)].chambers, cand)) return false;
    if (near_->any(cand) || higher_->any(cand)) return false;
    return !(turns_ && turns_->any(cand));
}

void ExpandRules::take(const Cuts& cand) {
    take_key(cand);
    if (turns_) turns_->add_other(cand);
}

unsigned long long ExpandRules::operating(const Cuts& cand) const {
    unsigned long long n = 1;
    for (size_t c = 0; c < cand.size(); ++c) {
        const unsigned long long here = chain_sets_[c].size() + (holds(chain_sets_[c], cand[c]) ? 0 : 1);
        n = n > ULLONG_MAX / here ? ULLONG_MAX : n * here;
    }
    return n;
}

}  // namespace tolvik::keysys
