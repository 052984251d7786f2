// The bridge's `build` as the headless runner serves it: one request line in, one answer line out
// (parsing, generation, pinning, doors, options, pin kit and the answer text), without the pipe.
//   BM_BuildSample:  the sample system (32 change keys); target under 0.2 ms per request.
//   BM_BuildSystemB: 10 + 1,000 masters and 100,000 change keys (about 57 MB of answer);
//                    target under 0.75 s, peak memory under 1 GiB (counter peak_MiB).
#include <string>

#include "bench_support.h"

namespace {

using namespace tolvik;

std::string build_request(const char* system) { return std::string(R"({"op": "build", "args": [)") + system + "]}"; }

void BM_BuildSample(benchmark::State& state) { bench::serve(state, build_request(bench::SAMPLE_SYSTEM)); }
void BM_BuildSystemB(benchmark::State& state) { bench::serve(state, build_request(bench::SYSTEM_B)); }

BENCHMARK(BM_BuildSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildSystemB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
