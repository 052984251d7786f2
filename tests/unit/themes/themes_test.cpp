/*
 * Checks the theme tables against each other and against the lookups that pick from them. Unknown
 * or ill-typed ids fall back to the brass palette, window themes and print palettes pair up id by
 * id, and the catalogue lists each table as an array with '#'-prefixed colours.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "themes/themes.h"

using tolvik::core::Json;
namespace themes = tolvik::themes;

TEST(PrintTheme, KnownIdsAndFallback) {
    EXPECT_EQ(themes::print_theme("plain")["name"], "Plain black & white");
    EXPECT_EQ(themes::print_theme("plain")["bad_soft"], "DDDDDD");
    EXPECT_EQ(themes::print_theme("forge")["bad"], "9E2B2B");
    // Ids match case-sensitively and only as strings: null, a number, an empty string or "Brass"
    // all get the default palette.
    for (const Json& tid : {Json("nope"), Json(nullptr), Json(3), Json(""), Json("Brass")})
        EXPECT_EQ(themes::print_theme(tid)["name"], "Brass & stone") << tid.dump();
}

// An id known only as a print palette, such as "plain", is no window theme, so it falls back like
// an unknown one.
TEST(AppTheme, PrintOnlyIdFallsBackToDefault) {
    EXPECT_EQ(themes::app_theme("plain")["name"], "Brass & stone");
    EXPECT_EQ(themes::app_theme(nullptr)["name"], "Brass & stone");
    EXPECT_EQ(themes::app_theme("graphite")["dark"]["side"], "#0F1113");
}

TEST(Tables, SharedIdsNamesAndAccentsAgree) {
    // The window themes and the print palettes come in pairs; a typo in either shows here.
    const Json& app = themes::APP_THEMES();
    const Json& print = themes::PRINT_THEMES();
    ASSERT_EQ(app.size(), 6u);
    ASSERT_EQ(print.size(), 7u);
    // The iterators advance together, so both tables must list shared ids in the same order; the
    // seventh print entry is never reached by the loop.
    auto a = app.begin();
    auto p = print.begin();
    for (; a != app.end(); ++a, ++p) {
        EXPECT_EQ(a.key(), p.key());
        EXPECT_EQ((*a)["name"], (*p)["name"]);
        EXPECT_EQ((*a)["light"]["accent"].get<std::string>(), "#" + (*p)["accent"].get<std::string>());
    }
    // After the loop p rests on that seventh entry, which must be the print-only "plain".
    EXPECT_EQ(p.key(), "plain");

    const std::regex hash_hex("#[0-9A-F]{6}");
    const std::regex bare_hex("[0-9A-F]{6}");
    for (const auto& [id, theme] : app.items()) {
        ASSERT_EQ(theme.size(), 3u) << id;
        for (const char* mode : {"light", "dark"}) {
            const Json& m = theme[mode];
            ASSERT_EQ(m.size(), 4u);
            int i = 0;
            for (const char* slot : {"accent", "accent_ink", "accent_soft", "side"}) {
                EXPECT_EQ(std::next(m.begin(), i++).key(), slot);
                EXPECT_TRUE(std::regex_match(m[slot].get<std::string>(), hash_hex)) << id << mode << slot;
            }
        }
    }
    for (const auto& [id, pal] : print.items()) {
        ASSERT_EQ(pal.size(), 11u) << id;
        // The first entry of each palette is skipped; the other ten must be six upper-case hex
        // digits without '#'.
        for (auto it = std::next(pal.begin()); it != pal.end(); ++it)
            EXPECT_TRUE(std::regex_match(it->get<std::string>(), bare_hex)) << id << it.key();
    }
}

TEST(Catalogue, ShapeAndHashedColours) {
    const Json c = themes::catalogue();
    std::vector<std::string> keys;
    for (const auto& [k, v] : c.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"app", "print", "default_app", "default_print"}));
    ASSERT_EQ(c["app"].size(), 6u);
    ASSERT_EQ(c["print"].size(), 7u);
    EXPECT_EQ(c["app"][1].dump(),
              R"({"id":"steel","name":"Steel blue","light":{"accent":"#38708F","accent_ink":"#FFFFFF",)"
              R"("accent_soft":"#E1ECF3","side":"#1F2933"},"dark":{"accent":"#5FA8CE",)"
              R"("accent_ink":"#0E1A22","accent_soft":"#1E3340","side":"#0E161C"}})");
    // Catalogue print entries add '#' to the bare hex the table stores, and keep only id, name and
    // three colours.
    EXPECT_EQ(c["print"][6].dump(),
              R"({"id":"plain","name":"Plain black & white","accent":"#000000","head":"#E8E8E8","master":"#F0F0F0"})");
    EXPECT_EQ(c["default_app"], "brass");
    EXPECT_EQ(c["default_print"], "brass");
}
