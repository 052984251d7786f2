/*
 * Proposes new keys for a recorded survey: either change keys under an existing key, or a new
 * master with change keys under it. survey_expand checks the request and its limits, refuses a
 * survey in which survey_incomplete finds gaps, and then picks a path. Each path builds a
 * CandidateSpace from a base bitting and the chambers in which existing keys differ from their
 * parent. It bounds the work with check_work before enumerating anything, then hands the space to
 * take_change_keys, whose ExpandRules accept candidates one at a time. The accepted cuts are named
 * by new_tags, avoiding every tag and label already in the survey.
 */
#include "keysys/survey_expand.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "core/error.h"
#include "keysys/expand_rules.h"

namespace tolvik::keysys {

using core::fail;

namespace {

// This is a full scan per call; keys_under_each builds every list in one pass for when many keys
// are asked about.
std::vector<int> keys_under(const Survey& s, int parent) {
    std::vector<int> out;
    for (size_t i = 0; i < s.keys.size(); ++i)
        if (s.keys[i].under == parent) out.push_back(static_cast<int>(i));
    return out;
}

// The keys directly under each key, in record order: one pass, for asking of many keys.
std::vector<std::vector<int>> keys_under_each(const Survey& s) {
    std::vector<std::vector<int>> out(s.keys.size());
    for (size_t i = 0; i < s.keys.size(); ++i)
        if (s.keys[i].under >= 0) out[static_cast<size_t>(s.keys[i].under)].push_back(static_cast<int>(i));
    return out;
}

// The chambers (0-based) where some of `keys` differ from `parent`.
std::vector<int> differing(const Cuts& parent, const std::vector<const Cuts*>& keys) {
    // A chamber is listed once, at the first key that differs there, and chambers come in
    // ascending order. Parent 3 3 3 with keys 3 1 3 and 3 3 2 gives [1, 2].
    std::vector<int> out;
    for (size_t c = 0; c < parent.size(); ++c)
        for (const Cuts* k : keys)
            if ((*k)[c] != parent[c]) {
                out.push_back(static_cast<int>(c));
                break;
            }
    return out;
}

std::vector<const Cuts*> cuts_of_keys(const Survey& s, const std::vector<int>& keys) {
    std::vector<const Cuts*> out;
    for (int k : keys) out.push_back(&s.keys[static_cast<size_t>(k)].cuts);
    return out;
}

// A key and every key above it, the key first.
std::vector<int> line_of(const Survey& s, int key) {
    std::vector<int> out;
    // The walk stops at the top key's under of -1; read_survey has already refused loops, so it
    // always ends.
    for (int k = key; k >= 0; k = s.keys[static_cast<size_t>(k)].under) out.push_back(k);
    return out;
}

CandidateSpace space_of(const Survey& s, const Cuts& base, std::vector<int> varied) {
    CandidateSpace space;
    space.base = base;
    space.varied = std::move(varied);
    space.dmin = s.keyway.dmin;
    // The count of depths is inclusive: dmin 0 and dmax 9 give 10 depths for each varied chamber.
    space.depths = s.keyway.dmax - s.keyway.dmin + 1;
    return space;
}

// Change keys under one parent, tried in order of how many bittings their new lock turns for
// (fewest first, so the tightest locks come first), then in cut order; all that pass are taken.
std::vector<Cuts> take_change_keys(const RuleInputs& in) {
    ExpandRules rules(in);
    const unsigned long long tries = in.space.tries();
    // Every candidate is scored first and then sorted by score, then by index, so equal scores
    // keep cut order. The uint32_t index fits because check_work has capped tries at
    // kMaxExpandTries.
    std::vector<std::pair<unsigned long long, uint32_t>> order;
    order.reserve(tries);
    Cuts cand;
    for (unsigned long long i = 0; i < tries; ++i) {
        in.space.cuts_of(i, cand);
        order.emplace_back(rules.operating(cand), static_cast<uint32_t>(i));
    }
    std::sort(order.begin(), order.end());
    std::vector<Cuts> taken;
    for (const auto& [operating, i] : order) {
        in.space.cuts_of(i, cand);
        // Each accepted candidate goes to rules.take before the next is checked. Later candidates
        // are therefore tested against those already accepted, and what is taken depends on this
        // order.
        if (!rules.passes(cand)) continue;
        rules.take(cand);
        taken.push_back(cand);
    }
    return taken;
}

// Tags for `n` new keys under `parent`: its tag and 1, 2, ... after the highest number a key
// directly under it already carries so, skipping every tag and label in use.
std::vector<std::string> new_tags(const Survey& s, const std::string& parent, int parent_key, size_t n,
                                  const std::unordered_set<std::string>& in_use) {
    long long highest = 0;
    if (parent_key >= 0)
        for (int k : keys_under(s, parent_key)) {
            const std::string& tag = s.keys[static_cast<size_t>(k)].tag;
            // Only tags made of the parent's tag plus one to nine characters count, and those
            // characters must all be digits, so stoll cannot overflow. Under "A", the tags A1, A7
            // and AB leave highest at 7, and the new tags start at A8.
            if (tag.size() <= parent.size() || tag.size() > parent.size() + 9 || tag.compare(0, parent.size(), parent) != 0)
                continue;
            const std::string rest = tag.substr(parent.size());
            if (std::all_of(rest.begin(), rest.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
                highest = std::max(highest, std::stoll(rest));
        }
    std::vector<std::string> out;
    // A number whose tag is already in use is skipped, not stopped on. If A8 is a lock's label,
    // the next tags are A9, A10, and so on.
    for (long long number = highest + 1; out.size() < n; ++number) {
        std::string tag = parent + std::to_string(number);
        if (!in_use.count(tag)) out.push_back(std::move(tag));
    }
    return out;
}

std::unordered_set<std::string> names_in_use(const Survey& s) {
    std::unordered_set<std::string> out;
    for (const SurveyKey& k : s.keys) out.insert(k.tag);
    for (const SurveyLock& l : s.locks) out.insert(l.label);
    return out;
}

void check_work(unsigned long long tries, const Survey& s) {
    if (tries > kMaxExpandTries)
        fail(core::kLimitError, "the expansion would try " + std::to_string(tries) + " bittings; at most " +
                                    std::to_string(kMaxExpandTries) + " are tried");
    // check_request has capped keys and locks at kMaxSurveyEntries each, and tries here are at
    // most kMaxExpandTries, so the product stays well within unsigned long long.
    const unsigned long long entries = s.keys.size() + s.locks.size();
    if (tries * entries > kMaxExpandWork)
        fail(core::kLimitError, "the expansion would check " + std::to_string(tries) + " bittings against " +
                                    std::to_string(entries) + " keys and locks; at most " +
                                    std::to_string(kMaxExpandWork) + " checks are made");
}

void check_request(const Survey& s, const ExpandRequest& r) {
    if (s.keys.size() > kMaxSurveyEntries || s.locks.size() > kMaxSurveyEntries)
        fail(core::kLimitError, "the survey has " + std::to_string(s.keys.size()) + " keys and " +
                                    std::to_string(s.locks.size()) + " locks; an expansion takes at most " +
                                    std::to_string(kMaxSurveyEntries) + " of each");
    // The indices are checked before any key or lock is read through them.
    if (r.under < 0 || static_cast<size_t>(r.under) >= s.keys.size()) fail(core::kValueError, "no key to add keys under");
    for (int l : r.also)
        if (l < 0 || static_cast<size_t>(l) >= s.locks.size()) fail(core::kValueError, "an also lock is not recorded");
    if (r.count < 1 || r.count > kMaxExpandCount)
        fail(core::kValueError, "count is " + std::to_string(r.count) + "; it must be 1 to " +
                                    std::to_string(kMaxExpandCount));
    // The tag is checked only for a new master; change keys get their tags from new_tags.
    if (!r.master) return;
    if (r.tag.empty()) fail(core::kValueError, "a new master needs a tag");
    if (names_in_use(s).count(r.tag))
        fail(core::kValueError, "the tag " + r.tag + " is in use by a key or lock of the survey");
}

Expansion refusal(std::string words, std::optional<long long> room) {
    Expansion e;
    e.refused = std::move(words);
    e.room = room;
    return e;
}

std::vector<int> one_based(const std::vector<int>& chambers) {
    std::vector<int> out;
    for (int c : chambers) out.push_back(c + 1);
    return out;
}

std::vector<ProposedKey> tagged(const Survey& s, const std::vector<Cuts>& taken, size_t count,
                                const std::string& parent, int parent_key, std::unordered_set<std::string> in_use) {
    const std::vector<std::string> tags = new_tags(s, parent, parent_key, count, in_use);
    std::vector<ProposedKey> out;
    // taken must hold at least count cuts. Both callers return a refusal before reaching this when
    // it does not.
    for (size_t i = 0; i < count; ++i) out.push_back({tags[i], taken[i], parent});
    return out;
}

Expansion change_keys_under(const Survey& s, const ExpandRequest& r) {
    const SurveyKey& under = s.keys[static_cast<size_t>(r.under)];
    const std::vector<int> below = keys_under(s, r.under);
    // With nothing under the key there are no differing chambers to vary, so the request is
    // refused with room 0.
    if (below.empty()) return refusal("nothing is recorded under " + under.tag + " to follow", 0);
    RuleInputs in;
    in.survey = &s;
    in.space = space_of(s, under.cuts, differing(under.cuts, cuts_of_keys(s, below)));
    // The size is checked before enumeration, so an oversized space fails before anything is
    // tried.
    check_work(in.space.tries(), s);
    // The chain runs from `under` up to the top key, with chain holding the cuts in the same order
    // as chain_keys.
    in.chain_keys = line_of(s, r.under);
    for (int k : in.chain_keys) in.chain.push_back(s.keys[static_cast<size_t>(k)].cuts);
    in.level = under.level + 1;
    in.also = r.also;

    const std::vector<Cuts> taken = take_change_keys(in);
    const size_t count = static_cast<size_t>(r.count);
    Expansion e;
    e.chambers = one_based(in.space.varied);
    e.room = static_cast<long long>(taken.size());
    // A shortfall still reports the varied chambers and how many keys fit, so room tells the
    // caller the most it could ask for.
    if (taken.size() < count) {
        e.refused = "only " + std::to_string(taken.size()) + " of the " + std::to_string(count) +
                    " keys asked for fit under " + under.tag;
        return e;
    }
    e.keys = tagged(s, taken, count, under.tag, r.under, names_in_use(s));
    return e;
}

Expansion new_master_under(const Survey& s, const ExpandRequest& r) {
    const SurveyKey& under = s.keys[static_cast<size_t>(r.under)];
    const std::vector<std::vector<int>> under_each = keys_under_each(s);
    std::vector<int> masters;
    // Only direct keys of kind Master are followed. Their own direct keys supply the chambers to
    // vary and also decide whether any master with keys exists.
    for (int k : under_each[static_cast<size_t>(r.under)])
        if (s.keys[static_cast<size_t>(k)].kind == Kind::Master) masters.push_back(k);
    std::vector<int> their_keys;
    std::vector<int> key_chambers;
    for (int m : masters) {
        const std::vector<int>& below = under_each[static_cast<size_t>(m)];
        for (int c : differing(s.keys[static_cast<size_t>(m)].cuts, cuts_of_keys(s, below)))
            if (!holds(key_chambers, c)) key_chambers.push_back(c);
        their_keys.insert(their_keys.end(), below.begin(), below.end());
    }
    std::sort(key_chambers.begin(), key_chambers.end());
    if (masters.empty() || their_keys.empty())
        return refusal("no master with keys is recorded under " + under.tag + " to follow", 0);

    RuleInputs for_master;
    for_master.survey = &s;
    for_master.space = space_of(s, under.cuts, differing(under.cuts, cuts_of_keys(s, masters)));
    const CandidateSpace key_space = space_of(s, under.cuts, key_chambers);
    const unsigned long long master_tries = for_master.space.tries(), key_tries = key_space.tries();
    // When either space alone passes the limit, kMaxExpandTries + 1 is passed so that check_work
    // fails without multiplying. Otherwise the product counts a full key search under every master
    // candidate: 100 master and 36 key candidates give 3600.
    check_work(master_tries > kMaxExpandTries || key_tries > kMaxExpandTries ? kMaxExpandTries + 1
                                                                             : master_tries * key_tries,
               s);
    const std::vector<int> line = line_of(s, r.under);
    for_master.chain_keys = line;
    for (int k : line) for_master.chain.push_back(s.keys[static_cast<size_t>(k)].cuts);
    for_master.level = under.level + 1;
    for_master.change_keys = false;
    for_master.also = r.also;
    ExpandRules master_rules(for_master);

    const size_t count = static_cast<size_t>(r.count);
    size_t most = 0;
    Cuts master;
    // Master candidates are tried in index order with no sort, and master_rules.take is not called
    // for them, so each is judged on its own. The first one that takes count keys is proposed.
    for (unsigned long long i = 0; i < master_tries; ++i) {
        for_master.space.cuts_of(i, master);
        if (!master_rules.passes(master)) continue;
        RuleInputs in = for_master;
        in.space = space_of(s, master, key_chambers);
        // The candidate master goes at the front of the chain, above `under`, and its keys sit two
        // levels below `under`.
        in.chain.insert(in.chain.begin(), master);
        in.level = under.level + 2;
        in.change_keys = true;
        in.extra = &master;
        const std::vector<Cuts> taken = take_change_keys(in);
        if (taken.size() < count) {
            // most keeps the best shortfall, which supplies the refusal's message and its room.
            most = std::max(most, taken.size());
            continue;
        }
        Expansion e;
        e.chambers = one_based(key_chambers);
        e.room = static_cast<long long>(taken.size());
        e.master = ProposedKey{r.tag, master, under.tag};
        std::unordered_set<std::string> in_use = names_in_use(s);
        in_use.insert(r.tag);
        // parent_key -1 skips the search for numbered keys, since a new master has none. Tag B
        // gives B1, B2 and so on, and B itself is added to in_use.
        e.keys = tagged(s, taken, count, r.tag, -1, std::move(in_use));
        return e;
    }
    Expansion e = refusal("no new master under " + under.tag + " takes " + std::to_string(count) +
                              " keys; the most under one is " + std::to_string(most),
                          static_cast<long long>(most));
    e.chambers = one_based(key_chambers);
    return e;
}

}  // namespace

Expansion survey_expand(const Survey& s, const ExpandRequest& request) {
    check_request(s, request);
    // Gaps are checked only once the request itself is valid, and the first gap found is reported
    // with no room.
    const std::vector<Incomplete> gaps = survey_incomplete(s);
    if (!gaps.empty())
        return refusal("the list is incomplete: " + gaps.front().what + " (" + gaps.front().name + ")", std::nullopt);
    return request.master ? new_master_under(s, request) : change_keys_under(s, request);
}

}  // namespace tolvik::keysys
