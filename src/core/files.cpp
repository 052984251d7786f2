#include "core/files.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <system_error>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "core/error.h"

namespace tolvik::core {

static std::function<bool(const fs::path&)>& write_fault() {
    static std::function<bool(const fs::path&)> fault;
    return fault;
}

void set_write_fault_for_testing(std::function<bool(const fs::path&)> fault) {
    write_fault() = std::move(fault);
}

std::string path_text(const fs::path& path) {
    auto u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

fs::path path_from_text(std::string_view utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string last_component(std::string_view name) {
    auto cut = name.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

static fs::path temporary_beside(const fs::path& path) {
    static std::atomic<unsigned> counter{0};
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    auto name = "." + path_text(path.filename()) + ".tmp" + std::to_string(ticks % 1000000) + "-" +
                std::to_string(counter++);
    return path.parent_path() / path_from_text(name);
}

void write_file_atomic(const fs::path& path, std::string_view bytes) {
    const fs::path temp = temporary_beside(path);
    auto give_up = [&](const std::string& why) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        fail(kFileError, "could not write " + path_text(path) + ": " + why);
    };
#ifdef _WIN32
    std::FILE* out = _wfopen(temp.c_str(), L"wb");
#else
    std::FILE* out = std::fopen(temp.c_str(), "wb");
#endif
    if (!out) give_up("the folder cannot be written to");
    size_t wanted = bytes.size();
    if (write_fault() && write_fault()(path)) wanted /= 2;
    bool ok = std::fwrite(bytes.data(), 1, wanted, out) == wanted && wanted == bytes.size();
    ok = std::fflush(out) == 0 && ok;
    // The data must be on the disk before the rename makes it the file of record.
#ifdef _WIN32
    ok = _commit(_fileno(out)) == 0 && ok;
#else
    ok = fsync(fileno(out)) == 0 && ok;
#endif
    ok = std::fclose(out) == 0 && ok;
    if (!ok) give_up(wanted < bytes.size() ? "no space left on the device" : "the data could not be written in full");
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) give_up(ec.message());
}

void write_text_file_atomic(const fs::path& path, std::string_view text) {
#ifdef _WIN32
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    write_file_atomic(path, crlf);
#else
    write_file_atomic(path, text);
#endif
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(kFileError, "could not open " + path_text(path));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) fail(kFileError, "could not read " + path_text(path));
    return bytes;
}

}  // namespace tolvik::core
