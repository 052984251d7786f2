/*
 * Turns whatever was thrown inside a guarded bridge operation into a Failure (kind and message),
 * then renders it as the {"error": ...} object or as a trace line on standard error. The order of
 * the catch clauses matters: the narrower JSON exceptions come before their common base, and
 * std::exception and the catch-all come last, since the file system, JSON and length exceptions
 * derive from std::exception.
 */
#include "app/guard.h"

#include <cstdio>
#include <filesystem>
#include <new>

#include "core/error.h"

namespace tolvik::app {

// bad_alloc gets a fixed message because its what() text is implementation-defined; a
// length_error, such as a container grown past its limit, is reported as a memory failure too.
Failure describe_failure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const core::Error& e) {
        return {e.kind(), e.what()};
    } catch (const nlohmann::json::type_error& e) {
        return {core::kTypeError, e.what()};
    } catch (const nlohmann::json::out_of_range& e) {
        return {core::kKeyError, e.what()};
    } catch (const nlohmann::json::exception& e) {
        return {core::kValueError, e.what()};
    } catch (const std::filesystem::filesystem_error& e) {
        return {core::kFileError, e.what()};
    } catch (const std::bad_alloc&) {
        return {core::ErrorKind::Memory, "the request needs more memory than the computer can give"};
    } catch (const std::length_error& e) {
        return {core::ErrorKind::Memory, e.what()};
    } catch (const std::exception& e) {
        return {core::ErrorKind::Other, e.what()};
    } catch (...) {
        return {core::ErrorKind::Other, "an unknown failure"};
    }
}

core::Json error_object(const Failure& failure) {
    core::Json error = core::Json::object();
    error["error"] = failure.text();
    return error;
}

void write_trace(const std::string& op, const Failure& failure) {
    std::string line = "Traceback: operation " + op + " failed\n  " + failure.text() + "\n";
    // Flushed at once so the trace line is not left waiting in a buffer.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace tolvik::app
