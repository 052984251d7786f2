// Adding keys to a recorded system: system B (keyway SC1, 4 levels, 10 + 1,000 masters, 100,000
// change keys, options 0-9 in every chamber) recorded as a survey of 101,011 keys and a room lock
// per change key, and change keys asked for under one of its last-level masters. Target: the
// bridge's `survey_expand` (request read, record checked, proposal, answer) under 1 s and 1 GiB.
#include <string>

#include "bench_support.h"
#include "keysys/generate.h"
#include "keysys/survey_expand.h"

namespace {

using namespace tolvik;
namespace ks = tolvik::keysys;
using core::Json;

// System B as a locksmith would record it: every key under its parent, a lock per change key
// listing it and the keys above it.
const Json& system_b_survey() {
    static const Json survey = [] {
        const ks::Generation gen = ks::generate(ks::DEFAULT_KEYWAYS(), Json::parse(bench::SYSTEM_B));
        Json keys = Json::array(), locks = Json::array();
        for (const ks::KeyNode& n : gen.nodes) {
            Json key = Json::object();
            key["tag"] = n.id;
            key["bitting"] = n.bitting;
            key["under"] = gen.parent_id(n);
            keys.push_back(std::move(key));
            if (n.kind != ks::Kind::Change) continue;
            Json lock_keys = Json::array();
            for (int k = static_cast<int>(&n - gen.nodes.data()); k >= 0; k = gen.nodes[static_cast<size_t>(k)].parent)
                lock_keys.push_back(gen.nodes[static_cast<size_t>(k)].id);
            Json lock = Json::object();
            lock["label"] = n.id;
            lock["keys"] = std::move(lock_keys);
            locks.push_back(std::move(lock));
        }
        Json out = Json::object();
        out["keyway"] = "SC1";
        out["keys"] = std::move(keys);
        out["locks"] = std::move(locks);
        return out;
    }();
    return survey;
}

void B_expand_under_last_level_master(benchmark::State& state) {
    const ks::Survey s = ks::read_survey(ks::DEFAULT_KEYWAYS(), system_b_survey());
    ks::ExpandRequest r;
    r.under = 1 + 10;  // the first master of level 3
    r.count = 1;
    ks::Expansion e;
    for (auto _ : state) {
        e = ks::survey_expand(s, r);
        benchmark::DoNotOptimize(e.room);
    }
    state.counters["keys"] = static_cast<double>(s.keys.size());
    state.counters["room"] = static_cast<double>(e.room.value_or(-1));
    state.counters["peak_MiB"] = bench::peak_mib();
}

void B_bridge_survey_expand(benchmark::State& state) {
    Json request = Json::object();
    request["op"] = "survey_expand";
    Json project = Json::object();
    project["name"] = "bench";
    project["survey"] = system_b_survey();
    request["args"] = Json::array({std::move(project), Json::parse(R"({"under": "M3-1", "count": 1})")});
    bench::serve(state, core::dump_compact(request));
}

}  // namespace

BENCHMARK(B_expand_under_last_level_master)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(B_bridge_survey_expand)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
