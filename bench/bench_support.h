#pragma once
// What the benchmarks that go through the bridge share: the two systems they measure, the peak
// memory counter, and one request answered as tolvik-bridge answers it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "app/api.h"
#include "app/context.h"
#include "app/line_protocol.h"
#include "app/headless_platform.h"
#include "app/paths.h"

namespace tolvik::bench {

// The sample project's system (32 change keys).
inline const char* const SAMPLE_SYSTEM =
    R"({"keyway": "SC1", "levels": 3, "tmk": [2, 4, 1, 3, 0], "chambers": [)"
    R"({"role": 2, "opts": [4, 6]}, {"role": 2, "opts": [0, 2, 6, 8]}, {"role": 1, "opts": []}, )"
    R"({"role": 1, "opts": []}, {"role": 3, "opts": [2, 4, 6, 8]}], )"
    R"("coding": {"enabled": true, "building": "1", "sep": "", "tmk_code": ""}})";

// System B: keyway SC1, 4 levels, 10 + 1,000 masters and 100,000 change keys.
inline const char* const SYSTEM_B =
    R"({"keyway": "SC1", "levels": 4, "tmk": [2, 4, 1, 3, 0], "chambers": [)"
    R"({"role": 2, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}, {"role": 3, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}, )"
    R"({"role": 3, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}, {"role": 4, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}, )"
    R"({"role": 4, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}], )"
    R"("coding": {"enabled": true, "building": "1", "sep": "", "tmk_code": ""}})";

inline double peak_mib() {
#ifndef _WIN32
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
#else
    return 0;
#endif
}

// A seeded data folder in the temporary folder and the context on it, made once per run.
inline app::Context& data_folder() {
    static app::Context context = [] {
        const auto dir = std::filesystem::temp_directory_path() / "tolvik-bench-data";
#ifdef _WIN32
        _putenv_s("TOLVIK_DATA", dir.string().c_str());
#else
        setenv("TOLVIK_DATA", dir.string().c_str(), 1);
#endif
        app::Context made = app::Context::from_environment();
        app::seed(made);
        return made;
    }();
    return context;
}

// The one bridge object of a benchmark run, as the runner has one for all its requests.
struct Served {
    app::HeadlessPlatform platform;
    app::Api api{data_folder(), platform};
};
inline Served& served() {
    static Served s;
    return s;
}

// The answer text of one request.
inline std::string answer_of(const std::string& request) {
    std::string answer;
    app::answer_request(served().api, served().platform, request, [&](std::string_view piece) { answer += piece; });
    return answer;
}

// The handle of the design a "design" request answers.
inline std::string held_handle(const std::string& request) {
    const std::string answer = answer_of(request);
    const size_t at = answer.find(R"("handle":")") + 10;
    return answer.substr(at, answer.find('"', at) - at);
}

// Requests made by `request()` in turn, each answered as tolvik-bridge serves it (without the pipe).
template <class Request>
void serve_each(benchmark::State& state, Request request) {
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string line = request();
        state.ResumeTiming();
        bytes = 0;
        app::answer_request(served().api, served().platform, line, [&](std::string_view piece) {
            bytes += piece.size();
            benchmark::DoNotOptimize(piece.data());
        });
    }
    state.counters["answer_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["peak_MiB"] = peak_mib();
}

// One request line in, the answer text out, as tolvik-bridge serves it (without the pipe).
inline void serve(benchmark::State& state, const std::string& request) {
    serve_each(state, [&] { return request; });
}

}  // namespace tolvik::bench
