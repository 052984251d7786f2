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

// The order kept with the design it was made from, under a name of its own: a window asked of an
// order that has since been made again is refused, never answered with the new lines. The system's
// keys are kept as their numbers, quantities and notes and written out as lines when read (a
// million lines kept whole would take hundreds of megabytes).
struct KeptOrder {
    std::string name;
    std::weak_ptr<const profile::Design> design;  // kept with it: never holds it alive
    std::vector<report::OrderedKey> keys;
    std::vector<report::OrderLine> existing;

    size_t size() const { return keys.size() + existing.size(); }
    long long qty(size_t i) const { return i < keys.size() ? keys[i].qty : existing[i - keys.size()].qty; }
    const std::string& macs(const profile::Design& d, size_t i) const {
        return i < keys.size() ? d.gen.nodes[static_cast<size_t>(keys[i].node)].macs : existing[i - keys.size()].macs;
    }
    report::OrderLine line(const profile::Design& d, size_t i) const {
        return i < keys.size() ? report::key_line(d.gen, keys[i]) : existing[i - keys.size()];
    }
};

const char* const kKeptName = "order";

// The export dialog names this many of the lines that break MACS, and how many more.
constexpr size_t kBreaksNamed = 12;

std::atomic<unsigned long long> orders_made{0};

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
                     const std::vector<report::OrderedKey>& keys) {
    const std::map<int, long long> defaults = report::order_level_defaults(project);
    const auto level_off = [&](int level) {
        const auto it = defaults.find(level);
        return it != defaults.end() && it->second == 0;
    };
    std::vector<const std::string*> off, kept_on;
    size_t next = 0;  // the ordered keys come in the key list's order
    for (size_t i = 0; i < gen.nodes.size(); ++i) {
        const keysys::KeyNode& node = gen.nodes[i];
        const bool ordered = next < keys.size() && static_cast<size_t>(keys[next].node) == i;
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
    kept->design = design;
    kept->keys = report::ordered_keys(project, design->gen);
    kept->existing = report::existing_lines(project, *opts.keyways);

    long long total = 0;
    unsigned long long breaks = 0;
    std::vector<size_t> named;  // the first lines that break MACS
    for (size_t i = 0; i < kept->size(); ++i) {
        total += kept->qty(i);
        if (kept->macs(*design, i) == "ok") continue;
        ++breaks;
        if (named.size() < kBreaksNamed) named.push_back(i);
    }
    std::string text;
    core::JsonWriter w(text);
    w.begin_object();
    w.key("handle");
    w.value(handle_text(handle));
    w.key("order");
    w.value(kept->name);
    w.key("lines");
    w.value(static_cast<unsigned long long>(kept->size()));
    w.key("header");
    write_header(w, project, opts);
    w.key("total");
    w.value(total);
    w.key("macs_breaks");
    w.value(breaks);
    w.key("macs_lines");
    w.begin_array();
    for (const size_t i : named) w.json(report::to_json(kept->line(*design, i)));
    w.end_array();
    w.key("unordered");
    write_unordered(w, project, design->gen, kept->keys);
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
    const std::shared_ptr<const profile::Design> design = kept ? kept->design.lock() : nullptr;
    if (!design || (asked && *asked != kept->name)) {
        core::fail(core::kKeyError, "no order " + (asked ? core::describe(Json(*asked)) + " " : std::string()) +
                                        "is kept with the design " + core::describe(handle) + ": ask for the order again");
    }
    std::string text;
    core::JsonWriter w(text);
    begin_window_answer(w, handle_text(handle), kept->size(), window);
    const auto [begin, end] = rows_in(window, kept->size());
    for (size_t i = begin; i < end; ++i) w.json(report::to_json(kept->line(*design, i)));
    w.end_array();
    w.key("order");
    w.value(kept->name);
    w.end_object();
    return text;
}

}  // namespace tolvik::app
