// The small rules of the shell: file names from outside, project file stems, the decoder log's
// line breaks, the choice of the data folder and the menu's script texts.
#include <gtest/gtest.h>

#include <fstream>

#include "app/decoder_log.h"
#include "app/headless_platform.h"
#include "app/menu.h"
#include "app/names.h"
#include "app/projects.h"
#include "core/error.h"
#include "fixture.h"

namespace tolvik::app::testing {
namespace {

// Only the text after the last forward or back slash is kept, so a folder part or drive prefix
// cannot reach outside the target folder; "...json" and leading spaces pass unchanged. A name
// whose last part is empty, "." or "..", as with "dir/" or "a/..", is refused.
TEST(FileNames, OnlyTheLastComponentIsUsed) {
    const std::pair<const char*, const char*> kept[] = {
        {"plain.json", "plain.json"},       {"../up.json", "up.json"},        {"..\\..\\win.json", "win.json"},
        {"/etc/abs.json", "abs.json"},      {"C:\\Users\\x\\c.json", "c.json"}, {"a/b\\c/d.json", "d.json"},
        {"...json", "...json"},             {"  spaced .json", "  spaced .json"},
    };
    for (const auto& [given, expected] : kept) EXPECT_EQ(checked_file_name(given, "file"), expected) << given;
    for (const char* refused : {"", "/", "dir/", "dir\\", ".", "..", "a/..", "a\\.", "../.."}) {
        EXPECT_THROW(checked_file_name(refused, "file"), core::Error) << refused;
    }
    // The length is passed so the embedded NUL reaches the check; built from a plain char pointer
    // the view would stop at it.
    EXPECT_THROW(checked_file_name(std::string_view("a\0b.json", 8), "file"), core::Error);
    EXPECT_THROW(file_name_of(core::Json(5), "file"), core::Error);
}

// Each run of characters outside ASCII letters and digits, underscores included, becomes one
// underscore and the ends are trimmed: the two bytes of "ü" give a single "_", and a name with
// nothing left, such as the Greek one, falls back to "project".
TEST(Slug, Stems) {
    const std::pair<const char*, std::string> cases[] = {
        {"Cedar Court Apartments", "Cedar_Court_Apartments"},
        {"", "project"},
        {"  ?!  ", "project"},
        {"Müller & Söhne, 2nd floor", "M_ller_S_hne_2nd_floor"},
        {"__a__b__", "a_b"},
        {"../../etc/passwd", "etc_passwd"},
        {"a\\b", "a_b"},
        {"Ωμέγα", "project"},
    };
    for (const auto& [name, stem] : cases) EXPECT_EQ(slug(std::string_view(name)), stem) << name;
    // Stems are cut to 60 characters: 59 x's and " yz" become 59 x's and "_yz", 62 characters, and
    // the cut keeps 60.
    EXPECT_EQ(slug(std::string(70, 'x')), std::string(60, 'x'));
    // the cut comes after the ends are trimmed, so a long stem may end in "_"
    EXPECT_EQ(slug(std::string(59, 'x') + " yz"), std::string(59, 'x') + "_");
    // A null name and 0 both give the fallback stem, while 5 is refused.
    EXPECT_EQ(slug_of_name(core::Json(nullptr)), "project");
    EXPECT_EQ(slug_of_name(core::Json(0)), "project");
    EXPECT_THROW(slug_of_name(core::Json(5)), core::Error);
}

TEST(DecoderLog, SplitsAtEveryLineBreak) {
    using Lines = std::vector<std::string_view>;
    // CR LF counts as one break and a final break opens no empty line, so "a\r\nb\r\n" is two
    // lines; LF then CR is two breaks, giving the empty middle line. Several control characters
    // and three multi-byte sequences split too, while other multi-byte characters stay inside the
    // line.
    const std::pair<std::string, Lines> cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\x0b" "b\x0c" "c\x1c" "d\x1d" "e\x1e" "f", {"a", "b", "c", "d", "e", "f"}},
        {"a\xc2\x85" "b\xe2\x80\xa8" "c\xe2\x80\xa9" "d", {"a", "b", "c", "d"}},
        {"caf\xc3\xa9\xc2\xa0x", {"caf\xc3\xa9\xc2\xa0x"}},  // no break space is not a break
        {"\xe2\x80\xa7x", {"\xe2\x80\xa7x"}},
        {"  \n", {"  "}},
    };
    for (const auto& [text, lines] : cases) EXPECT_EQ(split_lines(text), lines) << text;
}

class DataFolderChoice : public DataFolder {};

// A non-empty TOLVIK_DATA wins even over both markers, while an empty one counts as unset.
// portable.txt keeps the data beside the program even when APPDATA is set, and installed.txt alone
// moves it to APPDATA/Tolvik, or to a Tolvik folder beside the program when APPDATA is unset.
TEST_F(DataFolderChoice, ByMarkersAndEnvironment) {
    const fs::path here = root_ / "prog";
    fs::create_directories(here);
    // Both markers are removed first so each case sees only its own; removing a missing entry is
    // not an error.
    auto markers = [&](bool portable, bool installed) {
        fs::remove(here / "portable.txt");
        fs::remove(here / "installed.txt");
        if (portable) std::ofstream(here / "portable.txt");
        if (installed) fs::create_directory(here / "installed.txt");  // any kind of entry counts
    };
    struct Case {
        bool portable, installed;
        std::optional<std::string> tolvik_data, appdata;
        fs::path expected;
    };
    const Case cases[] = {
        {false, false, std::nullopt, std::nullopt, here},
        {false, false, "", "/roaming", here},
        {true, true, "/chosen", std::nullopt, "/chosen"},
        {true, true, std::nullopt, "/roaming", here},
        {false, true, std::nullopt, std::nullopt, here / "Tolvik"},
        {false, true, std::nullopt, "/roaming", fs::path("/roaming") / "Tolvik"},
    };
    for (const Case& c : cases) {
        markers(c.portable, c.installed);
        EXPECT_EQ(_choose_data_dir(here, c.tolvik_data, c.appdata), c.expected);
        EXPECT_FALSE(fs::exists(here / ".tolvik_write_test"));
    }
    EXPECT_TRUE(_writable(here));
    EXPECT_FALSE(_writable(here / "missing"));
}

// The data folder is fixed when the context is made, so a later TOLVIK_DATA is ignored, and
// projects_dir makes its folder again after it is removed.
TEST_F(DataFolderChoice, ResolvedOnceForTheContext) {
    const fs::path first = ctx().data_dir();
    EXPECT_TRUE(fs::is_directory(first));
    set_env("TOLVIK_DATA", (root_ / "other").string());
    EXPECT_EQ(ctx().data_dir(), first);
    fs::remove_all(first / "projects");
    EXPECT_TRUE(fs::is_directory(ctx().projects_dir()));
}

// go wraps a command in an App.menu call; choosing the first File item sends the script for "new",
// while Exit sends none and closes the platform instead.
TEST(Menu, ItemsSendTheirCommandsAndExitCloses) {
    EXPECT_EQ(go("x:pin_html"), "App.menu('x:pin_html')");
    HeadlessPlatform platform;
    const Menu& file = menu().front();
    choose(platform, file.items.front());
    choose(platform, file.items.back());
    EXPECT_EQ(platform.scripts(), std::vector<std::string>{"App.menu('new')"});
    EXPECT_EQ(file.items.back().label, "Exit");
    EXPECT_TRUE(platform.closed());
}

}  // namespace
}  // namespace tolvik::app::testing
