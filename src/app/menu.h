#pragma once
// The menu bar as data: every item's label, command and keyboard shortcut, here and nowhere else
// (the Print and export menu comes from the table of export kinds). Menu items never call the back
// end themselves: each sends its command into the page as App.menu('<cmd>'); "Exit" has no
// command and closes the window.
#include <optional>
#include <string>
#include <vector>

#include "app/platform.h"
#include "core/json.h"

namespace tolvik::app {

// The platform's standard key for an item (Ctrl+N, Ctrl+O, Ctrl+S, Ctrl+Q or what the platform
// uses instead); the window maps each to its key sequence.
enum class Shortcut { None, New, Open, Save, Quit };

struct MenuItem {
    bool separator = false;
    std::string label;                   // empty for a separator
    std::optional<std::string> command;  // none for a separator and for "Exit"
    Shortcut shortcut = Shortcut::None;
};

struct Menu {
    std::string title;
    std::vector<MenuItem> items;
};

// The four menus, in order, with every item and separator.
const std::vector<Menu>& menu();

// The menu bar as JSON: [{"title": ..., "items": [{"label": ..., "command": ...}, {"separator": true}, ...]}, ...]
core::Json menu_json();

// The key of a standard shortcut as the page matches it: "Ctrl+S" ("Ctrl" is the Command key on a
// Mac), or "" where this platform has none (Windows has no standard key to quit).
std::string shortcut_text(Shortcut shortcut);

// The bridge operation `menu`: menu_json() with "shortcut": shortcut_text(...) after the command of
// each item that has one, so the page's keys run the same commands the menu bar's keys do.
core::Json menu_with_shortcuts_json();

// The script text that sends `cmd` to the page: App.menu('<cmd>').
std::string go(const std::string& cmd);

// What choosing `item` does: the page evaluates go(command), or the window closes for "Exit".
void choose(Platform& platform, const MenuItem& item);

}  // namespace tolvik::app
