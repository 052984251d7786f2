/*
 * Appends the decoder's CSV text to the data folder's decoder log, adding a timestamp field to
 * each line. save_csv splits the text with split_lines and drops the first line when the log
 * already has content. It then hands the result to append_to_log, which appends it in one call.
 */
#include "app/decoder_log.h"

#include <cstdio>
#include <fstream>
#include <system_error>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "app/paths.h"
#include "core/dates.h"
#include "core/error.h"
#include "core/files.h"

namespace tolvik::app {

// The returned views point into `text`, which must outlive them. A final line break ends the last
// line without adding an empty one: "a\r\nb" gives ["a","b"] and "a\n\nb\n" gives ["a","","b"].
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0, i = 0;
    const size_t n = text.size();
    auto cut = [&](size_t end, size_t next) {
        lines.push_back(text.substr(start, end - start));
        start = i = next;
    };
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r') {
            cut(i, (i + 1 < n && text[i + 1] == '\n') ? i + 2 : i + 1);
        } else if (c == '\n' || c == 0x0B || c == 0x0C || c == 0x1C || c == 0x1D || c == 0x1E) {
            cut(i, i + 1);
        } else if (c == 0xC2 && i + 1 < n && static_cast<unsigned char>(text[i + 1]) == 0x85) {
            cut(i, i + 2);  // NEL
        } else if (c == 0xE2 && i + 2 < n && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            cut(i, i + 3);  // line and paragraph separators
        } else {
            ++i;
        }
    }
    if (start < n) lines.push_back(text.substr(start));
    return lines;
}

namespace {

// Appends to the log. On POSIX the log is created for the user alone (it holds measured keys),
// and a link planted in its place is not followed.
void append_to_log(const fs::path& path, const std::string& out) {
    const std::string shown = core::path_text(path);
#ifdef _WIN32
    std::ofstream log(path, std::ios::binary | std::ios::app);
    if (!log) core::fail(core::kFileError, "the decoder log " + shown + " cannot be opened");
    log.write(out.data(), static_cast<std::streamsize>(out.size()));
    log.close();
    if (!log) core::fail(core::kFileError, "the decoder log " + shown + " could not be written");
#else
    int fd;
    do {
        // O_NOFOLLOW refuses a link at the path, and the open is tried again while a signal
        // interrupts it.
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) core::fail(core::kFileError, "the decoder log " + shown + " cannot be opened");
    const char* data = out.data();
    size_t left = out.size();
    bool ok = true;
    // A write may take only part of the bytes, so the loop goes on from where it stopped; a write
    // of zero bytes ends the loop as a failure.
    while (left > 0 && ok) {
        const ssize_t done = ::write(fd, data, left);
        if (done < 0 && errno == EINTR) continue;
        ok = done > 0;
        if (ok) {
            data += done;
            left -= static_cast<size_t>(done);
        }
    }
    // The result of close counts too, since a failed close can mean data was not written.
    ok = ::close(fd) == 0 && ok;
    if (!ok) core::fail(core::kFileError, "the decoder log " + shown + " could not be written");
#endif
}

}  // namespace

std::string save_csv(const Context& context, const core::Json& text) {
    if (!text.is_string()) {
        core::fail(core::kTypeError, "the decoder's CSV must be text, not " + std::string(core::type_name(text)) + " " +
                                         core::describe(text));
    }
    const fs::path path = context.decoder_log_path();
    std::error_code ec;
    // A log that exists but holds nothing has no header yet: it counts as new.
    const bool has_header = fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0 && !ec;

    std::vector<std::string_view> lines = split_lines(text.get_ref<const std::string&>());
    const std::string field = ",\"" + context.clock().stamp_now() + "\"\n";
    std::string out;
    // When the log has a header, the first line of the new text is taken as its header and
    // dropped; on a new log that line is written with the timestamp field like any other.
    for (size_t i = has_header ? 1 : 0; i < lines.size(); ++i) {
        // Blank lines stay blank, with no timestamp: "1,2\n\n3,4" on a new log gives the first row
        // with the field, an empty line, then the last row with the field.
        if (lines[i].empty()) {
            out += '\n';
        } else {
            out += lines[i];
            out += field;
        }
    }
    append_to_log(path, out);
    return core::path_text(path);
}

}  // namespace tolvik::app
