// The key system audit's speed targets:
//   A  the sample project: the engine's audit of the pinned system under 1 ms; the bridge's
//      `audit` and `opens` as tolvik-bridge answers them (regeneration and answer text included)
//   B  system B (keyway SC1, 4 levels, 10 + 1,000 masters, 100,000 change keys, options 0-9 in
//      every chamber): audit under 1 s on one core and under 1 GiB (counter peak_MiB)
#include <string>

#include "bench_support.h"
#include "keysys/audit.h"
#include "keysys/generate.h"
#include "keysys/pinning.h"

namespace {

using namespace tolvik;
using bench::SAMPLE_SYSTEM;
using bench::SYSTEM_B;
namespace ks = tolvik::keysys;
using core::Json;

void engine(benchmark::State& state, const char* system) {
    const ks::Generation gen = ks::generate(ks::DEFAULT_KEYWAYS(), Json::parse(system));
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
    state.counters["peak_MiB"] = bench::peak_mib();
}

std::string request(const char* op, const char* system, const char* more = "") {
    return std::string(R"({"op": ")") + op + R"(", "args": [{"name": "bench", "system": )" + system + "}" + more + "]}";
}

void A_sample_audit(benchmark::State& state) { engine(state, SAMPLE_SYSTEM); }
void B_system_b_audit(benchmark::State& state) { engine(state, SYSTEM_B); }
void A_bridge_audit_sample(benchmark::State& state) { bench::serve(state, request("audit", SAMPLE_SYSTEM)); }
void A_bridge_opens_sample(benchmark::State& state) { bench::serve(state, request("opens", SAMPLE_SYSTEM, R"(, "44130")")); }
void B_bridge_audit_system_b(benchmark::State& state) { bench::serve(state, request("audit", SYSTEM_B)); }

}  // namespace

BENCHMARK(A_sample_audit)->Unit(benchmark::kMicrosecond);
BENCHMARK(A_bridge_audit_sample)->Unit(benchmark::kMicrosecond);
BENCHMARK(A_bridge_opens_sample)->Unit(benchmark::kMicrosecond);
BENCHMARK(B_system_b_audit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(B_bridge_audit_system_b)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
