#pragma once
// What the window takes from the application shell, in the forms the window uses.
#include <string>
#include <vector>

namespace tolvik::shell {

struct MenuEntry {
    bool separator = false;
    std::string label;
    std::string command;         // the menu command; empty for "Exit"
    std::string script;          // what the page evaluates when the item is chosen
    bool closes_window = false;  // "Exit"
};

struct MenuSpec {
    std::string title;
    std::vector<MenuEntry> entries;
};

// The menu bar, menus and items in order.
std::vector<MenuSpec> menu_bar();

// The window title.
std::string app_name();

// The data folder (resolved by the start-up's seeding), as text.
std::string data_folder();

// The ui folder inside the resource folder, as text.
std::string ui_folder();

}  // namespace tolvik::shell
