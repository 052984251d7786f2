#include "core/numbers.h"

#include <charconv>
#include <system_error>

#include "core/json.h"

namespace tolvik::core {

std::string fixed(double value, int decimals) {
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return "nan";
    return std::string(buffer, result.ptr);
}

std::string shortest(double value) {
    // The JSON writer already produces exactly this form; using it keeps files and texts alike.
    return Json(value).dump();
}

}  // namespace tolvik::core
