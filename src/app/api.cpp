/*
 * Dispatches each bridge operation by name through a fixed table whose entries hold the name, the
 * inclusive bounds on the argument count, argument names for messages, and a run function that
 * turns the context, the platform and the argument list into compact JSON text. Api::call finds
 * the entry, insists the arguments are a list, checks their count, then runs it. Every operation
 * but save_csv runs under a catch-all that turns any exception into an error object and a trace,
 * while save_csv lets core::Error through. The keyway operations write the table and then reload
 * the context, so every later answer sees the new table.
 */
#include "app/api.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "app/audit_ops.h"
#include "app/survey_ops.h"
#include "app/backup.h"
#include "app/decoder_log.h"
#include "app/export_kinds.h"
#include "app/exports.h"
#include "app/guard.h"
#include "app/held_order.h"
#include "app/held_audit.h"
#include "app/held_survey_audit.h"
#include "app/menu.h"
#include "app/order_preview.h"
#include "app/page_layout.h"
#include "app/paths.h"
#include "app/projects.h"
#include "app/settings.h"
#include "app/survey_expand_op.h"
#include "app/survey_import.h"
#include "core/error.h"
#include "core/files.h"
#include "core/json_writer.h"
#include "core/values.h"
#include "keysys/generate.h"
#include "keysys/keyways.h"
#include "keysys/pinning.h"
#include "keysys/system_spec.h"
#include "keysys/plan.h"
#include "profile/blade.h"
#include "profile/design.h"

namespace tolvik::app {

using core::Json;

namespace {

// ---- the keyway table ------------------------------------------------------------------------

Json keyways_op(const Context& context) {
    Json result = Json::object();
    // The context's table as last loaded; the save and reset operations reload it before they
    // answer, so this never shows a table older than the file they wrote.
    result["keyways"] = context.keyways();
    result["step"] = keysys::STEP;
    result["file"] = core::path_text(context.keyways_path());
    // Why the built-in table is in use, or which entries were skipped; empty when all was well.
    result["problem"] = context.keyways_problem();
    return result;
}

// What the page needs to draw a system before the back end has read it: the keyway a system that
// names none goes by, and the custom keyway's numbers.
Json keyway_defaults_op() {
    Json result = Json::object();
    result["default"] = keysys::DEFAULT_KEYWAY_ID;
    result["custom"] = keysys::custom_keyway_defaults();
    return result;
}

// A non-map is refused before anything is written, so a list or a number never reaches the keyways
// file. The answer is built from the context after the reload, not from `table` itself.
Json save_keyways_op(Context& context, const Json& table) {
    if (!table.is_object()) {
        core::fail(core::kTypeError, "the keyway table must be a map from keyway id to keyway, not " +
                                         std::string(core::type_name(table)) + " " + core::describe(table));
    }
    keysys::save_keyways(context.keyways_path(), table);
    context.load_keyways();
    Json result = Json::object();
    result["keyways"] = context.keyways();
    result["file"] = core::path_text(context.keyways_path());
    return result;
}

Json reset_keyways_op(Context& context) {
    // Writes the built-in table to the file and reloads, the same way as save_keyways_op, so the
    // built-in table stays in use after this call.
    keysys::save_keyways(context.keyways_path(), keysys::DEFAULT_KEYWAYS());
    context.load_keyways();
    Json result = Json::object();
    result["keyways"] = context.keyways();
    return result;
}

// ---- the design result -----------------------------------------------------------------------

// A buffer of many megabytes is better served by the kernel in large pages: far fewer page
// faults while the answer is written.
void prefer_large_pages(std::string& buffer) {
#ifdef __linux__
    // kLarge is 2 MiB, so buffers under 8 MiB are left alone. Only whole 2 MiB pages inside the
    // capacity are advised: with a start 1 MiB past a boundary and a capacity of 10 MiB, begin
    // rounds up by 1 MiB and end rounds down by 1 MiB, leaving 8 MiB advised.
    constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
    if (buffer.capacity() < 4 * kLarge) return;
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t begin = (start + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t end = (start + buffer.capacity()) & ~(kLarge - 1);
    // When the capacity spans no whole aligned page, end is not above begin and no advice is
    // given.
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)buffer;
#endif
}

// The design result, written as text straight from the engine's records (a system of 100,000
// keys gives tens of megabytes; no JSON tree is built for it).
std::string build_op(const Context& context, const Json& system) {
    // The system is read with the context's keyway table before design runs, so an unknown keyway
    // fails here, before any text is written.
    const profile::Design d = profile::design(keysys::read_system(context.keyways(), system));
    const keysys::Generation& gen = d.gen;
    std::string out;
    // About 580 bytes per key node: 100,000 nodes reserve roughly 58 MB. The reserve has to come
    // before prefer_large_pages, because the advice covers the capacity already allocated; a
    // buffer that grew past it would move out of the advised range.
    out.reserve(4096 + gen.nodes.size() * 580);
    prefer_large_pages(out);
    core::JsonWriter w(out);
    w.begin_object();
    // The members come in a fixed order: the generation's own, then pinning, doors, options and
    // kit; each key is written once, inside the one object opened above.
    keysys::write_members(w, gen);
    w.key("pinning");
    w.begin_array();
    for (const keysys::Cylinder& c : d.cylinders) keysys::write(w, c);
    w.end_array();
    w.key("doors");
    w.begin_array();
    for (const keysys::Cylinder& c : d.doors) keysys::write(w, c);
    w.end_array();
    // The legal depths per chamber, from the TMK's cuts.
    w.key("options");
    keysys::write_legal_options(w, gen);
    w.key("kit");
    profile::write(w, d.kit);
    w.end_object();
    return out;
}

Json auto_plan_op(const Context& context, const Json& system, const Json& wanted) {
    // The keys wanted arrive as a JSON map whose keys are text, so each key is parsed as a whole
    // number. With {"1": 4, "2": 20} the levels become {1: 4, 2: 20}, ordered by level in the
    // std::map; two keys that parse to the same level leave the value of whichever is visited
    // last.
    if (!wanted.is_object()) {
        core::fail(core::kTypeError, "the keys wanted per level must be a map from level to number, not " +
                                         std::string(core::type_name(wanted)) + " " + core::describe(wanted));
    }
    std::map<long long, long long> levels;
    for (auto it = wanted.begin(); it != wanted.end(); ++it) {
        long long level = 0;
        if (!core::parse_whole(it.key(), level)) {
            core::fail(core::kValueError, "the level " + core::describe(Json(it.key())) +
                                              " of the keys wanted is not a whole number");
        }
        levels[level] = core::to_whole(it.value(), "the keys wanted at level " + it.key());
    }
    return keysys::auto_plan(context.keyways(), system, levels);
}

// ---- the blade drawing -----------------------------------------------------------------------

Json blade_op(const Context& context, const Json& keyway, const Json& cuts_sent) {
    // The keyway is wrapped in a one-member system so that keyway_spec resolves it as it would for
    // a whole system.
    if (!cuts_sent.is_array()) {
        core::fail(core::kTypeError, "the cuts must be a list of depths, not " + std::string(core::type_name(cuts_sent)) +
                                         " " + core::describe(cuts_sent));
    }
    Json system = Json::object();
    system["keyway"] = keyway;
    keysys::Keyway spec = keysys::keyway_spec(context.keyways(), system);
    std::vector<int> cuts;
    // A negative pin count counts as zero. Every cut sent is converted, so a bad value fails even
    // past the pin count, but only the first `pins` are kept: with 5 pins and 7 cuts, all 7 are
    // checked and cuts 1 to 5 are drawn.
    const size_t pins = static_cast<size_t>(std::max(spec.pins, 0));
    for (size_t i = 0; i < cuts_sent.size(); ++i) {
        int cut = core::to_int(cuts_sent[i], "cut " + std::to_string(i + 1));
        if (cuts.size() < pins) cuts.push_back(cut);
    }
    Json result = Json::object();
    // Too few cuts is not an error: with 3 cuts for a 5-pin keyway the answer is {"svg": ""} with
    // no spec.
    if (cuts.size() < pins) {
        result["svg"] = "";
        return result;
    }
    result["svg"] = profile::blade_svg(spec, cuts);
    result["spec"] = spec.record;
    return result;
}

// ---- the operation table ---------------------------------------------------------------------

struct Operation {
    const char* name;
    // Inclusive bounds checked by check_count; export's 2 to 3 means the options may be left out.
    size_t min_args, max_args;
    const char* arg_names;  // for messages
    // Captureless lambdas in the table convert to this plain function pointer. The arguments are
    // passed by reference to the call's own list, so an operation may move values out of it.
    std::string (*run)(Context&, Platform&, Json& args);  // the arguments are the call's own: an operation may take them
};

std::string text(const Json& value) { return core::dump_compact(value); }

// The order here is the order operations() reports. Entries that return without text() already
// produce JSON text themselves. call scans every entry and keeps the last match, so a repeated
// name would hide the earlier entry.
const Operation OPERATIONS[] = {
    {"save_csv", 1, 1, "text", [](Context& c, Platform&, Json& a) { return text(Json(save_csv(c, a[0]))); }},
    {"keyways", 0, 0, "", [](Context& c, Platform&, Json&) { return text(keyways_op(c)); }},
    {"save_keyways", 1, 1, "table", [](Context& c, Platform&, Json& a) { return text(save_keyways_op(c, a[0])); }},
    {"reset_keyways", 0, 0, "", [](Context& c, Platform&, Json&) { return text(reset_keyways_op(c)); }},
    {"keyway_defaults", 0, 0, "", [](Context&, Platform&, Json&) { return text(keyway_defaults_op()); }},
    {"get_settings", 0, 0, "", [](Context& c, Platform&, Json&) { return text(get_settings(c)); }},
    {"save_settings", 1, 1, "settings", [](Context& c, Platform&, Json& a) { return text(save_settings(c, a[0])); }},
    {"set_last_view", 1, 1, "view", [](Context& c, Platform&, Json& a) { return text(set_last_view(c, a[0])); }},
    {"build", 1, 1, "system", [](Context& c, Platform&, Json& a) { return build_op(c, a[0]); }},
    {"blade", 2, 2, "keyway, cuts", [](Context& c, Platform&, Json& a) { return text(blade_op(c, a[0], a[1])); }},
    {"auto_plan", 2, 2, "system, wanted",
     [](Context& c, Platform&, Json& a) { return text(auto_plan_op(c, a[0], a[1])); }},
    {"list_projects", 0, 0, "", [](Context& c, Platform&, Json&) { return text(list_projects(c)); }},
    {"load_project", 1, 1, "file", [](Context& c, Platform&, Json& a) { return text(load_project(c, a[0])); }},
    {"open_last", 0, 0, "", [](Context& c, Platform&, Json&) { return text(open_last(c)); }},
    {"set_locked", 2, 2, "project, locked",
     [](Context& c, Platform&, Json& a) { return text(set_locked(c, a[0], a[1])); }},
    {"save_project", 1, 1, "project",
     [](Context& c, Platform&, Json& a) { return text(save_project(c, a[0])); }},
    {"delete_project", 1, 1, "file", [](Context& c, Platform&, Json& a) { return text(delete_project(c, a[0])); }},
    {"import_project", 0, 0, "", [](Context& c, Platform& p, Json&) { return text(import_project(c, p)); }},
    {"survey_import", 1, 1, "keyway", [](Context& c, Platform& p, Json& a) { return text(survey_import(c, p, a[0])); }},
    {"save_project_copy", 1, 1, "project",
     [](Context& c, Platform& p, Json& a) { return text(save_project_copy(c, p, a[0])); }},
    {"backup", 0, 0, "", [](Context& c, Platform& p, Json&) { return text(backup(c, p)); }},
    {"restore", 0, 0, "", [](Context& c, Platform& p, Json&) { return text(restore(c, p)); }},
    {"export", 2, 3, "project, kind, opts", [](Context& c, Platform& p, Json& a) { return text(export_file(c, p, a)); }},
    {"reveal", 0, 1, "path", [](Context& c, Platform& p, Json& a) { return text(reveal(c, p, a)); }},
    {"export_kinds", 0, 0, "", [](Context&, Platform&, Json&) { return text(export_kinds_json()); }},
    {"audit", 1, 1, "project", [](Context& c, Platform&, Json& a) { return audit_project(c, a[0]); }},
    {"opens", 2, 2, "project, bitting",
     [](Context& c, Platform&, Json& a) { return text(bitting_opens(c, a[0], a[1])); }},
    {"survey_build", 1, 1, "project", [](Context& c, Platform&, Json& a) { return survey_build(c, a[0]); }},
    {"survey_audit", 1, 1, "project", [](Context& c, Platform&, Json& a) { return survey_audit(c, a[0]); }},
    {"survey_opens", 2, 2, "project, bitting",
     [](Context& c, Platform&, Json& a) { return text(survey_opens(c, a[0], a[1])); }},
    {"order_preview", 1, 1, "project", [](Context& c, Platform&, Json& a) { return text(order_preview(c, a[0])); }},
    {"get_layout", 0, 0, "", [](Context& c, Platform&, Json&) { return text(get_layout(c)); }},
    {"set_layout", 2, 2, "table, layout",
     [](Context& c, Platform&, Json& a) { return text(set_layout(c, a[0], a[1])); }},
    {"menu", 0, 0, "", [](Context&, Platform&, Json&) { return text(menu_with_shortcuts_json()); }},
    {"design", 2, 3, "document, system, labels",
     [](Context& c, Platform&, Json& a) { return c.designs().design(c.keyways(), a[0], a[1], a.size() > 2 ? &a[2] : nullptr); }},
    {"design_labels", 2, 2, "handle, labels",
     [](Context& c, Platform&, Json& a) { return c.designs().set_labels(a[0], a[1]); }},
    {"design_keys", 2, 2, "handle, query", [](Context& c, Platform&, Json& a) { return c.designs().keys(a[0], a[1]); }},
    {"design_locks", 2, 2, "handle, query", [](Context& c, Platform&, Json& a) { return c.designs().locks(a[0], a[1]); }},
    {"design_children", 3, 3, "handle, key, query",
     [](Context& c, Platform&, Json& a) { return c.designs().children(a[0], a[1], a[2]); }},
    {"design_order", 2, 2, "handle, project",
     [](Context& c, Platform&, Json& a) { return design_order(c, a[0], a[1]); }},
    {"design_order_lines", 2, 2, "handle, query",
     [](Context& c, Platform&, Json& a) { return design_order_lines(c, a[0], a[1]); }},
    {"design_audit", 2, 2, "handle, project",
     [](Context& c, Platform&, Json& a) { return audit_held(c.designs(), a[0], a[1]); }},
    {"design_audit_locks", 2, 2, "handle, query",
     [](Context& c, Platform&, Json& a) { return audit_locks(c.designs(), a[0], a[1]); }},
    {"design_opens", 3, 3, "handle, project, bitting",
     [](Context& c, Platform&, Json& a) { return opens_held(c.designs(), a[0], a[1], a[2]); }},
    {"design_opens_locks", 2, 2, "handle, query",
     [](Context& c, Platform&, Json& a) { return opens_locks(c.designs(), a[0], a[1]); }},
    {"label_moves", 3, 3, "handle, system, labels",
     [](Context& c, Platform&, Json& a) { return c.designs().label_moves(c.keyways(), a[0], a[1], a[2]); }},
    {"survey_expand", 2, 2, "project, request",
     [](Context& c, Platform&, Json& a) { return text(survey_expand_op(c, a[0], a[1])); }},
    {"survey_held", 2, 2, "document, project",
     [](Context& c, Platform&, Json& a) { return c.surveys().hold(c.keyways(), a[0], a[1]); }},
    {"survey_held_keys", 2, 2, "handle, query", [](Context& c, Platform&, Json& a) { return c.surveys().keys(a[0], a[1]); }},
    {"survey_held_locks", 2, 2, "handle, query",
     [](Context& c, Platform&, Json& a) { return c.surveys().locks(a[0], a[1]); }},
    {"survey_held_audit", 2, 2, "handle, project",
     [](Context& c, Platform&, Json& a) { return survey_audit_held(c.surveys(), a[0], a[1]); }},
    {"survey_held_audit_locks", 2, 2, "handle, query",
     [](Context& c, Platform&, Json& a) { return survey_audit_locks(c.surveys(), a[0], a[1]); }},
    {"survey_held_opens", 2, 2, "handle, bitting",
     [](Context& c, Platform&, Json& a) { return survey_opens_held(c.surveys(), a[0], a[1]); }},
    {"survey_held_opens_locks", 2, 2, "handle, query",
     [](Context& c, Platform&, Json& a) { return survey_opens_locks(c.surveys(), a[0], a[1]); }},
};

// With 1 argument to auto_plan the message is "auto_plan takes 2 arguments (system, wanted), 1
// given"; with 1 argument to keyways it is "keyways takes 0 arguments, 1 given", since no names
// are listed when max_args is 0. The word stays singular only when both bounds are 1.
void check_count(const Operation& op, const Json& args) {
    const size_t n = args.size();
    if (n >= op.min_args && n <= op.max_args) return;
    std::string wanted = op.min_args == op.max_args
                             ? std::to_string(op.min_args)
                             : std::to_string(op.min_args) + " to " + std::to_string(op.max_args);
    std::string message = std::string(op.name) + " takes " + wanted + " argument" +
                          (op.max_args == 1 && op.min_args == 1 ? "" : "s");
    if (op.max_args > 0) message += " (" + std::string(op.arg_names) + ")";
    message += ", " + std::to_string(n) + " given";
    core::fail(core::kTypeError, message);
}

}  // namespace

const std::vector<std::string>& Api::operations() {
    // Built once, on the first call, from the table above; the language makes that first
    // initialisation happen only once, even across threads.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Operation& op : OPERATIONS) out.emplace_back(op.name);
        return out;
    }();
    return names;
}

std::string Api::call(const std::string& op, Json args) {
    const Operation* found = nullptr;
    for (const Operation& candidate : OPERATIONS) {
        if (op == candidate.name) found = &candidate;
    }
    // An unknown name and a non-list argument both throw before any guard, so the caller sees
    // core::Error rather than an error object.
    if (!found) core::fail(core::kKeyError, "there is no operation " + core::describe(Json(op)));
    if (!args.is_array()) {
        core::fail(core::kTypeError, "the arguments of " + op + " must be a list, not " +
                                         std::string(core::type_name(args)));
    }
    // save_csv's failures reach the caller as exceptions: a core::Error, including a wrong
    // argument count, is rethrown unchanged, and any other exception is recast as core::Error with
    // the kind and message describe_failure gives it. No trace is written on this path.
    if (op == "save_csv") {  // the one operation outside the guard
        try {
            check_count(*found, args);
            return found->run(context_, platform_, args);
        } catch (const core::Error&) {
            throw;
        } catch (...) {
            Failure failure = describe_failure(std::current_exception());
            throw core::Error(failure.kind, failure.message);
        }
    }
    // Every other operation, including a wrong argument count, answers a failure with the error
    // object as text and writes the trace under the operation's name; nothing escapes this block.
    try {
        check_count(*found, args);
        return found->run(context_, platform_, args);
    } catch (...) {
        Failure failure = describe_failure(std::current_exception());
        write_trace(op, failure);
        return core::dump_compact(error_object(failure));
    }
}

}  // namespace tolvik::app
