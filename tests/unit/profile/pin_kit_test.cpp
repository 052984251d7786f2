/*
 * Covers the pinning kit totals for a generated system: cylinder and chamber counts, bottom pins
 * by depth and master wafers by step. It also checks their JSON form and that the streamed writer
 * gives identical text. A second test checks wafer lengths in inches for several keyways, and a
 * third repeats the sample under a comma-decimal locale fixture.
 */
#include <gtest/gtest.h>

#include "../comma_locale.h"
#include "core/json_writer.h"
#include "profile/pin_kit.h"
#include "../keysys/sample.h"

namespace ks = tolvik::keysys;
namespace pf = tolvik::profile;
using tolvik::core::Json;

TEST(PinKit, SampleSystemWithAndWithoutDoors) {
    ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), tolvik::testing::sample_system());
    auto rooms = ks::pinning(g);
    auto doors = ks::entry_doors(g);
    pf::PinKit kit = pf::pin_kit(g, rooms, doors);
    Json j = pf::to_json(kit);
    // In the sample, 32 change and 8 door cylinders make 40, and at five chambers each that gives
    // 200 chambers, top pins and springs. Bottom counts also sum to 200 and master counts to 144.
    // Each wafer's inches are its steps × 0.015, as 2 × 0.015 = 0.03.
    EXPECT_EQ(j.dump(),
              R"({"cylinders":40,"change_cylinders":32,"door_cylinders":8,"chambers":200,"top_pins":200,)"
              R"("springs":200,"bottoms":[{"depth":0,"count":50},{"depth":1,"count":40},{"depth":2,"count":50},)"
              R"({"depth":3,"count":40},{"depth":4,"count":20}],"masters":[{"steps":2,"inches":0.03,"count":80},)"
              R"({"steps":4,"inches":0.06,"count":48},{"steps":6,"inches":0.09,"count":8},)"
              R"({"steps":8,"inches":0.12,"count":8}],"master_total":144,"inc":0.015})");
    std::string text;
    tolvik::core::JsonWriter out(text);
    // The writer must produce the same text as the compact dump of to_json.
    pf::write(out, kit);
    EXPECT_EQ(text, tolvik::core::dump_compact(j));

    // Without door cylinders only the 32 rooms count, giving 32 × 5 = 160 chambers.
    pf::PinKit rooms_only = pf::pin_kit(g, rooms);
    EXPECT_EQ(rooms_only.cylinders, 32);
    EXPECT_EQ(rooms_only.chambers, 160);
    EXPECT_EQ(rooms_only.door_cylinders, 0);
}

TEST(PinKit, WaferInchesAreRoundedToFourPlaces) {
    Json s = tolvik::testing::sample_system();
    struct Case {
        const char* keyway;
        std::vector<int> tmk;
        std::vector<int> opts;  // chamber 5 at level 2, one option: a wafer of |opt - tmk| steps
        double inches;
    };
    const Case cases[] = {
        {"CR", {2, 4, 1, 3, 0, 0}, {3}, 0.0465},     // 3 steps of 0.0155
        {"BEST", {2, 4, 1, 3, 0, 0, 0}, {2}, 0.025},  // 2 steps of 0.0125
        {"KW1", {2, 4, 1, 3, 1}, {4}, 0.069},         // 3 steps of 0.023
    };
    // Each wafer is |opt - tmk[4]| steps; for KW1, tmk 1 and option 4 give three steps.
    for (const Case& c : cases) {
        Json sys = Json::parse(R"({"levels": 2, "chambers": [{}, {}, {}, {}, {"role": 2}]})");
        sys["keyway"] = c.keyway;
        sys["tmk"] = c.tmk;
        sys["chambers"][4]["opts"] = c.opts;
        ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), sys);
        pf::PinKit kit = pf::pin_kit(g, ks::pinning(g));
        ASSERT_EQ(kit.masters.size(), 1u) << c.keyway;
        // EXPECT_EQ compares doubles exactly, so the kit's inches must equal a literal such as
        // 0.069 bit for bit.
        EXPECT_EQ(kit.masters[0].inches, c.inches) << c.keyway;
    }
}

class KitUnderACommaLocale : public CommaLocale {};

TEST_F(KitUnderACommaLocale, WaferLengthsAreTheSame) {
    // The window runs under the user's locale: a decimal comma must not turn 0.03 in into 0.
    ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), tolvik::testing::sample_system());
    pf::PinKit kit = pf::pin_kit(g, ks::pinning(g), ks::entry_doors(g));
    ASSERT_EQ(kit.masters.size(), 4u);
    const double inches[] = {0.03, 0.06, 0.09, 0.12};
    // Each length must equal the default-locale value exactly, not merely closely.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(kit.masters[i].inches, inches[i]) << i;
}
