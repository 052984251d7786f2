/*
 * Builds the window's menu bar once and describes it as JSON for the page, with or without
 * shortcut keys. Items carry a command that `choose` hands to the page as script. The single item
 * without a command, Exit, closes the window instead. The "Print and export" menu is made from the
 * export kinds, grouped by their tags.
 */
#include "app/menu.h"

#include "app/export_kinds.h"

namespace tolvik::app {

namespace {

MenuItem item(const char* label, const char* command, Shortcut shortcut = Shortcut::None) {
    // A command item; its command is what `choose` passes to `App.menu` in the page.
    return MenuItem{false, label, std::string(command), shortcut};
}
MenuItem separator() { return MenuItem{true, "", std::nullopt, Shortcut::None}; }
// Exit has no command, which is what makes `choose` close the window rather than run a script.
MenuItem exit_item() { return MenuItem{false, "Exit", std::nullopt, Shortcut::Quit}; }

// One item per export kind, "x:" + its kind; a separator between print-outs of different tags.
std::vector<MenuItem> print_items() {
    std::vector<MenuItem> items;
    const char* tag = nullptr;
    for (const ExportKind& k : EXPORTS()) {
        // A separator goes in each time the tag changes between neighbouring kinds: tags A, A, B
        // give item, item, separator, item, and a tag that comes back after another gets a
        // separator again.
        if (tag && std::string(tag) != k.tag) items.push_back(separator());
        tag = k.tag;
        items.push_back(item(k.label, ("x:" + std::string(k.kind)).c_str()));
    }
    return items;
}

}  // namespace

const std::vector<Menu>& menu() {
    // Built on first use and kept for the program's life, so every caller sees the same items.
    static const std::vector<Menu> bar = {
        {"File",
         {item("New project", "new", Shortcut::New), item("Open project from a file...", "open", Shortcut::Open),
          item("Import bitting list...", "survey:import"),
          separator(), item("Save project", "save", Shortcut::Save), item("Save a copy...", "savecopy"), separator(),
          item("Back up all projects...", "backup"), item("Restore from a backup...", "restore"), separator(),
          item("Open data folder", "folder"), separator(), exit_item()}},
        {"Print and export", print_items()},
        {"Settings",
         {item("Business details...", "set:business"), item("App colours...", "set:app"),
          item("Print colours...", "set:print")}},
        {"Help", {item("How this works", "guide"), item("About", "about")}},
    };
    return bar;
}

namespace {

core::Json bar_json(bool with_shortcuts) {
    core::Json bar = core::Json::array();
    for (const Menu& m : menu()) {
        core::Json items = core::Json::array();
        for (const MenuItem& it : m.items) {
            if (it.separator) {
                items.push_back({{"separator", true}});
            } else {
                core::Json entry = core::Json::object();
                entry["label"] = it.label;
                entry["command"] = it.command ? core::Json(*it.command) : core::Json(nullptr);
                // An item gets a "shortcut" field only when shortcuts are asked for and its text
                // is not empty.
                const std::string keys = with_shortcuts ? shortcut_text(it.shortcut) : "";
                if (!keys.empty()) entry["shortcut"] = keys;
                items.push_back(std::move(entry));
            }
        }
        core::Json menu_entry = core::Json::object();
        menu_entry["title"] = m.title;
        menu_entry["items"] = std::move(items);
        bar.push_back(std::move(menu_entry));
    }
    return bar;
}

}  // namespace

core::Json menu_json() { return bar_json(false); }

core::Json menu_with_shortcuts_json() { return bar_json(true); }

std::string shortcut_text(Shortcut shortcut) {
    switch (shortcut) {
        case Shortcut::New: return "Ctrl+N";
        case Shortcut::Open: return "Ctrl+O";
        case Shortcut::Save: return "Ctrl+S";
#ifdef _WIN32
        // No shortcut text on Windows, so the Exit item shows none there.
        case Shortcut::Quit: return "";
#else
        case Shortcut::Quit: return "Ctrl+Q";
#endif
        case Shortcut::None: break;
    }
    return "";
}

std::string go(const std::string& cmd) { return "App.menu('" + cmd + "')"; }

void choose(Platform& platform, const MenuItem& item) {
    // Separators do nothing when chosen.
    if (item.separator) return;
    if (item.command) {
        platform.run_script(go(*item.command));
    } else {
        platform.close_window();
    }
}

}  // namespace tolvik::app
