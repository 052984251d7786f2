// What is worked out from a held design and kept with it (an audit, an order) lives exactly as long
// as the design: a new design of the document starts with nothing kept, and its old handle is refused.
#include <gtest/gtest.h>

#include <string>

#include "app/held_designs.h"
#include "app/paths.h"
#include "core/error.h"
#include "profile/design.h"
#include "fixture.h"

namespace tolvik::app::testing {
namespace {

using core::Json;

class HeldKeptTest : public DataFolder {};

std::string handle_of(const std::string& summary) { return Json::parse(summary)["handle"].get<std::string>(); }

TEST_F(HeldKeptTest, KeptWithTheDesignAndDroppedWithIt) {
    HeldDesigns designs;
    const Json system = SAMPLE()["system"];
    const Json first = handle_of(designs.design(ctx().keyways(), "a.json", system, nullptr));
    EXPECT_EQ(designs.kept(first, "audit"), nullptr);
    EXPECT_EQ(designs.held_design(first)->gen.nodes.size(), 41u);

    designs.keep(first, "audit", std::make_shared<const int>(7));
    designs.keep(first, "audit", std::make_shared<const int>(8));
    EXPECT_EQ(*designs.kept_as<int>(first, "audit"), 8);
    EXPECT_EQ(designs.kept(first, "order"), nullptr);

    const Json second = handle_of(designs.design(ctx().keyways(), "a.json", system, nullptr));
    EXPECT_EQ(designs.kept(second, "audit"), nullptr);
    try {
        designs.kept(first, "audit");
        FAIL() << "a replaced design's handle was answered";
    } catch (const core::Error& e) {
        EXPECT_NE(std::string(e.what()).find("is not held any more"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace tolvik::app::testing
