// JSON documents as large as a user's files get, read and written the way the program does it.
//   BM_KeywaysStart/N:  a keyways.json of N entries read as start-up reads it (parse and clean);
//                       target under 1 s for 120,000 entries. BM_KeywaysParse/N: the parse alone.
//   BM_LoadProject/N, BM_SaveProject/N, BM_ListProjects/N: a project of N labels of 5 members,
//                       through the bridge as tolvik-bridge serves it; target under 0.5 s each for
//                       load and save of 100,000 labels.
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "core/files.h"
#include "core/json.h"
#include "keysys/keyways.h"

namespace {

using namespace tolvik;
using core::Json;

// The text of a keyway table of `entries` copies of SC1, written directly: building the table as a
// JSON value first would measure the very inserts this benchmark is about.
std::string keyway_file(int entries) {
    const std::string record = core::dump_compact(keysys::DEFAULT_KEYWAYS().at("SC1"));
    std::string text = R"({"_comment": "generated", "keyways": {)";
    char id[16];
    for (int i = 0; i < entries; ++i) {
        std::snprintf(id, sizeof id, "K%06d", i);
        text += (i ? ", \"" : "\"") + std::string(id) + "\": " + record;
    }
    return text + "}}";
}

void BM_KeywaysStart(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() / "tolvik-bench-keyways.json";
    core::write_text_file_atomic(path, keyway_file(static_cast<int>(state.range(0))), core::FileAccess::Private);
    size_t loaded = 0;
    for (auto _ : state) loaded = keysys::load_keyways(path).table->size();
    state.counters["keyways"] = static_cast<double>(loaded);
    state.counters["peak_MiB"] = bench::peak_mib();
    std::filesystem::remove(path);
}

// The parse alone of the same text, to tell it from the cleaning of the entries.
void BM_KeywaysParse(benchmark::State& state) {
    const std::string text = keyway_file(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(core::parse_json(text, "keyways.json").size());
    state.counters["peak_MiB"] = bench::peak_mib();
}

// A project of `labels` labels, each with all five label members, as one compact text.
std::string labelled_project(int labels) {
    std::string text = R"({"name": "Labels", "file": "bench_labels.json", "system": )" +
                       std::string(bench::SAMPLE_SYSTEM) + R"(, "labels": {)";
    for (int i = 0; i < labels; ++i) {
        const std::string n = std::to_string(i + 1);
        text += (i ? ", \"CK " : "\"CK ") + n + R"(": {"door": "Room )" + n +
                R"(", "issued_to": "Tenant", "date": "1 May", "notes": "spare in safe", "qty": 2})";
    }
    return text + R"(}, "existing": [], "notes": ""})";
}

// The project written into the benchmark's data folder once per size.
std::string seeded_project(int labels) {
    const std::string text = labelled_project(labels);
    core::write_text_file_atomic(bench::data_folder().projects_dir() / "bench_labels.json", text, core::FileAccess::Private);
    return text;
}

void BM_LoadProject(benchmark::State& state) {
    seeded_project(static_cast<int>(state.range(0)));
    bench::serve(state, R"({"op": "load_project", "args": ["bench_labels.json"]})");
}

void BM_SaveProject(benchmark::State& state) {
    const std::string project = seeded_project(static_cast<int>(state.range(0)));
    bench::serve(state, R"({"op": "save_project", "args": [)" + project + "]}");
}

void BM_ListProjects(benchmark::State& state) {
    seeded_project(static_cast<int>(state.range(0)));
    bench::serve(state, R"({"op": "list_projects", "args": []})");
}

BENCHMARK(BM_KeywaysStart)->Arg(30000)->Arg(120000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywaysParse)->Arg(120000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProject)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProject)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListProjects)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
