/*
 * Locates the program, resource and data folders and prepares the data folder at start. resource()
 * joins a name to the folder given to set_resource_dir, or else to program_dir(). resolve_data_dir
 * passes the program folder and two environment variables to _choose_data_dir, then creates the
 * result as a private folder. seed runs once a context exists: it clears leftovers, writes and
 * loads the keyway table, and writes SAMPLE() as a project only into an empty projects folder.
 */
#include "app/paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#define NOMINMAX
#include <windows.h>
#endif

#include "app/context.h"
#include "app/leftovers.h"
#include "core/dates.h"
#include "core/error.h"
#include "core/files.h"
#include "keysys/keyways.h"

namespace tolvik::app {

namespace {

// A function-local static holds the override, so every later call of resource() sees what
// set_resource_dir stored.
std::optional<fs::path>& resource_override() {
    static std::optional<fs::path> dir;
    return dir;
}

// An environment variable as UTF-8 text; nothing when unset.
std::optional<std::string> env(const char* name) {
#ifdef _WIN32
    // Each byte is widened to one wide character, which gives the right name for the ASCII
    // variable names used here.
    std::wstring wname(name, name + std::strlen(name));
    const wchar_t* value = _wgetenv(wname.c_str());
    if (!value) return std::nullopt;
    return core::path_text(fs::path(value));
#else
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
#endif
}

bool entry_exists(const fs::path& p) {
    std::error_code ec;
    // symlink_status counts a link as present even when its target is missing, so a dangling
    // marker file still decides.
    return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

fs::path program_dir() {
#ifdef _WIN32
    // n is the count of characters written, so resize drops the unused zeros before parent_path.
    std::wstring buffer(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(n);
    return fs::path(buffer).parent_path();
#else
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the working folder takes the place of the program folder.
    if (ec) return fs::current_path();
    return exe.parent_path();
#endif
}

void set_resource_dir(const fs::path& dir) { resource_override() = dir; }

fs::path resource(const std::string& name) {
    fs::path base = resource_override() ? *resource_override() : program_dir();
    return base / core::path_from_text(name);
}

bool _writable(const fs::path& path) {
    const fs::path probe = path / ".tolvik_write_test";
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.close();
        if (out.fail()) return false;
    }
    std::error_code ec;
    // The folder counts as writable only if the probe is also removed without error.
    return fs::remove(probe, ec) && !ec;
}

fs::path _choose_data_dir(const fs::path& here, const std::optional<std::string>& tolvik_data,
                          const std::optional<std::string>& appdata) {
    // An empty TOLVIK_DATA is passed over as if unset.
    if (tolvik_data && !tolvik_data->empty()) return core::path_from_text(*tolvik_data);
    if (entry_exists(here / "portable.txt")) return here;
    if (entry_exists(here / "installed.txt") || !_writable(here)) {
        // Example: here=/opt/t holding installed.txt, with APPDATA unset, gives /opt/t/Tolvik.
        fs::path base = appdata && !appdata->empty() ? core::path_from_text(*appdata) : here;
        return base / APP_NAME;
    }
    return here;
}

fs::path resolve_data_dir() {
    fs::path dir = _choose_data_dir(program_dir(), env("TOLVIK_DATA"), env("APPDATA"));
    // The folder holds master-key data: when made here it is the user's alone.
    std::error_code ec = core::create_private_folder(dir);
    // The directory check is needed as well as an error-free create, so any non-folder entry at
    // that path also fails.
    if (ec || !fs::is_directory(dir)) {
        core::fail(core::kFileError, "the data folder " + core::path_text(dir) + " cannot be created" +
                                         (ec ? ": " + ec.message() : ""));
    }
    return dir;
}

core::Json SAMPLE() {
    using core::Json;
    // Each chamber is a map of role and option list; the five chambers line up with the five tmk
    // cuts.
    auto chamber = [](int role, std::vector<int> opts) {
        Json c = Json::object();
        c["role"] = role;
        c["opts"] = opts;
        return c;
    };
    Json system = Json::object();
    system["keyway"] = "SC1";
    system["levels"] = 3;
    system["tmk"] = {2, 4, 1, 3, 0};
    system["chambers"] = Json::array({chamber(2, {4, 6}), chamber(2, {0, 2, 6, 8}), chamber(1, {}),
                                      chamber(1, {}), chamber(3, {2, 4, 6, 8})});
    Json coding = Json::object();
    coding["enabled"] = true;
    coding["building"] = "1";
    coding["sep"] = "";
    coding["tmk_code"] = "";
    system["coding"] = coding;

    Json labels = Json::object();
    const char* doors[] = {"Apt 1 - bedroom A", "Apt 1 - bedroom B", "Apt 1 - bedroom C", "Apt 1 - bedroom D"};
    for (int i = 0; i < 4; ++i) {
        Json label = Json::object();
        label["door"] = doors[i];
        // Labels are keyed "CK 1" to "CK 4", each holding its door text.
        labels["CK " + std::to_string(i + 1)] = label;
    }
    Json order = Json::object();
    for (const char* name : {"number", "date", "supplier", "contact", "needed_by", "ship_to", "notes"}) {
        order[name] = "";
    }

    Json sample = Json::object();
    sample["name"] = "Cedar Court Apartments";
    sample["system"] = system;
    sample["labels"] = labels;
    sample["existing"] = Json::array();
    sample["order"] = order;
    sample["notes"] =
        "Sample project - made-up building, made-up keys. Delete it whenever you like, or rename it and use it "
        "as a starting point. Eight apartments (masters 110 to 180), four rooms in each (111 to 184). Stamp = "
        "building 1, apartment 1-8, room 1-4, with 0 for the apartment master. Chambers 3 and 4 are constant, so "
        "those two chambers carry no master pin.";
    return sample;
}

void seed(Context& context) {
    // The order matters: leftovers go first, keyways.json must exist before load_keyways reads it,
    // and the sample comes last.
    remove_leftovers(context.data_dir());
    const fs::path keyways = context.keyways_path();
    if (!entry_exists(keyways)) keysys::save_keyways(keyways, keysys::DEFAULT_KEYWAYS());
    keysys::LoadResult loaded = context.load_keyways();
    // A keyway problem is only printed, and start-up carries on.
    if (loaded.problem) {
        std::string line = "[keyways] " + *loaded.problem + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }
    const fs::path projects = context.projects_dir();
    // Any entry, even one that is not a project file, makes the folder non-empty, so the sample is
    // written only into an empty folder.
    if (fs::directory_iterator(projects) == fs::directory_iterator()) {
        core::Json sample = SAMPLE();
        const std::string now = context.clock().stamp_now();
        sample["created"] = now;
        sample["modified"] = now;
        // The document names the file it is written to, so a later save_project writes back to the
        // same file.
        sample["file"] = "Cedar_Court_Apartments.json";
        core::write_text_file_atomic(projects / "Cedar_Court_Apartments.json", core::dump_file(sample),
                                     core::FileAccess::Private);
    }
}

}  // namespace tolvik::app
