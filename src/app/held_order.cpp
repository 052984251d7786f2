#include "app/held_order.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/exports.h"
#include "app/row_window.h"
#include "core/error.h"
#include "core/json_writer.h"
#include "core/values.h"
#include "keysys/system_spec.h"
#include "profile/design.h"
#include "report/blocks.h"
#include "report/options.h"
#include "report/writers.h"

namespace tolvik::app {

using core::Json;

namespace {

// The order's lines kept with the design they were made from, under a name of their own: a window
// asked of an order that has since been made again is refused, never answered with the new lines.
struct KeptOrder {
    std::string name;
    std::vector<report::OrderLine> lines;
};

const char* const kKeptName = "order";

// The export dialog names this many of the lines that break MACS, and how many more.
constexpr size_t kBreaksNamed = 12;

std::atomic<unsigned long long> orders_made{0};

bool breaks_macs(const report::OrderLine& line) { return line.macs != "ok"; }

void write_header(core::JsonWriter& w, const Json& project, const report::Options& opts) {
    w.begin_array();
    for (const auto& [label, value] : report::order_header(project, opts)) {
        w.begin_array();
        w.value(label);
        w.value(value);
        w.end_array();
    }
    w.end_array();
}

// The system's keys the order leaves off, told without listing every key of a level: every key of
// "levels" (their default quantity orders none) except those in "except", and the keys in "keys".
// Both lists hold only keys whose label gives a quantity of their own.
void write_unordered(core::JsonWriter& w, const Json& project, const keysys::Generation& gen,
                     const std::vector<report::OrderLine>& lines) {
    const std::map<int, long long> defaults = report::order_level_defaults(project);
    const auto level_off = [&](int level) {
        const auto it = defaults.find(level);
        return it != defaults.end() && it->second == 0;
    };
    std::vector<const std::string*> off, kept_on;
    // The system's lines come first, in the order of its keys; the existing keys follow them.
    size_t next = 0;
    for (const keysys::KeyNode& node : gen.nodes) {
        const bool ordered = next < lines.size() && lines[next].what != "Existing key" && lines[next].id == node.id;
        if (ordered) ++next;
        if (ordered && level_off(node.level)) kept_on.push_back(&node.id);
        if (!ordered && !level_off(node.level)) off.push_back(&node.id);
    }
    w.begin_object();
    w.key("levels");
    w.begin_array();
    for (int level = 1; level <= gen.levels; ++level) {
        if (level_off(level)) w.value(level);
    }
    w.end_array();
    w.key("except");
    w.begin_array();
    for (const std::string* id : kept_on) w.value(*id);
    w.end_array();
    w.key("keys");
    w.begin_array();
    for (const std::string* id : off) w.value(*id);
    w.end_array();
    w.end_object();
}

std::string handle_text(const Json& handle) { return handle.is_string() ? handle.get<std::string>() : std::string(); }

}  // namespace

std::string design_order(const Context& context, const Json& handle, const Json& project) {
    const Json& system = report::system_of(project);
    const report::Options opts = print_request_options(context, Json::object());
    const std::shared_ptr<const profile::Design> design = context.designs().held_design(handle);
    // The held keys stand for the project's only while they were made from the same system: the
    // page asks again once the design of an edited system has been made.
    if (!keysys::same_keys(keysys::read_system(*opts.keyways, system), design->gen.system)) {
        core::fail(core::kValueError, "the project's system is not the one the design " + core::describe(handle) +
                                          " was made from: ask for the order again once its design is made");
    }
    auto kept = std::make_shared<KeptOrder>();
    kept->name = "o" + std::to_string(++orders_made);
    kept->lines = report::order_lines(project, design->gen, *opts.keyways);
    const std::vector<report::OrderLine>& lines = kept->lines;

    long long total = 0;
    unsigned long long breaks = 0;
    for (const report::OrderLine& line : lines) {
        total += line.qty;
        if (breaks_macs(line)) ++breaks;
    }
    std::string text;
    core::JsonWriter w(text);
    w.begin_object();
    w.key("handle");
    w.value(handle_text(handle));
    w.key("order");
    w.value(kept->name);
    w.key("lines");
    w.value(static_cast<unsigned long long>(lines.size()));
    w.key("header");
    write_header(w, project, opts);
    w.key("total");
    w.value(total);
    w.key("macs_breaks");
    w.value(breaks);
    w.key("macs_lines");
    w.begin_array();
    size_t named = 0;
    for (const report::OrderLine& line : lines) {
        if (named == kBreaksNamed) break;
        if (!breaks_macs(line)) continue;
        w.json(report::to_json(line));
        ++named;
    }
    w.end_array();
    w.key("unordered");
    write_unordered(w, project, design->gen, lines);
    w.end_object();
    context.designs().keep(handle, kKeptName, std::move(kept));
    return text;
}

std::string design_order_lines(const Context& context, const Json& handle, const Json& query) {
    const RowWindow window = read_row_window(query);
    std::optional<std::string> asked;
    if (const Json* v = core::member(query, "order")) {
        if (!v->is_string()) {
            core::fail(core::kTypeError, "the order must be text, not " + std::string(core::type_name(*v)) + " " +
                                             core::describe(*v));
        }
        asked = v->get<std::string>();
    }
    const auto kept = context.designs().kept_as<KeptOrder>(handle, kKeptName);
    if (!kept || (asked && *asked != kept->name)) {
        core::fail(core::kKeyError, "no order " + (asked ? core::describe(Json(*asked)) + " " : std::string()) +
                                        "is kept with the design " + core::describe(handle) + ": ask for the order again");
    }
    std::string text;
    core::JsonWriter w(text);
    begin_window_answer(w, handle_text(handle), kept->lines.size(), window);
    const auto [begin, end] = rows_in(window, kept->lines.size());
    for (size_t i = begin; i < end; ++i) w.json(report::to_json(kept->lines[i]));
    w.end_array();
    w.key("order");
    w.value(kept->name);
    w.end_object();
    return text;
}

}  // namespace tolvik::app
