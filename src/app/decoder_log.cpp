#include "app/decoder_log.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "app/paths.h"
#include "core/dates.h"
#include "core/error.h"
#include "core/files.h"

namespace tolvik::app {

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

std::string save_csv(const core::Json& text) {
    if (!text.is_string()) {
        core::fail(core::kTypeError, "the decoder's CSV must be text, not " + std::string(core::type_name(text)) + " " +
                                         core::describe(text));
    }
    const fs::path path = decoder_log_path();
    std::error_code ec;
    // A log that exists but holds nothing has no header yet: it counts as new.
    const bool has_header = fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0 && !ec;

    std::ofstream log(path, std::ios::binary | std::ios::app);
    if (!log) core::fail(core::kFileError, "the decoder log " + core::path_text(path) + " cannot be opened");

    std::vector<std::string_view> lines = split_lines(text.get_ref<const std::string&>());
    const std::string field = ",\"" + core::stamp_now() + "\"\n";
    std::string out;
    for (size_t i = has_header ? 1 : 0; i < lines.size(); ++i) {
        if (lines[i].empty()) {
            out += '\n';
        } else {
            out += lines[i];
            out += field;
        }
    }
    log.write(out.data(), static_cast<std::streamsize>(out.size()));
    log.close();
    if (!log) core::fail(core::kFileError, "the decoder log " + core::path_text(path) + " could not be written");
    return core::path_text(path);
}

}  // namespace tolvik::app
