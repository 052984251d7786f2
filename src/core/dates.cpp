/*
 * Formats a broken-down local time in three fixed forms and gives the clock's current time, which
 * is fixed from TOLVIK_NOW when that variable holds a moment that parses.
 */
#include "core/dates.h"

#include <cstdio>
#include <cstdlib>

namespace tolvik::core {

static bool parse_fixed_now(const char* text, std::tm& out) {
    int y, mo, d, h, mi;
    char tail;
    // Exactly five fields must convert. Any character after the minutes fills the sixth, %c,
    // making the count 6, so such text is refused. The fields are not range-checked.
    if (std::sscanf(text, "%4d-%2d-%2d %2d:%2d%c", &y, &mo, &d, &h, &mi, &tail) != 5) return false;
    // Zeroing first leaves the seconds and tm_isdst at 0.
    out = std::tm{};
    out.tm_year = y - 1900;
    out.tm_mon = mo - 1;
    out.tm_mday = d;
    out.tm_hour = h;
    out.tm_min = mi;
    return true;
}

Clock Clock::from_environment() {
    std::tm fixed{};
    if (const char* text = std::getenv("TOLVIK_NOW"); text && parse_fixed_now(text, fixed)) return Clock(fixed);
    return Clock();
}

std::tm Clock::now() const {
    // A fixed clock gives the same moment on every call.
    if (fixed_) return *fixed_;
    std::tm out{};
    std::time_t now = std::time(nullptr);
#ifdef _WIN32
    // The reentrant forms fill the caller's tm rather than a shared static one.
    localtime_s(&out, &now);
#else
    localtime_r(&now, &out);
#endif
    return out;
}

static std::string format(const char* pattern, int a, int b, int c, int d = 0, int e = 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c, d, e);
    return buffer;
}

std::string stamp(const std::tm& t) {
    return format("%04d-%02d-%02d %02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min);
}

std::string long_date(const std::tm& t) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* month = (t.tm_mon >= 0 && t.tm_mon < 12) ? months[t.tm_mon] : "???";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d %s %04d", t.tm_mday, month, t.tm_year + 1900);
    return buffer;
}

std::string compact_date(const std::tm& t) {
    return format("%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

}  // namespace tolvik::core
