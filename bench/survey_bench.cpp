// Importing an installed system: system B's cutting-machine list (101,011 rows: the top master,
// 10 + 1,000 masters and 100,000 change keys), written once by the bridge's own export of a
// system B project, read back with its tree worked out from the bittings.
//   B_read_machine_list      the reader alone (text in, survey record out); target < 1 s, < 1 GiB
//   B_bridge_survey_import   survey_import as tolvik-bridge answers it (file read and answer text
//                            included); target < 1 s, < 1 GiB
// The list is written in a child process, so that the peak memory counted is the import's own.
#include <cstdio>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "bench_support.h"
#include "core/files.h"
#include "keysys/keyways.h"
#include "keysys/survey_lists.h"

namespace {

using namespace tolvik;
using core::Json;

void write_list(const std::string& path) {
    const std::string request = std::string(R"({"op": "export", "args": [{"name": "B", "system": )") +
                                bench::SYSTEM_B + R"(}, "order_csv"], "answers": [)" + Json(path).dump() + "]}";
    const std::string answer = bench::answer_of(request);
    if (answer.find(R"("path")") == std::string::npos) {
        std::fprintf(stderr, "the machine list was not written: %s\n", answer.c_str());
        std::exit(1);
    }
}

// The path of system B's machine list, written on first use.
const std::string& list_path() {
    static const std::string path = [] {
        const std::string p = core::path_text(std::filesystem::temp_directory_path() / "tolvik-bench-system-b.csv");
        bench::data_folder();
#ifndef _WIN32
        const pid_t child = fork();
        if (child == 0) {
            write_list(p);
            std::_Exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(1);
#else
        write_list(p);
#endif
        return p;
    }();
    return path;
}

void B_read_machine_list(benchmark::State& state) {
    const std::string bytes = core::read_regular_file(core::path_from_text(list_path()));
    const Json keyway = Json::parse(R"({"keyway": "SC1"})");
    const keysys::Keyway spec = keysys::keyway_spec(keysys::DEFAULT_KEYWAYS(), keyway);
    size_t keys = 0;
    for (auto _ : state) {
        const Json result = keysys::read_survey_list(bytes, keyway, spec);
        keys = result["survey"]["keys"].size();
        benchmark::DoNotOptimize(keys);
    }
    state.counters["keys"] = static_cast<double>(keys);
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["peak_MiB"] = bench::peak_mib();
}

void B_bridge_survey_import(benchmark::State& state) {
    const std::string request =
        R"({"op": "survey_import", "args": [{"keyway": "SC1"}], "answers": [)" + Json(list_path()).dump() + "]}";
    bench::serve(state, request);
}

}  // namespace

BENCHMARK(B_read_machine_list)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(B_bridge_survey_import)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
