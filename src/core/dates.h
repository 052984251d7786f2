#pragma once
// Local date and time in the program's three forms, English month names whatever the locale.
#include <ctime>
#include <string>

namespace tolvik::core {

// The local time now. When the environment variable TOLVIK_NOW holds "YYYY-MM-DD HH:MM" that
// moment is used instead, so tests can fix the clock.
std::tm local_now();

std::string stamp(const std::tm& t);         // "%Y-%m-%d %H:%M", e.g. 2025-03-05 14:30
std::string long_date(const std::tm& t);     // "%d %b %Y", e.g. 05 Mar 2025
std::string compact_date(const std::tm& t);  // "%Y%m%d", e.g. 20250305

inline std::string stamp_now() { return stamp(local_now()); }
inline std::string long_date_now() { return long_date(local_now()); }
inline std::string compact_date_now() { return compact_date(local_now()); }

}  // namespace tolvik::core
