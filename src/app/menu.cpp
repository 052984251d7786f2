#include "app/menu.h"

namespace tolvik::app {

namespace {

MenuItem item(const char* label, const char* command) { return MenuItem{false, label, std::string(command)}; }
MenuItem separator() { return MenuItem{true, "", std::nullopt}; }
MenuItem exit_item() { return MenuItem{false, "Exit", std::nullopt}; }

}  // namespace

const std::vector<Menu>& menu() {
    static const std::vector<Menu> bar = {
        {"File",
         {item("New project", "new"), item("Open project from a file...", "open"), separator(),
          item("Save project", "save"), item("Save a copy...", "savecopy"), separator(),
          item("Back up all projects...", "backup"), item("Restore from a backup...", "restore"), separator(),
          item("Open data folder", "folder"), separator(), exit_item()}},
        {"Print and export",
         {item("Pinning chart - print sheet", "x:pin_html"), item("Pinning chart - Excel", "x:pin_xlsx"),
          separator(), item("Key schedule - print sheet", "x:sched_html"),
          item("Key schedule - Excel", "x:sched_xlsx"), separator(),
          item("Everything in one record - print sheet", "x:html"),
          item("Everything in one record - Excel", "x:xlsx"), separator(), item("Key order - Excel", "x:order_xlsx"),
          item("Key order - print sheet", "x:order_html"),
          item("Key order - csv for the cutting machine", "x:order_csv")}},
        {"Settings",
         {item("Business details...", "set:business"), item("App colours...", "set:app"),
          item("Print colours...", "set:print")}},
        {"Help", {item("How this works", "guide"), item("About", "about")}},
    };
    return bar;
}

core::Json menu_json() {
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

std::string go(const std::string& cmd) { return "App.menu('" + cmd + "')"; }

void choose(Platform& platform, const MenuItem& item) {
    if (item.separator) return;
    if (item.command) {
        platform.run_script(go(*item.command));
    } else {
        platform.close_window();
    }
}

}  // namespace tolvik::app
