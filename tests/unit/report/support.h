#pragma once
// Shared by the print-out tests: the sample project, a scratch folder, options of a fixed day, and running
// the real readers (openpyxl, Python's csv module, Chromium).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/json.h"
#include "report/options.h"
#include "report/xlsx_book.h"

#ifdef _WIN32
#define popen _popen
#define pclose _pclose
#endif

namespace report_test {

namespace fs = std::filesystem;
using tolvik::core::Json;

inline Json sample_project() {
    return Json::parse(R"({
      "name": "Cedar Court Apartments",
      "system": {"keyway": "SC1", "levels": 3, "tmk": [2, 4, 1, 3, 0],
                 "chambers": [{"role": 2, "opts": [4, 6]}, {"role": 2, "opts": [0, 2, 6, 8]},
                              {"role": 1, "opts": []}, {"role": 1, "opts": []},
                              {"role": 3, "opts": [2, 4, 6, 8]}],
                 "coding": {"enabled": true, "building": "1", "sep": "", "tmk_code": ""}},
      "labels": {"CK 1": {"door": "Apt 1 - bedroom A"}, "CK 2": {"door": "Apt 1 - bedroom B"},
                 "CK 3": {"door": "Apt 1 - bedroom C"}, "CK 4": {"door": "Apt 1 - bedroom D"}},
      "existing": [],
      "order": {"number": "", "date": "", "supplier": "", "contact": "", "needed_by": "", "ship_to": "",
                "notes": ""},
      "notes": "Sample project"
    })");
}

// The settings record with a business, a preparer and a print palette.
inline Json settings(const std::string& name = "Smith & Sons", const std::string& print = "brass") {
    Json s = Json::parse(R"({"business": {"name": "", "address": "1 High St", "phone": "555 0100",
                             "email": "", "website": "smith.example"},
                             "prepared_by": "", "theme": {"app": "brass", "mode": "system", "print": ""},
                             "last_view": "projects", "last_project": ""})");
    s["business"]["name"] = name;
    s["theme"]["print"] = print;
    return s;
}

// The options of `request` as an export reads them, with the day printed on the sheets fixed:
// 05 Mar 2025.
inline tolvik::report::Options dated_options(const Json& request = Json::object()) {
    tolvik::report::Options opts = tolvik::report::read_options(request);
    opts.today = "05 Mar 2025";
    return opts;
}

// A scratch folder, removed with everything in it at the end; workbooks written meanwhile are
// assembled in it too.
class Scratch {
public:
    Scratch() : dir_(fresh_dir()), assembly_(dir_) {}
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    const fs::path& dir() const { return dir_; }

private:
    fs::path fresh_dir() const {
        static int n = 0;
        fs::path dir = fs::temp_directory_path() /
                       ("tolvik-report-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                        "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "-" + std::to_string(n++));
        fs::create_directories(dir);
        return dir;
    }

    fs::path dir_;
    tolvik::report::xlsx::AssemblyFolder assembly_;
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a command and gives its standard output; `status` receives the exit status.
inline std::string run(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    int rc = pclose(p);
    if (status) *status = rc;
    return out;
}

inline std::string here(const std::string& file) {
    return std::string(TOLVIK_SOURCE_DIR) + "/tests/unit/report/" + file;
}

inline bool have_openpyxl() {
    int rc = -1;
    run("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null", &rc);
    return rc == 0;
}

// The workbook as openpyxl reads it (see read_book.py).
inline Json read_book(const std::string& path) {
    int rc = -1;
    std::string out = run("/usr/bin/python3 " + here("read_book.py") + " '" + path + "'", &rc);
    EXPECT_EQ(rc, 0) << "openpyxl could not read " << path;
    return rc == 0 ? Json::parse(out) : Json();
}

inline const Json& sheet(const Json& book, const std::string& name) {
    static const Json none;
    for (const Json& s : book["sheets"])
        if (s["name"] == name) return s;
    ADD_FAILURE() << "no sheet " << name;
    return none;
}

inline std::vector<std::string> sheet_names(const Json& book) {
    std::vector<std::string> names;
    for (const Json& s : book["sheets"]) names.push_back(s["name"]);
    return names;
}

// The value of one cell (null when empty or absent).
inline Json value(const Json& sheet, const std::string& cell) {
    auto it = sheet["cells"].find(cell);
    return it == sheet["cells"].end() ? Json() : (*it)["v"];
}

inline Json cell(const Json& sheet, const std::string& cell) {
    auto it = sheet["cells"].find(cell);
    if (it == sheet["cells"].end()) {
        ADD_FAILURE() << "no cell " << cell << " on " << sheet["name"];
        return Json();
    }
    return *it;
}

}  // namespace report_test
