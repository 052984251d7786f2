// The key system audit's speed targets:
//   A  the sample project: the engine's audit of the pinned system under 1 ms; the bridge's
//      `audit` and `opens` as tolvik-bridge answers them (regeneration and answer text included)
//   B  system B (keyway SC1, 4 levels, 10 + 1,000 masters, 100,000 change keys, options 0-9 in
//      every chamber): audit under 1 s on one core and under 1 GiB (counter peak_MiB)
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
#include "keysys/audit.h"
#include "keysys/generate.h"
#include "keysys/pinning.h"

namespace {

using namespace tolvik;
namespace ks = tolvik::keysys;
using core::Json;

const char* const SAMPLE_SYSTEM =
    R"({"keyway": "SC1", "levels": 3, "tmk": [2, 4, 1, 3, 0], "chambers": [)"
    R"({"role": 2, "opts": [4, 6]}, {"role": 2, "opts": [0, 2, 6, 8]}, {"role": 1, "opts": []}, )"
    R"({"role": 1, "opts": []}, {"role": 3, "opts": [2, 4, 6, 8]}], )"
    R"("coding": {"enabled": true, "building": "1", "sep": "", "tmk_code": ""}})";

const char* const SYSTEM_B =
    R"({"keyway": "SC1", "levels": 4, "tmk": [2, 4, 1, 3, 0], "chambers": [)"
    R"({"role": 2, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}, {"role": 3, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}, )"
    R"({"role": 3, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}, {"role": 4, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}, )"
    R"({"role": 4, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}], )"
    R"("coding": {"enabled": true, "building": "1", "sep": "", "tmk_code": ""}})";

double peak_mib() {
#ifndef _WIN32
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
#else
    return 0;
#endif
}

void engine(benchmark::State& state, const char* system) {
    const ks::Generation gen = ks::generate(Json::parse(system));
    const auto rooms = ks::pinning(gen);
    const auto doors = ks::entry_doors(gen);
    ks::Audit audit;
    for (auto _ : state) {
        audit = ks::audit(gen, rooms, doors);
        benchmark::DoNotOptimize(audit.interchange);
    }
    unsigned long long tested = 0;
    for (const auto& l : audit.locks) tested += l.operating;
    state.counters["bittings"] = static_cast<double>(tested);
    state.counters["peak_MiB"] = peak_mib();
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

// One request line in, the answer text out, as tolvik-bridge serves it.
void bridge(benchmark::State& state, const std::string& request) {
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

std::string request(const char* op, const char* system, const char* more = "") {
    return std::string(R"({"op": ")") + op + R"(", "args": [{"name": "bench", "system": )" + system + "}" + more + "]}";
}

void A_sample_audit(benchmark::State& state) { engine(state, SAMPLE_SYSTEM); }
void B_system_b_audit(benchmark::State& state) { engine(state, SYSTEM_B); }
void A_bridge_audit_sample(benchmark::State& state) { bridge(state, request("audit", SAMPLE_SYSTEM)); }
void A_bridge_opens_sample(benchmark::State& state) { bridge(state, request("opens", SAMPLE_SYSTEM, R"(, "44130")")); }
void B_bridge_audit_system_b(benchmark::State& state) { bridge(state, request("audit", SYSTEM_B)); }

}  // namespace

BENCHMARK(A_sample_audit)->Unit(benchmark::kMicrosecond);
BENCHMARK(A_bridge_audit_sample)->Unit(benchmark::kMicrosecond);
BENCHMARK(A_bridge_opens_sample)->Unit(benchmark::kMicrosecond);
BENCHMARK(B_system_b_audit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(B_bridge_audit_system_b)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
