#pragma once
// The rules a bitting proposed for a recorded system must pass, checked against indexes built
// once per parent so that a candidate is compared only with the keys and locks that could
// matter: every candidate shares the parent's cuts outside the varied chambers, so a key or lock
// that is more than a step away (or shallower, or not pinned for the parent's line) in one of
// those chambers is set aside before the first candidate is tried.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "keysys/survey.h"

namespace tolvik::keysys {

using Cuts = std::vector<int>;

// The candidates of one parent: its cuts with the `varied` chambers taking every depth
// dmin..dmax, numbered in cut order (chamber 1 first).
struct CandidateSpace {
    Cuts base;
    std::vector<int> varied;  // 0-based, ascending
    int dmin = 0;
    int depths = 1;

    unsigned long long tries() const;  // depths ^ varied, saturating
    void cuts_of(unsigned long long index, Cuts& out) const;
};

// Depth sets per chamber, and whether a value is in one.
using DepthSets = std::vector<std::vector<int>>;
bool holds(const std::vector<int>& set, int value);

// What a candidate is checked against. `chain` is the parent and every key above it (the keys a
// new change key's lock is pinned for besides the key itself); `chain_keys` the recorded ones
// among them. `extra` is a new master taken already (it counts as a key of level `level - 1`).
struct RuleInputs {
    const Survey* survey = nullptr;
    CandidateSpace space;
    std::vector<Cuts> chain;
    std::vector<int> chain_keys;
    int level = 1;                 // the candidates' level
    bool change_keys = true;       // new locks of their own (rule e) apply
    std::vector<int> also;         // lock indices each candidate must turn
    const Cuts* extra = nullptr;
};

class ExpandRules {
public:
    explicit ExpandRules(const RuleInputs& in);
    ~ExpandRules();
    ExpandRules(const ExpandRules&) = delete;
    ExpandRules& operator=(const ExpandRules&) = delete;

    // Every rule for `cand` (full cuts, within the space).
    bool passes(const Cuts& cand);
    // Records a taken candidate: a key to keep a step from, and a new lock it alone turns.
    void take(const Cuts& cand);
    // The number of bittings the new lock of `cand` (it and the chain) turns for.
    unsigned long long operating(const Cuts& cand) const;

private:
    class Near;
    class Higher;
    class Turns;
    void take_key(const Cuts& cuts);
    RuleInputs in_;
    int macs_ = 7;
    DepthSets chain_sets_;
    std::unique_ptr<Near> near_;
    std::unique_ptr<Higher> higher_;
    std::unique_ptr<Turns> turns_;
};

}  // namespace tolvik::keysys
