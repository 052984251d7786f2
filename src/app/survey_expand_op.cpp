/*
 * Proposes new keys under a recorded key of a project's survey. The survey is size-checked and
 * read, then the request is read against it, turning the tag in under and each lock label in also
 * into indices. keysys::survey_expand does the proposing, and the result is written as JSON: the
 * proposed keys and master with their bittings, plus one new lock per proposed key listing the
 * keys meant to turn it. The project itself is never changed.
 */
#include "app/survey_expand_op.h"

#include <climits>
#include <unordered_map>

#include "app/surveyed.h"
#include "core/error.h"
#include "core/values.h"
#include "keysys/survey_expand.h"

namespace tolvik::app {

using core::fail;
using core::Json;

namespace {

// The survey member, its lists' lengths checked before a single entry is read.
const Json& survey_of(const Json& project) {
    const Json& survey = survey_member(project);
    for (const char* list : {"keys", "locks"}) {
        const Json* v = core::member(survey, list);
        if (v && v->is_array() && v->size() > keysys::kMaxSurveyEntries)
            fail(core::kLimitError, "the survey has " + std::to_string(v->size()) + " " + list +
                                        "; an expansion takes at most " + std::to_string(keysys::kMaxSurveyEntries));
    }
    return survey;
}

const std::string& text_arg(const Json& v, const char* name) {
    if (!v.is_string()) fail(core::kTypeError, std::string(name) + " must be text, not " + core::describe(v));
    return v.get_ref<const std::string&>();
}

keysys::ExpandRequest read_request(const keysys::Survey& s, const Json& request) {
    if (!request.is_object()) fail(core::kTypeError, "the request must be a map, not " + core::describe(request));
    keysys::ExpandRequest r;
    const Json* under = core::member(request, "under");
    if (!under) fail(core::kKeyError, "the request has no under (the key to add keys under)");
    const std::string& tag = text_arg(*under, "under");
    r.under = -1;
    // When tags repeat, the first key with that tag is chosen, since the loop stops as soon as
    // r.under is set.
    for (size_t i = 0; i < s.keys.size() && r.under < 0; ++i)
        if (s.keys[i].tag == tag) r.under = static_cast<int>(i);
    if (r.under < 0) fail(core::kValueError, "under is " + core::describe(*under) + ", which is no key of the survey");

    const Json* count = core::member(request, "count");
    if (!count) fail(core::kKeyError, "the request has no count");
    if (!count->is_number_integer()) fail(core::kTypeError, "count must be a whole number, not " + core::describe(*count));
    // A JSON count above LLONG_MAX is clamped to LLONG_MAX rather than read as a negative number;
    // any other whole number, negative ones included, is taken as it is.
    r.count = count->is_number_unsigned() && count->get<unsigned long long>() > LLONG_MAX ? LLONG_MAX
                                                                                        : count->get<long long>();

    // A master or tag that is left out or null leaves the request's own default in place.
    if (const Json* master = core::member(request, "master"); master && !master->is_null()) {
        if (!master->is_boolean()) fail(core::kTypeError, "master must be true or false, not " + core::describe(*master));
        r.master = master->get<bool>();
    }
    if (const Json* t = core::member(request, "tag"); t && !t->is_null()) {
        // This is checked after master is read, so a tag is refused whenever r.master is still
        // false at this point.
        if (!r.master) fail(core::kValueError, "tag names a new master; the request asks for none (master true)");
        r.tag = text_arg(*t, "tag");
    }
    if (const Json* also = core::member(request, "also"); also && !also->is_null()) {
        if (!also->is_array()) fail(core::kTypeError, "also must be a list of lock labels, not " + core::describe(*also));
        std::unordered_map<std::string, int> labels;
        // With duplicate lock labels, emplace keeps the first index, so a label in also always
        // names the first lock that carries it.
        for (size_t l = 0; l < s.locks.size(); ++l) labels.emplace(s.locks[l].label, static_cast<int>(l));
        // Labels become lock indices in the order given; a label listed twice is added twice.
        for (const Json& label : *also) {
            auto it = labels.find(text_arg(label, "each of also"));
            if (it == labels.end())
                fail(core::kValueError, "also names " + core::describe(label) + ", which is no lock of the survey");
            r.also.push_back(it->second);
        }
    }
    return r;
}

Json key_json(const keysys::ProposedKey& k) {
    Json out = Json::object();
    out["tag"] = k.tag;
    out["bitting"] = keysys::_bitting(k.cuts);
    out["under"] = k.under;
    return out;
}

// The tags above a recorded key, itself first.
std::vector<std::string> line_tags(const keysys::Survey& s, int key) {
    std::vector<std::string> out;
    // Follows under links until a key whose under is below zero. For example, key 5 under key 2,
    // which is under top key 0, gives the tags of 5, 2 and 0.
    for (int k = key; k >= 0; k = s.keys[static_cast<size_t>(k)].under) out.push_back(s.keys[static_cast<size_t>(k)].tag);
    return out;
}

}  // namespace

Json survey_expand_op(const Context& context, const Json& project, const Json& request) {
    const keysys::Survey s = keysys::read_survey(context.keyways(), survey_of(project));
    const keysys::ExpandRequest r = read_request(s, request);
    const keysys::Expansion e = keysys::survey_expand(s, r);

    // The new master, if there is one, goes first, ahead of the recorded line from under up to its
    // top key.
    std::vector<std::string> above = line_tags(s, r.under);
    if (e.master) above.insert(above.begin(), e.master->tag);
    Json out = Json::object();
    out["under"] = s.keys[static_cast<size_t>(r.under)].tag;
    out["master"] = e.master ? key_json(*e.master) : Json();
    out["chambers"] = e.chambers;
    Json keys = Json::array(), locks = Json::array();
    for (const keysys::ProposedKey& k : e.keys) {
        keys.push_back(key_json(k));
        Json lock = Json::object();
        // Each proposed key gets its own lock, labelled with its tag and turned by that key and
        // then by the above line. For example, proposed A1 under recorded A, whose top is M, with
        // new master N gives keys [A1, N, A, M].
        lock["label"] = k.tag;
        Json turned_by = Json::array({k.tag});
        for (const std::string& t : above) turned_by.push_back(t);
        lock["keys"] = std::move(turned_by);
        locks.push_back(std::move(lock));
    }
    out["keys"] = std::move(keys);
    out["locks"] = std::move(locks);
    // room and refused are written as null when the expansion gives none.
    out["room"] = e.room ? Json(*e.room) : Json();
    out["refused"] = e.refused ? Json(*e.refused) : Json();
    return out;
}

}  // namespace tolvik::app
