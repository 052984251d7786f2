// The menu bar as data: each item's keyboard shortcut sits with its label and command.
#include <gtest/gtest.h>

#include <map>

#include "app/menu.h"

namespace tolvik::app::testing {
namespace {

TEST(Menu, ShortcutsSitWithTheirItems) {
    std::map<std::string, Shortcut> given;
    for (const Menu& m : menu())
        for (const MenuItem& it : m.items)
            if (it.shortcut != Shortcut::None) given[it.label] = it.shortcut;
    const std::map<std::string, Shortcut> want = {{"New project", Shortcut::New},
                                                  {"Open project from a file...", Shortcut::Open},
                                                  {"Save project", Shortcut::Save},
                                                  {"Exit", Shortcut::Quit}};
    EXPECT_EQ(given, want);
}

}  // namespace
}  // namespace tolvik::app::testing
