// A recorded system's speed targets, on system B's 101,011 keys recorded as a survey (each key
// under its parent; each change key its own lock with the keys above it, and an entry door per
// level-2 master: 100,010 locks):
//   survey_build and survey_audit as tolvik-bridge answers them (request parsed, record read
//   and checked, answer text written): each under 1 s on one core and under 1 GiB (peak_MiB;
//   run one case per process to read it, --benchmark_filter=<case>)
//   the same record held for the window (survey_held: the summary only), a window of 100 keys
//   and of 100 locks from its middle, and the held record's audit summary
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/json.h"
#include "keysys/generate.h"

namespace {

using namespace tolvik;
namespace ks = tolvik::keysys;
using core::Json;

// System B's keys and locks as a project's survey: a room lock per change key (it and the keys
// above it) and an entry door per level-2 master (the top key, the master and every key beneath
// it), as the generated system is pinned.
std::string survey_project() {
    const ks::Generation gen = ks::generate(ks::DEFAULT_KEYWAYS(), Json::parse(bench::SYSTEM_B));
    Json keys = Json::array(), rooms = Json::array();
    std::vector<Json> doors;
    std::vector<int> door_of(gen.nodes.size(), -1);
    for (size_t i = 0; i < gen.nodes.size(); ++i) {
        const ks::KeyNode& n = gen.nodes[i];
        Json key = Json::object();
        key["tag"] = n.id;
        key["bitting"] = n.bitting;
        key["under"] = gen.parent_id(n);
        keys.push_back(std::move(key));
        if (n.level == 2) {
            door_of[i] = static_cast<int>(doors.size());
            doors.push_back(Json{{"label", "Entry " + n.id}, {"keys", Json::array({gen.nodes[0].id})}});
        } else if (n.level > 2) {
            door_of[i] = door_of[static_cast<size_t>(n.parent)];
        }
        if (door_of[i] >= 0) doors[static_cast<size_t>(door_of[i])]["keys"].push_back(n.id);
        if (n.level != gen.levels) continue;
        Json listed = Json::array();
        for (const ks::KeyNode* k = &n;; k = &gen.nodes[static_cast<size_t>(k->parent)]) {
            listed.push_back(k->id);
            if (k->parent < 0) break;
        }
        rooms.push_back(Json{{"label", "Room " + n.id}, {"keys", std::move(listed)}});
    }
    for (Json& door : doors) rooms.push_back(std::move(door));
    Json survey = Json::object();
    survey["keyway"] = "SC1";
    survey["keys"] = std::move(keys);
    survey["locks"] = std::move(rooms);
    Json project = Json::object();
    project["name"] = "bench";
    project["survey"] = std::move(survey);
    return core::dump_compact(project);
}

const std::string& project_text() {
    static const std::string text = survey_project();
    return text;
}

std::string request(const char* op) { return std::string(R"({"op": ")") + op + R"(", "args": [)" + project_text() + "]}"; }

void B_bridge_survey_build(benchmark::State& state) { bench::serve(state, request("survey_build")); }
void B_bridge_survey_audit(benchmark::State& state) { bench::serve(state, request("survey_audit")); }

std::string held_request() {
    return R"({"op": "survey_held", "args": ["bench.json", )" + project_text() + "]}";
}
void B_bridge_survey_held(benchmark::State& state) { bench::serve(state, held_request()); }

std::string window_request(const char* op, const std::string& handle) {
    return std::string(R"({"op": ")") + op + R"(", "args": [")" + handle + R"(", {"first": 50000, "count": 100}]})";
}
void B_bridge_survey_held_windows(benchmark::State& state) {
    const std::string handle = bench::held_handle(held_request());
    bool keys = false;
    bench::serve_each(state, [&] {
        keys = !keys;
        return window_request(keys ? "survey_held_keys" : "survey_held_locks", handle);
    });
}
void B_bridge_survey_held_audit(benchmark::State& state) {
    const std::string handle = bench::held_handle(held_request());
    bench::serve(state, R"({"op": "survey_held_audit", "args": [")" + handle + R"(", {}]})");
}

}  // namespace

BENCHMARK(B_bridge_survey_build)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(B_bridge_survey_audit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(B_bridge_survey_held)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(B_bridge_survey_held_windows)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(B_bridge_survey_held_audit)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
