/*
 * Builds two constant colour tables on first use and looks themes up in them by id. Window themes
 * pair a light and a dark mode of four '#'-prefixed colours; print palettes hold ten bare hex
 * colours, named by position through kSlots. app_theme and print_theme fall back to the default id
 * for any tid that is not a string or not a key. catalogue flattens both tables into arrays for
 * the settings dialog, adding '#' to the three print colours it exposes.
 */
#include "themes/themes.h"

#include <initializer_list>
#include <string>

namespace tolvik::themes {
namespace {

using core::Json;

Json _mode(const char* accent, const char* ink, const char* soft, const char* side) {
    Json m = Json::object();
    m["accent"] = accent;
    m["accent_ink"] = ink;
    m["accent_soft"] = soft;
    m["side"] = side;
    return m;
}

Json _app(const char* name, Json light, Json dark) {
    Json t = Json::object();
    t["name"] = name;
    t["light"] = std::move(light);
    t["dark"] = std::move(dark);
    return t;
}

// Slot order for _palette: the n-th colour given goes to the n-th name here, so each palette must
// list its colours in this order and give at most ten; every palette below gives exactly ten.
const char* const kSlots[] = {"accent", "head", "master", "band", "line",
                              "rule", "ink", "muted", "bad", "bad_soft"};

Json _palette(const char* name, std::initializer_list<const char*> colours) {
    Json p = Json::object();
    p["name"] = name;
    int i = 0;
    // Example: _palette("Plum", {"6D4C7D", "EEE4F2", ...}) sets accent to "6D4C7D", head to
    // "EEE4F2", and so on until bad_soft takes the tenth.
    for (const char* c : colours) p[kSlots[i++]] = c;
    return p;
}

Json _make_app() {
    // Keys are theme ids; DEFAULT_APP must be one of them, since _lookup's fallback reads it with
    // at().
    Json t = Json::object();
    t["brass"] = _app("Brass & stone", _mode("#B8862B", "#FFFFFF", "#F6EBD2", "#22262A"),
                      _mode("#D9A845", "#1B1F23", "#3A3120", "#101315"));
    t["steel"] = _app("Steel blue", _mode("#38708F", "#FFFFFF", "#E1ECF3", "#1F2933"),
                      _mode("#5FA8CE", "#0E1A22", "#1E3340", "#0E161C"));
    t["forge"] = _app("Forge copper", _mode("#B4522E", "#FFFFFF", "#F7E3D9", "#26201D"),
                      _mode("#E08155", "#1B1310", "#3E2820", "#14100E"));
    t["pine"] = _app("Pine green", _mode("#2F6B4F", "#FFFFFF", "#DFEDE5", "#1C2622"),
                     _mode("#5CB98A", "#0F1A15", "#1E3A2C", "#0D1411"));
    t["plum"] = _app("Plum", _mode("#6D4C7D", "#FFFFFF", "#EEE4F2", "#241F2A"),
                     _mode("#B48BC7", "#170F1B", "#332741", "#130F17"));
    t["graphite"] = _app("Graphite", _mode("#4B5158", "#FFFFFF", "#E6E8EA", "#202226"),
                         _mode("#9AA3AD", "#15181B", "#2C3138", "#0F1113"));
    return t;
}

Json _make_print() {
    // Print ids need not match the window ids: "plain" exists only here, so it is offered as a
    // print palette and never as a window theme.
    Json t = Json::object();
    t["brass"] = _palette("Brass & stone", {"B8862B", "EFEADF", "F6EBD2", "F6F6F3", "D7DAD3",
                                            "9AA093", "1B1F23", "6A7280", "B23A3A", "F7E0E0"});
    t["steel"] = _palette("Steel blue", {"38708F", "E1ECF3", "EDF4F8", "F5F8FA", "D3DDE4",
                                         "8FA5B2", "16212A", "63757F", "B23A3A", "F7E0E0"});
    t["forge"] = _palette("Forge copper", {"B4522E", "F7E3D9", "FBEEE7", "FAF6F4", "E0D2CB",
                                           "AD8E7F", "241A15", "7A6255", "9E2B2B", "F7DEDE"});
    t["pine"] = _palette("Pine green", {"2F6B4F", "DFEDE5", "EDF5F0", "F5F9F7", "CFDDD5",
                                        "8DA89A", "16211B", "5F7268", "B23A3A", "F7E0E0"});
    t["plum"] = _palette("Plum", {"6D4C7D", "EEE4F2", "F5EFF8", "F8F6FA", "DCD2E2",
                                  "9E8DA8", "1F1725", "6E6178", "B23A3A", "F7E0E0"});
    t["graphite"] = _palette("Graphite", {"4B5158", "E6E8EA", "F0F1F2", "F7F7F8", "D5D8DB",
                                          "969B9F", "1B1F23", "6A7280", "8E3030", "F1E2E2"});
    t["plain"] = _palette("Plain black & white", {"000000", "E8E8E8", "F0F0F0", "F8F8F8", "BFBFBF",
                                                  "808080", "000000", "595959", "000000", "DDDDDD"});
    return t;
}

// A tid that is a string and a key returns its entry; null, a number or an unknown name returns
// the fallback's entry. Example: print_theme("plain") gives the plain palette, while
// app_theme("plain") gives brass. The reference points into a static table and so stays valid for
// the whole run.
const Json& _lookup(const Json& table, const Json& tid, const char* fallback) {
    if (tid.is_string()) {
        auto it = table.find(tid.get<std::string>());
        if (it != table.end()) return *it;
    }
    return table.at(fallback);
}

}  // namespace

const core::Json& APP_THEMES() {
    // Built once, on the first call, as a function-local static; every later call returns the same
    // object.
    static const Json table = _make_app();
    return table;
}

const core::Json& PRINT_THEMES() {
    static const Json table = _make_print();
    return table;
}

const core::Json& app_theme(const core::Json& tid) { return _lookup(APP_THEMES(), tid, DEFAULT_APP); }

const core::Json& print_theme(const core::Json& tid) {
    return _lookup(PRINT_THEMES(), tid, DEFAULT_PRINT);
}

core::Json catalogue() {
    Json app = Json::array();
    for (const auto& [id, theme] : APP_THEMES().items()) {
        Json e = Json::object();
        e["id"] = id;
        e["name"] = theme["name"];
        e["light"] = theme["light"];
        e["dark"] = theme["dark"];
        app.push_back(std::move(e));
    }
    Json print = Json::array();
    for (const auto& [id, pal] : PRINT_THEMES().items()) {
        Json e = Json::object();
        e["id"] = id;
        e["name"] = pal["name"];
        // Only three print colours go to the dialog, each given the '#' the window colours already
        // carry: brass's accent "B8862B" becomes "#B8862B".
        for (const char* slot : {"accent", "head", "master"})
            e[slot] = "#" + pal[slot].get<std::string>();
        print.push_back(std::move(e));
    }
    Json out = Json::object();
    out["app"] = std::move(app);
    out["print"] = std::move(print);
    out["default_app"] = DEFAULT_APP;
    out["default_print"] = DEFAULT_PRINT;
    return out;
}

}  // namespace tolvik::themes
