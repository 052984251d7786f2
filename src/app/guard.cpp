#include "app/guard.h"

#include <cstdio>
#include <filesystem>
#include <new>

#include "core/error.h"

namespace tolvik::app {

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
        return {"MemoryError", "the request needs more memory than the computer can give"};
    } catch (const std::length_error& e) {
        return {"MemoryError", e.what()};
    } catch (const std::exception& e) {
        return {"Error", e.what()};
    } catch (...) {
        return {"Error", "an unknown failure"};
    }
}

core::Json error_object(const std::string& kind, const std::string& message) {
    core::Json error = core::Json::object();
    error["error"] = kind + ": " + message;
    return error;
}

void write_trace(const std::string& op, const Failure& failure) {
    std::string line = "Traceback: operation " + op + " failed\n  " + failure.kind + ": " + failure.message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace tolvik::app
