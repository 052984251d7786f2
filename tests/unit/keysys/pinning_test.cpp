#include <gtest/gtest.h>

#include "core/error.h"
#include "core/json_writer.h"
#include "keysys/pinning.h"
#include "sample.h"

namespace ks = tolvik::keysys;
using tolvik::core::Error;
using tolvik::core::Json;
using tolvik::testing::sample_system;

namespace {

std::string stacks(const ks::Cylinder& c) {
    std::string out;
    for (const auto& s : c.chambers) out += to_json(s).dump() + "\n";
    return out;
}

}  // namespace

TEST(Stack, DistinctDepthsWithWafersBetween) {
    ks::ChamberStack s = ks::_stack({6, 2, 2, 0, 6});
    EXPECT_EQ(s.bottom, 0);
    EXPECT_EQ(s.wafers, (std::vector<int>{2, 4}));
    EXPECT_EQ(s.depths, (std::vector<int>{0, 2, 6}));
    EXPECT_EQ(to_json(ks::_stack({3})).dump(), R"({"bottom":3,"wafers":[],"depths":[3]})");
}

TEST(Pinning, RoomCylindersOfTheSampleSystem) {
    ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), sample_system());
    auto rooms = ks::pinning(g);
    ASSERT_EQ(rooms.size(), 32u);
    const ks::Cylinder& ck1 = rooms[0];
    EXPECT_EQ(ck1.label, "111");
    EXPECT_EQ(ck1.sub, "40132");
    EXPECT_EQ(ck1.opens, "TMK, 110, 111");
    EXPECT_EQ(stacks(ck1),
              "{\"bottom\":2,\"wafers\":[2],\"depths\":[2,4]}\n"
              "{\"bottom\":0,\"wafers\":[4],\"depths\":[0,4]}\n"
              "{\"bottom\":1,\"wafers\":[],\"depths\":[1]}\n"
              "{\"bottom\":3,\"wafers\":[],\"depths\":[3]}\n"
              "{\"bottom\":0,\"wafers\":[2],\"depths\":[0,2]}\n");
    EXPECT_EQ(ck1.phantom, 8u);
    EXPECT_EQ(ck1.rows, 2);
    EXPECT_EQ(ck1.kind, "room");
    EXPECT_EQ(ck1.takes, 1);
    EXPECT_EQ(rooms[31].label, "184");

    Json j = to_json(ck1);
    std::vector<std::string> members;
    for (auto it = j.begin(); it != j.end(); ++it) members.push_back(it.key());
    EXPECT_EQ(members, (std::vector<std::string>{"label", "sub", "chambers", "phantom", "opens", "kind", "takes", "rows"}));
    std::string text;
    tolvik::core::JsonWriter out(text);
    ks::write(out, ck1);
    EXPECT_EQ(text, tolvik::core::dump_compact(j));

    // A TMK code leads the opens text.
    Json coded = sample_system();
    coded["coding"]["tmk_code"] = "AA";
    EXPECT_EQ(ks::pinning(ks::generate(ks::DEFAULT_KEYWAYS(), coded))[0].opens, "AA, 110, 111");
}

TEST(Pinning, EntryDoorsOfTheSampleSystem) {
    ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), sample_system());
    auto doors = ks::entry_doors(g);
    ASSERT_EQ(doors.size(), 8u);
    const ks::Cylinder& d = doors[0];
    EXPECT_EQ(d.label, "Entry 110");
    EXPECT_EQ(d.sub, "40130");
    EXPECT_EQ(d.opens, "TMK, 110, + all 4 keys in the group");
    EXPECT_EQ(stacks(d),
              "{\"bottom\":2,\"wafers\":[2],\"depths\":[2,4]}\n"
              "{\"bottom\":0,\"wafers\":[4],\"depths\":[0,4]}\n"
              "{\"bottom\":1,\"wafers\":[],\"depths\":[1]}\n"
              "{\"bottom\":3,\"wafers\":[],\"depths\":[3]}\n"
              "{\"bottom\":0,\"wafers\":[2,2,2,2],\"depths\":[0,2,4,6,8]}\n");
    EXPECT_EQ(d.phantom, 20u);
    EXPECT_EQ(d.rows, 5);
    EXPECT_EQ(d.kind, "door");
    EXPECT_EQ(d.takes, 4);
    // The door's opens text starts with the word TMK whatever the TMK's code.
    Json coded = sample_system();
    coded["coding"]["tmk_code"] = "AA";
    EXPECT_EQ(ks::entry_doors(ks::generate(ks::DEFAULT_KEYWAYS(), coded))[7].opens, "TMK, 180, + all 4 keys in the group");
    coded["coding"]["enabled"] = false;
    EXPECT_EQ(ks::entry_doors(ks::generate(ks::DEFAULT_KEYWAYS(), coded))[7].label, "Entry M2-8");
}

TEST(Pinning, ShapesOfSystems) {
    {  // two levels: no doors, rooms pinned for the TMK and the change key
        Json s = sample_system();
        s["levels"] = 2;
        ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), s);
        EXPECT_TRUE(ks::entry_doors(g).empty());
        auto rooms = ks::pinning(g);
        ASSERT_EQ(rooms.size(), 8u);
        EXPECT_EQ(rooms[0].opens, "TMK, 11");
        EXPECT_EQ(rooms[0].phantom, 4u);
    }
    {  // four levels: a door holds its whole group, two levels deep
        Json s = sample_system();
        s["levels"] = 4;
        s["chambers"][3] = {{"role", 4}, {"opts", {5, 7}}};
        ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), s);
        auto doors = ks::entry_doors(g);
        ASSERT_EQ(doors.size(), 8u);
        EXPECT_EQ(doors[0].takes, 8);
        EXPECT_EQ(doors[0].phantom, 2u * 2u * 1u * 3u * 5u);
        auto rooms = ks::pinning(g);
        ASSERT_EQ(rooms.size(), 64u);
        EXPECT_EQ(rooms[0].opens, "TMK, 1100, 1110, 1111");
    }
    {  // the last level makes no keys: no rooms, and doors with no keys in their group
        Json s = sample_system();
        s["chambers"][4]["opts"] = Json::array();
        ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), s);
        EXPECT_TRUE(ks::pinning(g).empty());
        auto doors = ks::entry_doors(g);
        ASSERT_EQ(doors.size(), 8u);
        EXPECT_EQ(doors[0].opens, "TMK, 110, + all 0 keys in the group");
        EXPECT_EQ(doors[0].takes, 0);
        EXPECT_EQ(doors[0].phantom, 4u);
    }
    {  // one level: the TMK alone has a cylinder
        Json s = sample_system();
        s["levels"] = 1;
        auto rooms = ks::pinning(ks::generate(ks::DEFAULT_KEYWAYS(), s));
        ASSERT_EQ(rooms.size(), 1u);
        EXPECT_EQ(rooms[0].label, "TMK");
        EXPECT_EQ(rooms[0].opens, "TMK");
        EXPECT_EQ(rooms[0].phantom, 1u);
        EXPECT_EQ(rooms[0].rows, 1);
    }
}

TEST(Pinning, FailsWithoutAChamberPerCut) {
    Json s = sample_system();
    s["tmk"] = {2, 4, 1, 3};
    s["chambers"][4]["role"] = 1;
    s["levels"] = 2;
    ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), s);
    try {
        ks::pinning(g);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "the TMK has 4 cuts, but the keyway has 5 chambers; give a cut for every chamber");
    }
    Json none = Json::parse(R"({"keyway": "ZZ", "pins": 0, "levels": 1, "tmk": [], "chambers": []})");
    EXPECT_THROW(ks::pinning(ks::generate(ks::DEFAULT_KEYWAYS(), none)), Error);
}

TEST(Pinning, PhantomCountsBeyondSixtyFourBitsAreRefused) {
    // A keyway has at most 12 chambers, so no system description comes near this; the generation
    // is widened by hand to show that the count still refuses to wrap. Every chamber takes two
    // shear lines (the TMK's 0 and the change key's 2).
    auto widened = [](int pins) {
        Json s = Json::parse(R"({"keyway": "ZZ", "pins": 1, "levels": 2, "tmk": [0],
            "chambers": [{"role": 2, "opts": [2]}]})");
        ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), s);
        g.spec.pins = pins;
        g.nodes[0].cuts.assign(static_cast<size_t>(pins), 0);
        g.nodes[1].cuts.assign(static_cast<size_t>(pins), 2);
        return g;
    };
    try {
        ks::pinning(widened(70));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), tolvik::core::ErrorKind::Limit);
        EXPECT_EQ(std::string(e.what()),
                  "cylinder \"1\" turns for more than 18446744073709551615 bittings, more than the program can count");
    }
    EXPECT_EQ(ks::pinning(widened(63))[0].phantom, 1ull << 63);  // 2 to the power 63 still fits
}

TEST(Pinning, CutsFarApartArePinnedAlike) {
    // Cuts within a few depth numbers of each other and cuts 90 apart take the same way through
    // the stacks.
    for (int far : {0, 88}) {
        Json s = Json::parse(R"({"keyway": "WIDE", "pins": 3, "dmin": 0, "dmax": 99, "levels": 3,
            "tmk": [2, 4, 6], "chambers": [{"role": 2, "opts": [4, 0]}, {}, {"role": 3, "opts": [8, 0]}]})");
        s["chambers"][2]["opts"][0] = 8 + far;
        ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), s);
        auto rooms = ks::pinning(g);
        auto doors = ks::entry_doors(g);
        ASSERT_EQ(rooms.size(), 4u);
        ASSERT_EQ(doors.size(), 2u);
        EXPECT_EQ(to_json(rooms[0].chambers[2]),
                  Json({{"bottom", 6}, {"wafers", {2 + far}}, {"depths", {6, 8 + far}}})) << far;
        EXPECT_EQ(to_json(doors[1].chambers[0]), Json({{"bottom", 0}, {"wafers", {2}}, {"depths", {0, 2}}})) << far;
        EXPECT_EQ(to_json(doors[1].chambers[2]),
                  Json({{"bottom", 0}, {"wafers", {6, 2 + far}}, {"depths", {0, 6, 8 + far}}})) << far;
        EXPECT_EQ(doors[1].phantom, 2u * 1u * 3u);
        EXPECT_EQ(doors[1].rows, 3);
    }
}

// A system large enough to be pinned in two halves at once: the cylinders come out in the order of
// their change keys, each pinned for its key and the TMK alone.
TEST(Pinning, ALargeSystemPinnedInHalvesKeepsKeyOrder) {
    Json s = sample_system();
    s["levels"] = 2;
    for (int c = 0; c < 5; ++c) s["chambers"][c] = {{"role", 2}, {"opts", {0, 1, 2, 3, 4, 5, 6, 7}}};
    const ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), s);
    const auto rooms = ks::pinning(g);
    ASSERT_EQ(rooms.size(), 32768u);
    const std::vector<int>& tmk = g.nodes[0].cuts;
    size_t at = 0;
    for (const ks::KeyNode& n : g.nodes) {
        if (n.level != 2) continue;
        const ks::Cylinder& room = rooms[at++];
        ASSERT_EQ(room.sub, n.bitting);
        for (size_t ch = 0; ch < n.cuts.size(); ++ch)
            ASSERT_EQ(room.chambers[ch].depths, ks::_stack({tmk[ch], n.cuts[ch]}).depths) << n.id << " chamber " << ch + 1;
    }
    EXPECT_EQ(at, rooms.size());
}
