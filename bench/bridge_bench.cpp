// The bridge's `build` as the headless runner serves it: one request line in, one answer line out
// (parsing, generation, pinning, doors, options, pin kit and the answer text), without the pipe.
//   BM_BuildSample:  the sample system (32 change keys); target under 0.2 ms per request.
//   BM_BuildSystemB: 10 + 1,000 masters and 100,000 change keys (about 57 MB of answer);
//                    target under 0.75 s, peak memory under 1 GiB (counter peak_MiB).
// The designs held for the page, on system B: the design and its summary (BM_DesignSystemB), a
// window of 60 keys for a filter typed anew (BM_FilterWindowB), for an order asked anew
// (BM_SortWindowB) and for the same query scrolled (BM_ScrollWindowB); and the design of a system
// of 900,011 keys (BM_Design900k). The order of system B as the page reads it: `order_preview`'s
// whole answer (BM_OrderPreviewB, about 16 MB), the order made from the held design
// (BM_DesignOrderB; well under BM_OrderPreviewB: the keys are not generated again) and a window
// of 100 of its lines scrolled (BM_OrderLinesWindowB).
#include <string>

#include "bench_support.h"

namespace {

using namespace tolvik;

std::string build_request(const char* system) { return std::string(R"({"op": "build", "args": [)") + system + "]}"; }

void BM_BuildSample(benchmark::State& state) { bench::serve(state, build_request(bench::SAMPLE_SYSTEM)); }
void BM_BuildSystemB(benchmark::State& state) { bench::serve(state, build_request(bench::SYSTEM_B)); }

// A system near the key limit: SC4, 3 levels, chamber 1 at level 2 with depths 0-9, chambers 2-6
// at level 3 with 0-9 (chamber 6 with 0-8): 900,011 keys.
const char* const SYSTEM_900K =
    R"({"keyway": "SC4", "levels": 3, "tmk": [3, 5, 2, 7, 4, 6], "chambers": [)"
    R"({"role": 2, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}, {"role": 3, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}, )"
    R"({"role": 3, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}, {"role": 3, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}, )"
    R"({"role": 3, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}, {"role": 3, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8]}], )"
    R"("coding": {"enabled": true, "building": "1", "sep": "", "tmk_code": ""}})";

std::string design_request(const char* system) {
    return std::string(R"({"op": "design", "args": ["bench", )") + system + "]}";
}

void BM_DesignSystemB(benchmark::State& state) { bench::serve(state, design_request(bench::SYSTEM_B)); }
void BM_Design900k(benchmark::State& state) { bench::serve(state, design_request(SYSTEM_900K)); }

// Windows of system B's keys; `query(i)` is the i-th request's query.
template <class Query>
void windows_of_b(benchmark::State& state, Query query) {
    const std::string handle = bench::held_handle(design_request(bench::SYSTEM_B));
    long long i = 0;
    bench::serve_each(state, [&] {
        return std::string(R"({"op": "design_keys", "args": [")") + handle + R"(", )" + query(i++) + "]}";
    });
}

void BM_FilterWindowB(benchmark::State& state) {
    windows_of_b(state, [](long long i) { return std::string(R"({"count": 60, "filter": "1)") + (i % 2 ? "2" : "3") + "\"}"; });
}
void BM_SortWindowB(benchmark::State& state) {
    windows_of_b(state, [](long long i) { return std::string(R"({"count": 60, "sort": ")") + (i % 2 ? "stamp" : "bitting") + "\"}"; });
}
void BM_ScrollWindowB(benchmark::State& state) {
    windows_of_b(state, [](long long i) { return R"({"count": 60, "sort": "stamp", "first": )" + std::to_string(i * 997 % 100000) + "}"; });
}

std::string project_b() { return std::string(R"({"name": "B", "system": )") + bench::SYSTEM_B + "}"; }

void BM_OrderPreviewB(benchmark::State& state) {
    bench::serve(state, R"({"op": "order_preview", "args": [)" + project_b() + "]}");
}
void BM_DesignOrderB(benchmark::State& state) {
    const std::string handle = bench::held_handle(design_request(bench::SYSTEM_B));
    bench::serve(state, R"({"op": "design_order", "args": [")" + handle + R"(", )" + project_b() + "]}");
}
void BM_OrderLinesWindowB(benchmark::State& state) {
    const std::string handle = bench::held_handle(design_request(bench::SYSTEM_B));
    bench::answer_of(R"({"op": "design_order", "args": [")" + handle + R"(", )" + project_b() + "]}");
    long long i = 0;
    bench::serve_each(state, [&] {
        return R"({"op": "design_order_lines", "args": [")" + handle + R"(", {"first": )" +
               std::to_string(i++ * 997 % 100000) + "}]}";
    });
}

BENCHMARK(BM_DesignSystemB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FilterWindowB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortWindowB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollWindowB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrderPreviewB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DesignOrderB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderLinesWindowB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Design900k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BuildSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildSystemB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
