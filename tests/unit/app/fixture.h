#pragma once
// A fresh temporary data folder for each test, reached through TOLVIK_DATA, and a context on it
// with the clock fixed at 2025-03-05 14:30.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <zip.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "app/context.h"
#include "app/paths.h"

namespace tolvik::app::testing {

namespace fs = std::filesystem;

inline void set_env(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

#ifndef _WIN32
// The permission bits of the entry itself (a link is not followed).
inline mode_t mode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}
#endif

// A zip archive of the members given (name, content), in order, deflated.
inline std::string zip_of(const std::vector<std::pair<std::string, std::string>>& members) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(source);
    zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    for (const auto& [name, content] : members) {
        zip_source_t* member = zip_source_buffer(archive, content.data(), content.size(), 0);
        zip_file_add(archive, name.c_str(), member, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
    zip_stat_t st;
    zip_source_stat(source, &st);
    zip_source_open(source);
    std::string bytes(st.size, '\0');
    zip_source_read(source, bytes.data(), st.size);
    zip_source_close(source);
    zip_source_free(source);
    zip_error_fini(&error);
    return bytes;
}

class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root_ = fs::temp_directory_path() / ("tolvik-unit-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(root_);
        data_ = root_ / "data";
        set_env("TOLVIK_DATA", data_.string());
        set_env("TOLVIK_NOW", "2025-03-05 14:30");
        context_.emplace(Context::from_environment());
    }
    void TearDown() override {
        context_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    Context& ctx() { return *context_; }
    fs::path root_, data_;
    std::optional<Context> context_;
};

}  // namespace tolvik::app::testing
