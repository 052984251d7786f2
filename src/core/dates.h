#pragma once
// Local date and time in the program's three forms, English month names whatever the locale.
#include <ctime>
#include <optional>
#include <string>

namespace tolvik::core {

std::string stamp(const std::tm& t);         // "%Y-%m-%d %H:%M", e.g. 2025-03-05 14:30
std::string long_date(const std::tm& t);     // "%d %b %Y", e.g. 05 Mar 2025
std::string compact_date(const std::tm& t);  // "%Y%m%d", e.g. 20250305

// What everything that stamps a date or time asks for "now". A front door makes one at start and
// hands it on with the operations' context.
class Clock {
public:
    // The system's local time.
    Clock() = default;
    // Always `moment`.
    explicit Clock(const std::tm& moment) : fixed_(moment) {}

    // When the environment variable TOLVIK_NOW holds "YYYY-MM-DD HH:MM", a clock fixed at that
    // moment (so tests can fix it); else the system's local time. The variable is read here only,
    // not again on each reading of the clock.
    static Clock from_environment();

    std::tm now() const;
    std::string stamp_now() const { return stamp(now()); }
    std::string long_date_now() const { return long_date(now()); }
    std::string compact_date_now() const { return compact_date(now()); }

private:
    std::optional<std::tm> fixed_;
};

}  // namespace tolvik::core
