#pragma once
// Failures are exceptions with a kind and a message; the bridge's guard turns any of them into
// {"error": "<kind>: <message>"}. Messages are read by a locksmith: name the member and the value.
#include <stdexcept>
#include <string>

namespace tolvik::core {

// The kinds of failure, each with the name error objects give it ("ValueError: ...").
enum class ErrorKind {
    Value,       // a value of the wrong form or range
    Type,        // a value of the wrong JSON type
    Key,         // a required member is missing
    File,        // reading or writing a file failed
    Limit,       // a request larger than the program allows
    Memory,      // the computer could not give the memory a request needs
    Permission,  // a caller that may not call
    Other,       // any other failure
};

// "ValueError", "TypeError", "KeyError", "FileError", "LimitError", "MemoryError",
// "PermissionError" and "Error".
inline const char* kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Value: return "ValueError";
        case ErrorKind::Type: return "TypeError";
        case ErrorKind::Key: return "KeyError";
        case ErrorKind::File: return "FileError";
        case ErrorKind::Limit: return "LimitError";
        case ErrorKind::Memory: return "MemoryError";
        case ErrorKind::Permission: return "PermissionError";
        case ErrorKind::Other: break;
    }
    return "Error";
}

class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    ErrorKind kind() const { return kind_; }
    const char* kind_name() const { return core::kind_name(kind_); }

private:
    ErrorKind kind_;
};

// Short names for the kinds thrown across the program.
inline constexpr ErrorKind kValueError = ErrorKind::Value;
inline constexpr ErrorKind kTypeError = ErrorKind::Type;
inline constexpr ErrorKind kKeyError = ErrorKind::Key;
inline constexpr ErrorKind kFileError = ErrorKind::File;
inline constexpr ErrorKind kLimitError = ErrorKind::Limit;

[[noreturn]] void fail(ErrorKind kind, const std::string& message);

}  // namespace tolvik::core
