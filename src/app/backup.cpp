/*
 * Backs up the data folder into one zip archive and restores from one. backup reads each project
 * file, the keyway table and the decoder log into a MemoryZip, builds the archive in memory, and
 * writes it to the chosen path in one atomic write. restore reads the whole chosen file into
 * memory under a size cap, opens it with ReadZip and walks its members. Project files go to the
 * projects folder under their last name part, and a keyway table replaces the data folder's one
 * and is loaded again; every other member is ignored. Each member is read under a per-member cap
 * and a running total.
 */
#include "app/backup.h"

#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/exports.h"
#include "app/names.h"
#include "app/paths.h"
#include "app/projects.h"
#include "core/dates.h"
#include "core/error.h"
#include "core/files.h"
#include "keysys/keyways.h"

namespace tolvik::app {

using core::Json;

namespace {

// The one file filter the picker offers, for both backup and restore.
const char* const ZIP_FILTER = "Zip archive (*.zip)";

// An archive held in memory: members are added from bytes read beforehand, and the finished
// archive is taken out as bytes, so that the files themselves are written through the program's
// own (atomic, Unicode-safe) file functions.
class MemoryZip {
public:
    MemoryZip() {
        zip_error_t error;
        zip_error_init(&error);
        source_ = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (!source_) fail_with(&error);
        zip_source_keep(source_);  // kept past zip_close, to read the bytes back
        archive_ = zip_open_from_source(source_, ZIP_TRUNCATE, &error);
        if (!archive_) {
            zip_source_free(source_);
            fail_with(&error);
        }
        zip_error_fini(&error);
    }
    ~MemoryZip() {
        if (archive_) zip_discard(archive_);
        if (source_) zip_source_free(source_);
    }
    MemoryZip(const MemoryZip&) = delete;
    MemoryZip& operator=(const MemoryZip&) = delete;

    void add(const std::string& name, std::string bytes, std::time_t mtime) {
        // The bytes are copied into malloc'd memory because the buffer source is told to free it.
        // At least one byte is asked for, so that an empty member never looks like a failed
        // allocation.
        void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
        if (!copy) throw std::bad_alloc();
        std::memcpy(copy, bytes.data(), bytes.size());
        zip_source_t* member = zip_source_buffer(archive_, copy, bytes.size(), 1);
        if (!member) {
            // The source was not made, so the copy is still ours to free.
            std::free(copy);
            fail_archive();
        }
        // A member with the same name replaces an earlier one, and the name is stored marked as
        // UTF-8.
        zip_int64_t index = zip_file_add(archive_, name.c_str(), member, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // zip_file_add did not take the member source, so it is released here.
            zip_source_free(member);
            fail_archive();
        }
        if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) < 0 ||
            zip_file_set_mtime(archive_, static_cast<zip_uint64_t>(index), mtime, 0) < 0) {
            fail_archive();
        }
        // Counted so that finish can tell an archive that got no members.
        ++members_;
    }

    // Closes the archive and gives its bytes.
    std::string finish() {
        if (members_ == 0) {
            // An archive without members is only its end record; the library would rather make
            // no file at all.
            std::string end_record(22, '\0');
            end_record[0] = 'P';
            end_record[1] = 'K';
            end_record[2] = 5;
            end_record[3] = 6;
            return end_record;
        }
        // Closing writes the archive into the kept source; archive_ is cleared so that the
        // destructor does not discard a closed handle.
        if (zip_close(archive_) < 0) fail_archive();
        archive_ = nullptr;
        zip_stat_t st;
        if (zip_source_stat(source_, &st) < 0 || zip_source_open(source_) < 0) fail_source();
        std::string bytes(static_cast<size_t>(st.size), '\0');
        zip_int64_t got = zip_source_read(source_, bytes.data(), st.size);
        zip_source_close(source_);
        // A short read counts as a failure, so a truncated archive is never returned.
        if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) fail_source();
        return bytes;
    }

private:
    [[noreturn]] static void fail_with(zip_error_t* error) {
        // The message is copied out before zip_error_fini releases the error it belongs to.
        std::string message = zip_error_strerror(error);
        zip_error_fini(error);
        core::fail(core::kFileError, "the archive could not be made: " + message);
    }
    [[noreturn]] void fail_archive() {
        core::fail(core::kFileError, std::string("the archive could not be made: ") + zip_strerror(archive_));
    }
    [[noreturn]] void fail_source() {
        core::fail(core::kFileError,
                   std::string("the archive could not be made: ") + zip_error_strerror(zip_source_error(source_)));
    }

    zip_source_t* source_ = nullptr;
    zip_t* archive_ = nullptr;
    int members_ = 0;
};

std::time_t modification_time(const fs::path& path) {
    // The file's write time goes from the file clock to the system clock and then to time_t, the
    // form zip_file_set_mtime takes.
    auto written = fs::last_write_time(path);
#ifdef _MSC_VER
    auto system = std::chrono::clock_cast<std::chrono::system_clock>(written);
#else
    auto system = std::chrono::file_clock::to_sys(written);
#endif
    return std::chrono::system_clock::to_time_t(system);
}

// An entry of the data folder that goes into a backup: anything but a link (which is not
// followed, so that nothing from outside the data folder lands in the archive).
bool is_backed_up(const fs::path& path) {
    // An error leaves the status unknown, which fs::exists treats as absent, so the entry is
    // skipped and the backup does not fail.
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    return fs::exists(status) && !fs::is_symlink(status);
}

// A zip archive read from bytes in memory.
class ReadZip {
public:
    // Only a reference to `bytes` is kept, and the buffer source is told not to free it, so the
    // caller's string must outlive the ReadZip.
    explicit ReadZip(const std::string& bytes, const std::string& shown) : bytes_(bytes) {
        // libzip opens an empty source as a new, empty archive; an empty file is no archive at all.
        if (bytes_.empty()) core::fail(core::kFileError, shown + " is not a zip archive that can be read (it is empty)");
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
        if (source) archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!archive_) {
            // A failed open leaves the source with us, so it is freed here.
            if (source) zip_source_free(source);
            std::string message = zip_error_strerror(&error);
            zip_error_fini(&error);
            core::fail(core::kFileError, shown + " is not a zip archive that can be read (" + message + ")");
        }
        zip_error_fini(&error);
    }
    ~ReadZip() {
        if (archive_) zip_discard(archive_);
    }
    ReadZip(const ReadZip&) = delete;
    ReadZip& operator=(const ReadZip&) = delete;

    zip_int64_t size() const { return zip_get_num_entries(archive_, 0); }
    std::string name(zip_uint64_t index) const {
        const char* name = zip_get_name(archive_, index, ZIP_FL_ENC_GUESS);
        if (!name) fail_member(index, zip_strerror(archive_));
        return name;
    }
    // The member's bytes, or nothing when it holds more than `limit` bytes. The size its header
    // gives is checked first, but reading also stops once `limit` is passed: a header may lie.
    std::optional<std::string> bytes(zip_uint64_t index, std::uint64_t limit) const {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive_, index, 0, &st) < 0) fail_member(index, zip_strerror(archive_));
        // A header that gives a size above the limit is refused without reading anything.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > limit) return std::nullopt;
        zip_file_t* file = zip_fopen_index(archive_, index, 0);
        if (!file) fail_member(index, zip_strerror(archive_));
        std::string out;
        char buffer[65536];
        for (;;) {
            zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
            if (got < 0) {
                std::string message = zip_error_strerror(zip_file_get_error(file));
                zip_fclose(file);
                fail_member(index, message);
            }
            if (got == 0) break;
            out.append(buffer, static_cast<size_t>(got));
            // Whole chunks of up to 64 KiB are appended before this check, so at most limit +
            // 65536 bytes are ever held. With a limit of 100 and a member of 70000 bytes, the
            // first read of 65536 bytes already gives nothing back.
            if (out.size() > limit) {
                zip_fclose(file);
                return std::nullopt;
            }
        }
        if (zip_fclose(file) != 0) fail_member(index, "its data is damaged");
        return out;
    }

private:
    [[noreturn]] void fail_member(zip_uint64_t index, const std::string& why) const {
        const char* raw = zip_get_name(archive_, index, ZIP_FL_ENC_GUESS);
        // A member whose name cannot be read is named by its index, as "#3".
        core::fail(core::kFileError, "the archive member " + std::string(raw ? raw : "#" + std::to_string(index)) +
                                         " could not be read: " + why);
    }

    const std::string& bytes_;
    zip_t* archive_ = nullptr;
};

}  // namespace

Json backup(const Context& context, Platform& platform) {
    // The suggested file name carries the clock's compact date.
    const std::string suggested = "tolvik_backup_" + context.clock().compact_date_now() + ".zip";
    std::optional<std::string> chosen = pick(context, platform, true, suggested, {ZIP_FILTER});
    if (!chosen) return cancelled();
    const fs::path target = core::path_from_text(*chosen);

    MemoryZip zip;
    long long projects = 0;
    // Stops here with what was added so far written to the chosen path, then reports the failure.
    auto add_file = [&](const fs::path& path, const std::string& member) {
        std::string bytes;
        std::time_t mtime = 0;
        try {
            bytes = read_data_file(path);
            mtime = modification_time(path);
        } catch (...) {
            core::write_file_atomic(target, zip.finish());
            throw;
        }
        zip.add(member, std::move(bytes), mtime);
    };

    const fs::path dir = context.projects_dir();
    // Only the top level of the projects folder is read, and only names ending in .json that are
    // not links.
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = core::path_text(entry.path().filename());
        if (!name.ends_with(".json") || !is_backed_up(entry.path())) continue;
        add_file(entry.path(), "projects/" + name);
        ++projects;
    }
    // The keyway table and the decoder log are added only when they are present and not links; a
    // missing one is no error.
    if (is_backed_up(context.keyways_path())) add_file(context.keyways_path(), KEYWAYS_FILE);
    if (is_backed_up(context.decoder_log_path())) add_file(context.decoder_log_path(), DECODER_LOG_FILE);
    core::write_file_atomic(target, zip.finish());
    note_written(*chosen);

    Json result = Json::object();
    result["path"] = *chosen;
    result["projects"] = projects;
    return result;
}

Json restore(Context& context, Platform& platform, const RestoreLimits& limits) {
    std::optional<std::string> chosen = pick(context, platform, false, "", {ZIP_FILTER});
    if (!chosen) return cancelled();
    const fs::path path = core::path_from_text(*chosen);
    const std::string shown = core::last_component(*chosen);
    std::string bytes;
    try {
        // The whole archive is read into memory with archive_bytes as the cap. Only a limit error
        // is reworded here; any other error propagates.
        bytes = read_whole_file(path, limits.archive_bytes);
    } catch (const core::Error& e) {
        if (e.kind() != core::kLimitError) throw;
        // Shifting right by 20 gives MiB: the default 512 << 20 prints as 512.
        core::fail(core::kLimitError, shown + " is larger than " + std::to_string(limits.archive_bytes >> 20) +
                                          " MiB, which no backup of projects comes near; nothing was restored");
    }
    ReadZip zip(bytes, shown);

    long long projects = 0;
    const zip_int64_t count = zip.size();
    // A negative count from the library skips both this check and the member loop.
    if (count > 0 && static_cast<std::uint64_t>(count) > limits.members) {
        core::fail(core::kLimitError, shown + " holds " + std::to_string(count) + " members, more than the " +
                                          std::to_string(limits.members) + " a backup may hold; nothing was restored");
    }
    std::uint64_t restored_bytes = 0;
    Json refused = Json::array();
    // The member's bytes within both bounds; nothing (and the name noted) when it is too large.
    auto take = [&](zip_uint64_t index, const std::string& name) -> std::optional<std::string> {
        // left is what the total still allows, clamped at zero: with a total of 1 GiB and 1 GiB
        // already restored, left is 0 and only an empty member still fits.
        const std::uint64_t left = limits.total_bytes - std::min(restored_bytes, limits.total_bytes);
        std::optional<std::string> content = zip.bytes(index, std::min(limits.member_bytes, left));
        if (!content) {
            refused.push_back(name);
            return std::nullopt;
        }
        restored_bytes += content->size();
        return content;
    };
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        std::string name = zip.name(index);
        // Backslashes become slashes, so that archives made with them still match the projects/
        // prefix and the base name below.
        for (char& c : name) {
            if (c == '\\') c = '/';
        }
        if (name.empty() || name.back() == '/') continue;  // a folder entry
        // base is the text after the last slash, or the whole name when there is no slash.
        const std::string base = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
        // A project is any .json member under a top-level projects/ folder, at any depth; when two
        // members share a base name, the later one is what stays on disk.
        if (name.rfind("projects/", 0) == 0 && base.ends_with(".json")) {
            // Only the member's last name part is used: nothing lands outside the projects folder.
            const std::string file = checked_file_name(base, "the archive member " + name);
            std::optional<std::string> content = take(index, name);
            if (!content) continue;
            core::write_file_atomic(context.projects_dir() / core::path_from_text(file), *content, core::FileAccess::Private);
            ++projects;
        } else if (base == KEYWAYS_FILE) {
            std::optional<std::string> content = take(index, name);
            if (!content) continue;
            core::write_file_atomic(context.keyways_path(), *content, core::FileAccess::Private);
            context.load_keyways();
        }
    }
    Json result = Json::object();
    result["projects"] = projects;
    // keyways and problem are read from the context after the loop, so they describe whatever
    // table it now holds, restored or not.
    result["keyways"] = context.keyways();
    result["problem"] = context.keyways_problem();
    result["refused"] = std::move(refused);
    return result;
}

}  // namespace tolvik::app
