// Fuzzes the bridge's dispatch: a request line (operation name, JSON arguments, dialog answers)
// through the headless runner's request handling and through Api::call directly, in a temporary
// data folder. Dialog answers are kept inside a sandbox folder so that no input can write
// anywhere else.
//   Invariants: nothing crashes; Api::call answers valid JSON text and throws nothing but
//   core::Error; a guarded operation's answer is an object.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app/api.h"
#include "app/context.h"
#include "app/line_protocol.h"
#include "app/headless_platform.h"
#include "app/paths.h"
#include "core/error.h"
#include "core/files.h"
#include "core/json.h"

namespace {

using namespace tolvik;
namespace fs = std::filesystem;

class SandboxPlatform : public app::HeadlessPlatform {
public:
    explicit SandboxPlatform(fs::path sandbox) : sandbox_(std::move(sandbox)) {}
    std::optional<std::string> pick(bool save, const std::string& name, const std::vector<std::string>& types,
                                    const std::string& directory) override {
        std::optional<std::string> answer = HeadlessPlatform::pick(save, name, types, directory);
        if (!answer) return answer;
        std::string last = core::last_component(*answer);
        if (last.empty() || last == "." || last == ".." || last.find('\0') != std::string::npos) return std::nullopt;
        return core::path_text(sandbox_ / core::path_from_text(last));
    }

private:
    fs::path sandbox_;
};

// The run's context, made at initialisation.
std::optional<app::Context>& context() {
    static std::optional<app::Context> made;
    return made;
}

fs::path& sandbox() {
    static fs::path dir;
    return dir;
}

// Keeps the data folder small: a long run saves many projects under random names.
void tidy() {
    static unsigned calls = 0;
    if (++calls % 256 != 0) return;
    std::error_code ec;
    const fs::path projects = context()->data_dir() / "projects";
    size_t count = 0;
    for (auto it = fs::directory_iterator(projects, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        ++count;
    }
    if (count > 300) fs::remove_all(projects, ec);
    fs::remove(context()->decoder_log_path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* box = std::getenv("TOLVIK_FUZZ_SANDBOX");
    sandbox() = box ? fs::path(box) : fs::temp_directory_path() / "tolvik-fuzz-dialogs";
    fs::create_directories(sandbox());
    context().emplace(app::Context::from_environment());
    app::seed(*context());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    SandboxPlatform platform(sandbox());
    app::Api api(*context(), platform);

    // Through the runner's request handling: never throws.
    size_t answered = 0;
    app::answer_request(api, platform, line, [&](std::string_view piece) { answered += piece.size(); });
    if (answered == 0) std::abort();

    // Straight into Api::call.
    std::string reason;
    std::optional<core::Json> read = core::read_json(line, reason);
    if (!read) {
        tidy();
        return 0;
    }
    const core::Json request = std::move(*read);
    if (!request.is_object() || !request.contains("op") || !request["op"].is_string()) return 0;
    const std::string op = request["op"].get<std::string>();
    const core::Json args = request.contains("args") ? request["args"] : core::Json::array();
    platform.begin({});
    try {
        const std::string answer = api.call(op, args);
        const core::Json parsed = core::parse_json(answer, "the answer");  // must be valid JSON
        // Every answer is a map but three: save_csv's text, the list of export kinds and the menu bar.
        if (op != "save_csv" && op != "export_kinds" && op != "menu" && !parsed.is_object()) std::abort();
    } catch (const core::Error&) {
        // an unknown operation, arguments that are not a list, or a failure of save_csv
    }
    tidy();
    return 0;
}
