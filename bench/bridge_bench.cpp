// The bridge's `build` as the headless runner serves it: one request line in, one answer line out
// (parsing, generation, pinning, doors, options, pin kit and the answer text), without the pipe.
//   BM_BuildSample:  the sample system (32 change keys); target under 0.2 ms per request.
//   BM_BuildSystemB: 10 + 1,000 masters and 100,000 change keys (about 57 MB of answer);
//                    target under 0.75 s, peak memory under 1 GiB (counter peak_MiB).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "app/api.h"
#include "app/bridge.h"
#include "app/headless_platform.h"
#include "app/paths.h"

namespace {

using namespace tolvik;

const char* const SAMPLE_REQUEST =
    R"({"op": "build", "args": [{"keyway": "SC1", "levels": 3, "tmk": [2, 4, 1, 3, 0], "chambers": [)"
    R"({"role": 2, "opts": [4, 6]}, {"role": 2, "opts": [0, 2, 6, 8]}, {"role": 1, "opts": []}, )"
    R"({"role": 1, "opts": []}, {"role": 3, "opts": [2, 4, 6, 8]}], )"
    R"("coding": {"enabled": true, "building": "1", "sep": "", "tmk_code": ""}}]})";

const char* const SYSTEM_B_REQUEST =
    R"({"op": "build", "args": [{"keyway": "SC1", "levels": 4, "tmk": [2, 4, 1, 3, 0], "chambers": [)"
    R"({"role": 2, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}, {"role": 3, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}, )"
    R"({"role": 3, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}, {"role": 4, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}, )"
    R"({"role": 4, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}], )"
    R"("coding": {"enabled": true, "building": "1", "sep": "", "tmk_code": ""}}]})";

double peak_mib() {
#ifndef _WIN32
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
#else
    return 0;
#endif
}

void prepare_data_folder() {
    static bool done = false;
    if (done) return;
    const auto dir = std::filesystem::temp_directory_path() / "tolvik-bench-data";
#ifdef _WIN32
    _putenv_s("TOLVIK_DATA", dir.string().c_str());
#else
    setenv("TOLVIK_DATA", dir.string().c_str(), 1);
#endif
    app::seed();
    done = true;
}

void run(benchmark::State& state, const char* request) {
    prepare_data_folder();
    app::HeadlessPlatform platform;
    app::Api api(platform);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        app::answer_request(api, platform, request, [&](std::string_view piece) {
            bytes += piece.size();
            benchmark::DoNotOptimize(piece.data());
        });
    }
    state.counters["answer_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["peak_MiB"] = peak_mib();
}

void BM_BuildSample(benchmark::State& state) { run(state, SAMPLE_REQUEST); }
void BM_BuildSystemB(benchmark::State& state) { run(state, SYSTEM_B_REQUEST); }

BENCHMARK(BM_BuildSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildSystemB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
