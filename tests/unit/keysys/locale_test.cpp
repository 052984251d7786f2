// The window runs under the user's locale; a decimal comma must change nothing in the engine.
#include <gtest/gtest.h>

#include "../comma_locale.h"
#include "core/error.h"
#include "keysys/keyways.h"

namespace ks = tolvik::keysys;
using tolvik::core::Json;

class EngineUnderACommaLocale : public CommaLocale {};

TEST_F(EngineUnderACommaLocale, KeywayNumbersSentAsTextReadWithAPoint) {
    // What the keyway editor sends: every number as the text typed.
    const Json raw = Json::parse(R"({"pins": "6", "dmin": "0", "dmax": "9.0", "macs": "7",
        "root0": "0.335", "inc": "0.015", "first": "0.231", "space": "0.156"})");
    const Json k = ks::clean_keyway("SC4", raw);
    EXPECT_EQ(k["dmax"], 9);
    EXPECT_EQ(k["root0"], 0.335);
    EXPECT_EQ(k["inc"], 0.015);
    EXPECT_EQ(k["first"], 0.231);
    EXPECT_EQ(k["space"], 0.156);
    EXPECT_THROW(ks::clean_keyway("SC4", Json::parse(R"({"inc": "0,015"})")), tolvik::core::Error);
}
