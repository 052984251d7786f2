#pragma once
// Runs a test under a locale whose decimal mark is a comma, as the window runs under the user's
// locale (Qt takes it at start). Skipped where no such locale exists; scripts/setup makes
// nb_NO.UTF-8.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"nb_NO.UTF-8", "nb_NO.utf8", "de_DE.UTF-8", "de_DE.utf8"}) {
            if (std::setlocale(LC_ALL, name)) {
                set_ = true;
                break;
            }
        }
        if (!set_) GTEST_SKIP() << "no comma-decimal locale is installed (scripts/setup makes nb_NO.UTF-8)";
        ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    }
    void TearDown() override {
        if (set_) std::setlocale(LC_ALL, "C");
    }

private:
    bool set_ = false;
};
