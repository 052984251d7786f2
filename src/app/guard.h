#pragma once
// The bridge's guard: any failure inside a guarded operation becomes the error object
// {"error": "<kind>: <message>"}, and its trace goes to standard error.
#include <exception>
#include <string>

#include "core/error.h"
#include "core/json.h"

namespace tolvik::app {

// The kind and message of the failure being handled (call inside a catch block): a core::Error
// keeps its own; failures of the JSON library, the file system and memory get a kind that says
// what went wrong.
struct Failure {
    core::ErrorKind kind;
    std::string message;

    // "<kind>: <message>", as error objects and traces write it.
    std::string text() const { return std::string(core::kind_name(kind)) + ": " + message; }
};
Failure describe_failure(std::exception_ptr failure);

core::Json error_object(const Failure& failure);

// Writes the trace of a failed operation to standard error.
void write_trace(const std::string& op, const Failure& failure);

// Runs `body` (returning core::Json) for operation `op`; a failure becomes the error object.
template <class Body>
core::Json guard(const std::string& op, Body&& body) {
    try {
        return body();
    } catch (...) {
        Failure failure = describe_failure(std::current_exception());
        write_trace(op, failure);
        return error_object(failure);
    }
}

}  // namespace tolvik::app
