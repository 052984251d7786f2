#pragma once
// A fresh temporary data folder for each test, reached through TOLVIK_DATA.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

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

class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root_ = fs::temp_directory_path() / ("tolvik-unit-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(root_);
        data_ = root_ / "data";
        set_env("TOLVIK_DATA", data_.string());
        set_env("TOLVIK_NOW", "2025-03-05 14:30");
        _forget_data_dir_for_testing();
    }
    void TearDown() override {
        _forget_data_dir_for_testing();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path root_, data_;
};

}  // namespace tolvik::app::testing
