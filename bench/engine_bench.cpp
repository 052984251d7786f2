// The engine's speed targets:
//   S  the sample system (32 change keys): generate + pinning + entry doors + pin kit, < 20 us
//   B  100,000 change keys under 1,010 masters: the same four steps, < 0.2 s on one core
//      (peak memory < 512 MiB: run `bench_engine --benchmark_filter=B/ ` under /usr/bin/time -v)
//   P  planning: the sample request < 5 ms; {2: 1000, 3: 4} < 100 ms; the M1 request
//      {2: 9, 3: 27} < 20 ms; an unreachable 20,000,000 on a 12-chamber custom keyway < 100 ms
#include <benchmark/benchmark.h>

#include "keysys/generate.h"
#include "keysys/pinning.h"
#include "keysys/plan.h"
#include "profile/pin_kit.h"

namespace ks = tolvik::keysys;
using tolvik::core::Json;

namespace {

Json sample_system() {
    // The sample system the header's S target names (32 change keys), parsed anew on each call so
    // each benchmark gets its own copy.
    return Json::parse(R"({"keyway": "SC1", "levels": 3, "tmk": [2, 4, 1, 3, 0],
        "chambers": [{"role": 2, "opts": [4, 6]}, {"role": 2, "opts": [0, 2, 6, 8]}, {"role": 1, "opts": []},
                     {"role": 1, "opts": []}, {"role": 3, "opts": [2, 4, 6, 8]}],
        "coding": {"enabled": true, "building": "1", "sep": "", "tmk_code": ""}})");
}

Json big_system() {
    // The options multiply out to the header's B system: chamber 1 gives 10 level-2 masters,
    // chambers 2 and 3 give 10 × 10 = 100 level-3 masters under each, and chambers 4 and 5 give
    // 100 change keys under each of those, so 10 × 100 × 100 = 100,000 change keys under 1,010
    // masters.
    return Json::parse(R"({"keyway": "SC1", "levels": 4, "tmk": [2, 4, 1, 3, 0],
        "chambers": [{"role": 2, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]},
                     {"role": 3, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]},
                     {"role": 3, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]},
                     {"role": 4, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]},
                     {"role": 4, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}],
        "coding": {"enabled": true, "building": "1"}})");
}

void build_all(benchmark::State& state, const Json& system) {
    // All four steps run inside the timed loop and nothing is kept between iterations, so
    // generation is measured along with pinning, doors and the pin kit.
    for (auto _ : state) {
        ks::Generation gen = ks::generate(ks::DEFAULT_KEYWAYS(), system);
        auto rooms = ks::pinning(gen);
        auto doors = ks::entry_doors(gen);
        auto kit = tolvik::profile::pin_kit(gen, rooms, doors);
        // Passing the pin kit, the end of the chain, to DoNotOptimize keeps the compiler from
        // dropping any of the steps it depends on.
        benchmark::DoNotOptimize(kit);
    }
}

void S_sample_system(benchmark::State& state) { build_all(state, sample_system()); }
void B_100000_change_keys(benchmark::State& state) { build_all(state, big_system()); }

void plan(benchmark::State& state, const Json& system, const std::map<long long, long long>& wanted) {
    // Each iteration runs a whole auto_plan on the same system and wanted counts; its result is
    // only kept alive, not checked.
    for (auto _ : state) benchmark::DoNotOptimize(ks::auto_plan(ks::DEFAULT_KEYWAYS(), system, wanted));
}

// Only keyway, levels and tmk are given, and the chamber list starts empty.
Json sc1_plan_system() { return Json::parse(R"({"keyway": "SC1", "levels": 3, "tmk": [2, 4, 1, 3, 0], "chambers": []})"); }

void P_worked_example(benchmark::State& state) { plan(state, sc1_plan_system(), {{2, 8}, {3, 4}}); }
void P_1000_then_4(benchmark::State& state) { plan(state, sc1_plan_system(), {{2, 1000}, {3, 4}}); }
void P_M1_9_then_27(benchmark::State& state) {
    plan(state, Json::parse(R"({"keyway": "M1", "levels": 3, "tmk": [1, 4, 8, 5], "chambers": []})"), {{2, 9}, {3, 27}});
}
void P_unreachable_12_chambers(benchmark::State& state) {
    // The keyway is described inline (pins, dmin, dmax, macs) rather than named from
    // DEFAULT_KEYWAYS; the header counts 20,000,000 as unreachable on it, so this times how long
    // the planner takes to give up.
    Json system = Json::parse(R"({"keyway": "CUSTOM-12", "pins": 12, "dmin": 0, "dmax": 9, "macs": 7, "levels": 2,
                                  "chambers": []})");
    // tmk is set after parsing as twelve zeros, one per pin.
    system["tmk"] = std::vector<int>(12, 0);
    plan(state, system, {{2, 20000000}});
}

}  // namespace

// Units follow each target's scale: microseconds for the sample system's 20 µs target,
// milliseconds for the rest.
BENCHMARK(S_sample_system)->Unit(benchmark::kMicrosecond);
BENCHMARK(B_100000_change_keys)->Unit(benchmark::kMillisecond);
BENCHMARK(P_worked_example)->Unit(benchmark::kMillisecond);
BENCHMARK(P_1000_then_4)->Unit(benchmark::kMillisecond);
BENCHMARK(P_M1_9_then_27)->Unit(benchmark::kMillisecond);
BENCHMARK(P_unreachable_12_chambers)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
