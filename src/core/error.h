#pragma once
// Failures are exceptions with a kind and a message; the bridge's guard turns any of them into
// {"error": "<kind>: <message>"}. Messages are read by a locksmith: name the member and the value.
#include <stdexcept>
#include <string>

namespace tolvik::core {

class Error : public std::runtime_error {
public:
    Error(std::string kind, const std::string& message)
        : std::runtime_error(message), kind_(std::move(kind)) {}
    const std::string& kind() const { return kind_; }

private:
    std::string kind_;
};

// The kinds used across the program.
inline constexpr const char* kValueError = "ValueError";  // a value of the wrong form or range
inline constexpr const char* kTypeError = "TypeError";    // a value of the wrong JSON type
inline constexpr const char* kKeyError = "KeyError";      // a required member is missing
inline constexpr const char* kFileError = "FileError";    // reading or writing a file failed
inline constexpr const char* kLimitError = "LimitError";  // a request larger than the program allows

[[noreturn]] void fail(const char* kind, const std::string& message);

}  // namespace tolvik::core
