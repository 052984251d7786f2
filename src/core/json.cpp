#include "core/json.h"

#include "core/error.h"

namespace tolvik::core {

void fail(const char* kind, const std::string& message) { throw Error(kind, message); }

std::string dump_file(const Json& value) {
    return value.dump(2, ' ', true, Json::error_handler_t::replace);
}

std::string dump_compact(const Json& value) {
    return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

Json parse_json(std::string_view text, const std::string& what) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        fail(kValueError, what + " is not valid JSON (" + e.what() + ")");
    }
}

std::string describe(const Json& value) {
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

const char* type_name(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "true/false";
        case Json::value_t::string: return "text";
        case Json::value_t::array: return "list";
        case Json::value_t::object: return "map";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "number";
        default: return "value";
    }
}

}  // namespace tolvik::core
