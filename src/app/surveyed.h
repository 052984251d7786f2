#pragma once
// A project's recorded system read for the bridge: the record, its keys as a tree and its locks as
// cylinders, and the pieces of a key's and a lock's answer that the whole build and the rows of a
// record held for the page write alike.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/audit_parts.h"
#include "core/json.h"
#include "core/json_writer.h"
#include "keysys/generate.h"
#include "keysys/pinning.h"
#include "keysys/survey.h"

namespace tolvik::app {

struct Surveyed {
    keysys::Survey survey;
    keysys::Generation gen;
    std::vector<keysys::Cylinder> locks;
    std::vector<std::vector<int>> meant;  // per lock, the keys it lists, ascending
};
// `project`'s survey member: an error object when the project is no map or has none.
const core::Json& survey_member(const core::Json& project);
// Reads `project`'s survey, its keyway looked up in `keyways`: an error object when the project is
// no map, has none, or the record cannot be read.
Surveyed surveyed(const core::Json& keyways, const core::Json& project);

// The record's keys and locks as its audit and lost key name them; `s` must outlive it.
AuditedLocks audited(const Surveyed& s);

// 1-based chambers whose cut lies outside the keyway's depths.
std::vector<int> outside(const keysys::SurveyKey& k, const keysys::Keyway& kw);
// Per key, the first earlier key cut the same, or -1.
std::vector<int> first_cut_alike(const std::vector<keysys::SurveyKey>& keys);
// The stacks as recorded: bottom pin and wafers.
void write_recorded(core::JsonWriter& w, const std::vector<keysys::ChamberStack>& stacks);
// What the record leaves out, `{what, name}` each, the first `most` of them.
void write_incomplete(core::JsonWriter& w, const std::vector<keysys::Incomplete>& gaps, size_t most = SIZE_MAX);
// The keys lock `lock` lists that its stacks do not turn, in its order.
std::vector<int> failing_keys(const Surveyed& s, size_t lock);
// `pin_kit` over the locks with stacks, all as room cylinders.
void write_kit(core::JsonWriter& w, const Surveyed& s);

}  // namespace tolvik::app
