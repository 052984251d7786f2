#include <string_view>

#include "core/files.h"
#include "core/numbers.h"
#include "keysys/survey_lists.h"
#include "report/writers.h"

namespace tolvik::report {
namespace {

void _field(std::string& out, const std::string& value) {
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
        out += value;
        return;
    }
    out += '"';
    for (char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Text from outside the program (a door, notes, the tag and bitting of an existing key, a keyway's
// name and blank from the keyway table or the project) that begins with "=", "+", "-", "@", a tab
// or a carriage return would be taken for a formula by a spreadsheet program that opens the list;
// a single quote in front keeps it text. The system's own stamps and bittings and the numbers are
// written exactly as they are.
std::string _text(const std::string& value) {
    if (value.empty() || std::string_view("=+-@\t\r").find(value[0]) == std::string_view::npos) return value;
    return "'" + value;
}

template <class Fields>
void _fields(std::string& out, const Fields& fields) {
    bool first = true;
    for (const auto& f : fields) {
        if (!first) out += ',';
        first = false;
        _field(out, f);
    }
    out += "\r\n";
}

void _row(std::string& out, std::initializer_list<std::string> fields) { _fields(out, fields); }

}  // namespace

std::string write_machine_csv(const std::string& path, const Json& project, const Generation& gen, const Options& opts) {
    const keysys::Keyway& spec = gen.spec;
    std::string out;
    _fields(out, keysys::MACHINE_LIST_HEADINGS);  // the headings the bitting list import knows it by
    std::string spaces, depths;
    for (int i = 0; i < spec.pins; ++i) {
        if (i) spaces += ' ';
        spaces += core::fixed(spec.first + spec.space * i, 3);
    }
    for (int d = spec.dmin; d <= spec.dmax; ++d) {
        if (d != spec.dmin) depths += ' ';
        depths += std::to_string(d) + "=" + core::fixed(keysys::root_of(spec, d), 3);
    }
    for (const OrderLine& l : order_lines(project, gen, *opts.keyways)) {
        // An existing key's stamp is its tag and its bitting as typed; a key of the system has its
        // own stamp and bitting, which the machine software reads exactly as they are.
        const bool typed = l.what == "Existing key";
        _row(out, {typed ? _text(l.stamp) : l.stamp, _text(spec.name), _text(l.blank), typed ? _text(l.bitting) : l.bitting, spaces,
                   depths, std::to_string(l.qty), "", _text(l.note)});
    }
    core::write_file_atomic(core::path_from_text(path), out);
    return path;
}

}  // namespace tolvik::report
