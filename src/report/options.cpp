/*
 * Turns the export request into an Options value: the section list, the bitting and door switches,
 * and, from the settings record, the print palette, letterhead and preparer. A default Options
 * already points at the default palette and the built-in keyway table before read_options fills in
 * the rest.
 */
#include "report/options.h"

#include <algorithm>

#include "core/values.h"
#include "keysys/keyways.h"
#include "themes/themes.h"

namespace tolvik::report {
namespace {

const char* const kDot = "  \xC2\xB7  ";  // two blanks, a middle dot, two blanks

Pair _business(const Json& settings) {
    const Json& rec = core::map_member(settings, "business");
    std::string contact;
    // Contact parts are joined in this fixed order and empty ones are skipped, so an address and
    // an email alone give the address, kDot, then the email.
    for (const char* part : {"address", "phone", "email", "website"}) {
        std::string text = core::text_if_set(rec, part);
        if (text.empty()) continue;
        if (!contact.empty()) contact += kDot;
        contact += text;
    }
    return {core::text_if_set(rec, "name"), contact};
}

const Json& _palette(const Json& settings) {
    const Json* theme = core::member(settings, "theme");
    const Json* id = theme ? core::member(*theme, "print") : nullptr;
    return themes::print_theme(id ? *id : Json());
}

// True when the member is missing or does not count as empty.
bool _on_unless_empty(const Json& object, std::string_view name) {
    const Json* v = core::member(object, name);
    return !v || !core::counts_as_empty(v);
}

}  // namespace

Options::Options() : palette(&themes::print_theme(Json())), keyways(&keysys::DEFAULT_KEYWAYS()) {}

bool Options::wants(std::string_view section) const {
    return every_section || std::find(sections.begin(), sections.end(), section) != sections.end();
}

Options read_options(const Json& request) {
    Options o;
    const Json* s = core::member(request, "sections");
    // A missing or null section list, or an empty one, prints everything. Any other non-list, such
    // as a string, leaves every_section false and sections empty, so wants() is false for all
    // sections.
    o.every_section = !s || s->is_null() || (s->is_array() && s->empty());
    if (s && s->is_array())
        for (const Json& name : *s)
            if (name.is_string()) o.sections.push_back(name.get<std::string>());
    o.hide_bitting = core::is_set(request, "hide_bitting");
    o.entry_doors = _on_unless_empty(request, "entry_doors");
    o.open_after = _on_unless_empty(request, "open_after");
    const Json& settings = core::map_member(request, "settings");
    o.palette = &_palette(settings);
    o.business = _business(settings);
    o.prepared_by = core::text_if_set(settings, "prepared_by");
    return o;
}

}  // namespace tolvik::report
