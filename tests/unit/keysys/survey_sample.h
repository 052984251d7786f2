#pragma once
// A small surveyed system: GM 35562 on top, masters A and B under it, three change keys under A
// and two under B, chamber 4 progressed 0-3-6-9 around the top key's 6. Entry B is the door both
// of B's change keys turn.
#include "core/json.h"

namespace tolvik::testing {

inline core::Json surveyed_system() {
    return core::Json::parse(R"({
        "keyway": "SC1",
        "keys": [
            {"tag": "GM", "bitting": "35562", "under": ""},
            {"tag": "A", "bitting": "55562", "under": "GM"},
            {"tag": "B", "bitting": "75562", "under": "GM"},
            {"tag": "A1", "bitting": "55502", "under": "A"},
            {"tag": "A2", "bitting": "55532", "under": "A"},
            {"tag": "A3", "bitting": "55565", "under": "A"},
            {"tag": "B1", "bitting": "75502", "under": "B"},
            {"tag": "B2", "bitting": "75532", "under": "B"}],
        "locks": [
            {"label": "Store A", "keys": ["A", "GM"]},
            {"label": "101", "keys": ["A1", "A", "GM"]},
            {"label": "102", "keys": ["A2", "A", "GM"]},
            {"label": "103", "keys": ["A3", "A", "GM"]},
            {"label": "201", "keys": ["B1", "B", "GM"]},
            {"label": "Entry B", "keys": ["B1", "B", "GM", "B2"]},
            {"label": "202", "keys": ["B2", "B", "GM"]}]})");
}

}  // namespace tolvik::testing
