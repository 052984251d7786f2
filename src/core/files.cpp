/*
 * Writes a file by creating a new, unpredictably named temporary file beside the target, writing
 * and flushing it, then renaming it over the target. A failure at any of these steps removes the
 * temporary file and fails with kFileError. read_regular_file refuses links and anything but
 * regular files and caps the size, while read_file reads whatever opens. Tests can swap in
 * temporary names and inject a partial write through two function-local statics that
 * write_file_atomic consults on each call. Temporaries left behind by a crash match
 * is_atomic_temporary_name and can be cleared with remove_stale_files.
 */
#include "core/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/error.h"

namespace tolvik::core {

// A function-local static, built on first use; while it is empty, no fault is injected.
static std::function<bool(const fs::path&)>& write_fault() {
    static std::function<bool(const fs::path&)> fault;
    return fault;
}

void set_write_fault_for_testing(std::function<bool(const fs::path&)> fault) {
    write_fault() = std::move(fault);
}

// While it is empty, temporary_beside makes random names.
static std::function<std::string(int)>& temporary_names() {
    static std::function<std::string(int)> names;
    return names;
}

void set_temporary_names_for_testing(std::function<std::string(int)> names) { temporary_names() = std::move(names); }

std::string path_text(const fs::path& path) {
    // u8string gives UTF-8 on every platform; its char8_t units are copied byte for byte into a
    // plain string.
    auto u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

fs::path path_from_text(std::string_view utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string last_component(std::string_view name) {
    // Both separators count on every platform: "a/b\c" gives "c", and a name that ends in a
    // separator gives "".
    auto cut = name.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

namespace {

#ifdef _WIN32
using Handle = HANDLE;
const Handle kNoHandle = INVALID_HANDLE_VALUE;
#else
using Handle = int;
const Handle kNoHandle = -1;
#endif

// 64 unpredictable bits as hex: the temporary name cannot be guessed, so no link or file can be
// planted under it beforehand.
std::string random_hex() {
    std::random_device random;
    // The first draw is shifted up 32 bits and the second is xor'ed in, together filling 64 bits.
    const std::uint64_t bits = (std::uint64_t{random()} << 32) ^ random();
    char buffer[17];
    // %016llx always prints 16 lower-case hex digits, the form is_atomic_temporary_name looks for.
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(bits));
    return buffer;
}

fs::path temporary_beside(const fs::path& path, int attempt) {
    if (temporary_names()) return path.parent_path() / path_from_text(temporary_names()(attempt));
    // Target "proj.json" gives ".proj.json.<16 hex>.tmp" in the same folder, so the later rename
    // stays within one file system.
    return path.parent_path() / path_from_text("." + path_text(path.filename()) + "." + random_hex() + ".tmp");
}

// Creates `temp` as a new file: fails when any entry (a link included) already has that name.
Handle create_new(const fs::path& temp, FileAccess access) {
#ifdef _WIN32
    (void)access;
    return CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
#else
    const mode_t mode = access == FileAccess::Private ? 0600 : 0666;  // the umask applies to the latter
    int fd;
    do {
        // O_EXCL with O_CREAT fails when any entry has the name, and O_NOFOLLOW refuses a link; a
        // call interrupted by a signal (EINTR) is retried.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
#endif
}

bool write_all(Handle handle, const char* data, size_t size) {
    while (size > 0) {
#ifdef _WIN32
        // Writes go in chunks of at most 1 GiB, and a short write just advances the data pointer.
        // Zero bytes written counts as failure, so the loop cannot spin.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
        DWORD done = 0;
        if (!WriteFile(handle, data, chunk, &done, nullptr) || done == 0) return false;
#else
        const ssize_t done = ::write(handle, data, std::min<size_t>(size, 1u << 30));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
#endif
        data += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

// The data must be on the disk before the rename makes it the file of record.
bool flush_and_close(Handle handle) {
#ifdef _WIN32
    bool ok = FlushFileBuffers(handle) != 0;
    // The handle is closed even when the flush failed; either failure makes the result false.
    return CloseHandle(handle) != 0 && ok;
#else
    bool ok = ::fsync(handle) == 0;
    return ::close(handle) == 0 && ok;
#endif
}

}  // namespace

void write_file_atomic(const fs::path& path, std::string_view bytes, FileAccess access) {
    fs::path temp;
    Handle handle = kNoHandle;
    // Up to 8 names are tried: a name already taken moves on to the next attempt.
    for (int attempt = 0; attempt < 8 && handle == kNoHandle; ++attempt) {
        temp = temporary_beside(path, attempt);
        handle = create_new(temp, access);
    }
    // Every attempt failed, so nothing was created and nothing needs removing.
    if (handle == kNoHandle) fail(kFileError, "could not write " + path_text(path) + ": the folder cannot be written to");
    // Removes the temporary, then fails; fail does not return, so no step after a give_up runs.
    auto give_up = [&](const std::string& why) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        fail(kFileError, "could not write " + path_text(path) + ": " + why);
    };
    size_t wanted = bytes.size();
    // The test fault halves the bytes written, so wanted no longer matches the size and the write
    // reads as a full disk.
    if (write_fault() && write_fault()(path)) wanted /= 2;
    bool ok = write_all(handle, bytes.data(), wanted) && wanted == bytes.size();
    // Runs even after a failed write, so the handle is closed before the temporary is removed.
    ok = flush_and_close(handle) && ok;
    if (!ok) give_up(wanted < bytes.size() ? "no space left on the device" : "the data could not be written in full");
    std::error_code ec;
    // The target is replaced in one step; until then the old file stays whole.
    fs::rename(temp, path, ec);
    if (ec) give_up(ec.message());
}

bool is_atomic_temporary_name(std::string_view name) {
    constexpr std::string_view tail = ".tmp";
    constexpr size_t hex_digits = 16;
    // "." + at least one character of the target's name + "." + the digits + ".tmp"
    if (name.size() < 1 + 1 + 1 + hex_digits + tail.size() || name.front() != '.') return false;
    if (name.substr(name.size() - tail.size()) != tail) return false;
    const std::string_view digits = name.substr(name.size() - tail.size() - hex_digits, hex_digits);
    // The character just before the 16 digits must be a dot, and upper-case hex is rejected.
    if (name[name.size() - tail.size() - hex_digits - 1] != '.') return false;
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

int remove_stale_files(const fs::path& folder, const std::function<bool(std::string_view)>& matches,
                       std::chrono::seconds min_age) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return 0;
    // Files written after the cutoff (now minus min_age) are left alone.
    const fs::file_time_type cutoff = fs::file_time_type::clock::now() - min_age;
    int removed = 0;
    // An error while advancing ends the walk; the count of files removed so far is still returned.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path path = it->path();
        if (!matches(path_text(path.filename()))) continue;
        std::error_code entry_ec;
        // symlink_status: a link is judged as the link itself, never by what it points to.
        const fs::file_status status = fs::symlink_status(path, entry_ec);
        if (entry_ec || !fs::is_regular_file(status)) continue;
        const fs::file_time_type written = fs::last_write_time(path, entry_ec);
        if (entry_ec || written > cutoff) continue;
        // Counted only when remove reports that it removed the file and no error.
        if (fs::remove(path, entry_ec) && !entry_ec) ++removed;
    }
    return removed;
}

void write_text_file_atomic(const fs::path& path, std::string_view text, FileAccess access) {
#ifdef _WIN32
    std::string crlf;
    // Room for one CR per 16 characters is a guess; more lines simply grow the string.
    crlf.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    write_file_atomic(path, crlf, access);
#else
    write_file_atomic(path, text, access);
#endif
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(kFileError, "could not open " + path_text(path));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) fail(kFileError, "could not read " + path_text(path));
    return bytes;
}

std::string read_regular_file(const fs::path& path, std::uintmax_t limit) {
    auto too_large = [&] {
        fail(kLimitError, path_text(path) + " is larger than " + std::to_string(limit >> 20) + " MiB");
    };
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    // A missing path raises no error here: its status is "not found", so the open below is what
    // fails.
    if (fs::is_symlink(status)) fail(kFileError, path_text(path) + " is a link, not a file, and is not followed");
#ifdef _WIN32
    if (fs::exists(status) && !fs::is_regular_file(status))
        fail(kFileError, path_text(path) + " is not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(kFileError, "could not open " + path_text(path));
    std::string bytes;
    char buffer[65536];
    // The last, partial read sets failbit, yet gcount is positive, so its bytes are still
    // appended.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
        if (bytes.size() > limit) too_large();
    }
    if (in.bad()) fail(kFileError, "could not read " + path_text(path));
    return bytes;
#else
    // O_NOFOLLOW closes the gap between the check above and the opening; O_NONBLOCK keeps a FIFO
    // planted under a file's name from blocking the open.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ELOOP) fail(kFileError, path_text(path) + " is a link, not a file, and is not followed");
        fail(kFileError, "could not open " + path_text(path));
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) fail(kFileError, path_text(path) + " is not a regular file");
    // Checked before any read, so a file over the limit is refused without being read.
    if (static_cast<std::uintmax_t>(st.st_size) > limit) too_large();
    std::string bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fail(kFileError, "could not read " + path_text(path));
        if (got == 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
        if (bytes.size() > limit) too_large();  // the file grew since fstat
    }
    return bytes;
#endif
}

std::error_code create_private_folder(const fs::path& given) {
    // A path ending in a separator, such as "data/", names its folder through the parent path.
    const fs::path path = given.has_filename() ? given : given.parent_path();
    std::error_code ec;
    // A folder that already exists keeps its mode as it is.
    if (fs::is_directory(path, ec)) return {};
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec) return ec;
    }
#ifdef _WIN32
    fs::create_directory(path, ec);
    if (ec) return ec;
#else
    // The umask can still narrow 0700. EEXIST, such as a folder created in the meantime, passes on
    // to the check below.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::error_code(errno, std::generic_category());
#endif
    // Catches a path that exists but is not a folder, such as a plain file.
    if (!fs::is_directory(path, ec)) return ec ? ec : std::make_error_code(std::errc::not_a_directory);
    return {};
}

}  // namespace tolvik::core
