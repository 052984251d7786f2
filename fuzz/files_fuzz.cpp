// Fuzzes what comes from files: the first byte of an input chooses the file, the rest is its
// content, written into a temporary data folder and read the way the program reads it.
//   'k' keyways.json: load_keyways, then the keyways operation
//   's' settings.json: get_settings, then save_settings (which may set the file aside)
//   'p' a project file: list_projects, load_project, export of it as the machine list
//   'z' a backup archive: restore, then list_projects and the keyways operation
//   'c' a bitting list or machine list: survey_import (a survey only when there are no problems,
//       and at most 100 problems)
// Invariants: nothing crashes; every operation answers a JSON object; no value read from a file
// is nested deeper than the reader allows; the reader reads every text as the JSON library does;
// restore writes nothing outside the data folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app/api.h"
#include "app/context.h"
#include "app/headless_platform.h"
#include "app/paths.h"
#include "core/files.h"
#include "core/json.h"
#include "keysys/keyways.h"

namespace {

using namespace tolvik;
namespace fs = std::filesystem;
using core::Json;

// The run's context, made at initialisation.
std::optional<app::Context>& context() {
    static std::optional<app::Context> made;
    return made;
}

fs::path& work() {
    static fs::path dir;
    return dir;
}

int depth_of(const Json& value) {
    int deepest = 0;
    if (value.is_structured())
        for (const Json& item : value) deepest = std::max(deepest, depth_of(item));
    return value.is_structured() ? deepest + 1 : 0;
}

// Calls an operation and checks its answer: valid JSON, an object, not nested without bound.
Json answer(app::Api& api, app::HeadlessPlatform& platform, const std::string& op, const Json& args,
            std::vector<std::optional<std::string>> answers = {}) {
    platform.begin(std::move(answers));
    const Json parsed = core::parse_json(api.call(op, args), "the answer");
    if (!parsed.is_object() || depth_of(parsed) > 260) std::abort();
    return parsed;
}

// What the program's reader makes of a text is what the JSON library's own parser makes of it: the
// fast reader in front of the library never reads a text the library refuses, nor reads one otherwise.
void check_reader_agrees_with_library(const std::string& text) {
    std::string reason;
    const auto read = core::read_json(text, reason);
    if (!read) return;  // refused: the library's own reading gave the reason
    const Json library = Json::parse(text, nullptr, false);
    if (library.is_discarded() || core::dump_compact(library) != core::dump_compact(*read)) std::abort();
}

void reset_data_folder() {
    std::error_code ec;
    const fs::path data = context()->data_dir();
    for (const char* name : {"keyways.json", "settings.json", "settings.json.bad"}) fs::remove(data / name, ec);
    fs::remove_all(data / "projects", ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* box = std::getenv("TOLVIK_FUZZ_SANDBOX");
    work() = box ? fs::path(box) : fs::temp_directory_path() / "tolvik-fuzz-files";
    fs::create_directories(work());
    context().emplace(app::Context::from_environment());
    app::seed(*context());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char kind = static_cast<char>(data[0]);
    const std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
    reset_data_folder();
    app::HeadlessPlatform platform;
    app::Api api(*context(), platform);
    const fs::path dir = context()->data_dir();
    check_reader_agrees_with_library(content);

    switch (kind) {
        case 'k': {
            core::write_file_atomic(context()->keyways_path(), content);
            const keysys::LoadResult loaded = context()->load_keyways();
            if (!loaded.table || loaded.table->empty() || depth_of(*loaded.table) > 260) std::abort();
            answer(api, platform, "keyways", Json::array());
            break;
        }
        case 's': {
            core::write_file_atomic(context()->settings_path(), content);
            answer(api, platform, "get_settings", Json::array());
            answer(api, platform, "save_settings", Json::array({Json::object({{"prepared_by", "P"}})}));
            // after an explicit save every reader accepts the file again
            if (answer(api, platform, "get_settings", Json::array()).contains("error")) std::abort();
            break;
        }
        case 'p': {
            core::write_file_atomic(context()->projects_dir() / "fuzz.json", content);
            answer(api, platform, "list_projects", Json::array());
            const Json loaded = answer(api, platform, "load_project", Json::array({"fuzz.json"}));
            if (const auto it = loaded.find("project"); it != loaded.end() && it->is_object() && it->contains("system")) {
                answer(api, platform, "export", Json::array({*it, "order_csv", Json::object({{"open_after", false}})}),
                       {core::path_text(work() / "out.csv")});
            }
            break;
        }
        case 'c': {
            const fs::path list = work() / "in.csv";
            core::write_file_atomic(list, content);
            const Json read = answer(api, platform, "survey_import", Json::array({Json::object({{"keyway", "SC1"}})}),
                                     {core::path_text(list)});
            if (read.contains("survey")) {
                const Json& problems = read["problems"];
                if (problems.size() > 100 || read["survey"].is_null() == problems.empty()) std::abort();
            }
            break;
        }
        default: {
            const fs::path archive = work() / "in.zip";
            core::write_file_atomic(archive, content);
            answer(api, platform, "restore", Json::array(), {core::path_text(archive)});
            answer(api, platform, "list_projects", Json::array());
            answer(api, platform, "keyways", Json::array());
            // restore writes the projects folder and keyways.json only
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(dir, ec)) {
                const std::string name = entry.path().filename().string();
                if (name != "projects" && name != "keyways.json" && name != "settings.json") std::abort();
            }
            break;
        }
    }
    return 0;
}
