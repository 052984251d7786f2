/*
 * Imports a bitting list on a given keyway. The keyway is checked and resolved, then the user
 * picks a CSV file in an open dialog. The file is read up to a size limit and parsed by
 * keysys::read_survey_list, and the chosen path is added to that answer.
 */
#include "app/survey_import.h"

#include "app/names.h"
#include "app/projects.h"
#include "core/error.h"
#include "core/files.h"
#include "core/values.h"
#include "keysys/keyways.h"
#include "keysys/survey_lists.h"

namespace tolvik::app {

namespace {
const char* const LIST_FILTER = "Bitting list (*.csv)";
}  // namespace

core::Json survey_import(const Context& context, Platform& platform, const core::Json& keyway) {
    // A keyway the list could never be read on is refused before the user picks a file.
    if (!keyway.is_object())
        core::fail(core::kTypeError, "the keyway must be a map of keyway members, not " + core::describe(keyway));
    if (const core::Json* id = core::member(keyway, "keyway"); id && !id->is_string())
        core::fail(core::kTypeError, "the keyway id must be text, not " + core::describe(*id));
    const keysys::Keyway spec = keysys::keyway_spec(context.keyways(), keyway);
    // Passing false for save makes this an open dialog, and the empty default directory starts it
    // in the data folder.
    std::optional<std::string> chosen = pick(context, platform, false, "", {LIST_FILTER});
    if (!chosen) return cancelled();
    // Reading is capped at kMaxListBytes, so an oversized file fails here before any parsing.
    const std::string bytes = read_whole_file(core::path_from_text(*chosen), keysys::kMaxListBytes);
    core::Json result = keysys::read_survey_list(bytes, keyway, spec);
    result["path"] = *chosen;
    return result;
}

}  // namespace tolvik::app
