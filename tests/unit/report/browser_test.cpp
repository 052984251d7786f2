#include <gtest/gtest.h>

#include <regex>

#include "report/writers.h"
#include "support.h"

using namespace report_test;
namespace report = tolvik::report;

namespace {

const char* kChromium = "/usr/bin/chromium";

// Prints `html` to PDF in headless Chromium and gives pdfinfo's report ("" when it failed).
std::string print_to_pdf(const std::string& html, const std::string& pdf, const Scratch& scratch) {
    const std::string profile = scratch.path("chromium-profile");
    int rc = -1;
    run(std::string(kChromium) +
            " --headless --no-sandbox --disable-gpu --disable-background-networking --disable-component-update "
            "--disable-sync --no-first-run --no-pdf-header-footer --user-data-dir='" + profile +
            "' --print-to-pdf='" + pdf + "' 'file://" + html + "' >/dev/null 2>&1",
        &rc);
    EXPECT_EQ(rc, 0) << "chromium failed on " << html;
    if (rc != 0 || !fs::exists(pdf)) return {};
    return run("pdfinfo '" + pdf + "' 2>/dev/null", &rc);
}

// (pages, width, height) in points from pdfinfo's report.
std::tuple<int, double, double> page_info(const std::string& info) {
    std::smatch m;
    int pages = 0;
    double w = 0, h = 0;
    if (std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) pages = std::stoi(m[1]);
    if (std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+)"))) {
        w = std::stod(m[1]);
        h = std::stod(m[2]);
    }
    return {pages, w, h};
}

class Printing : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kChromium)) GTEST_SKIP() << "chromium is not installed";
        int rc = -1;
        run("pdfinfo -v >/dev/null 2>&1", &rc);
        if (rc != 0) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
        fix_clock();
    }
    // Where the PDFs go: TOLVIK_PRINT_DIR keeps them for a look, else the scratch folder.
    std::string out(const std::string& name) {
        const char* keep = std::getenv("TOLVIK_PRINT_DIR");
        return keep && *keep ? std::string(keep) + "/" + name : scratch_.path(name);
    }
    Scratch scratch_;
};

}  // namespace

TEST_F(Printing, KeyRecordPrintsLandscape) {
    Json opts = Json::object();
    opts["settings"] = settings();
    Json project = sample_project();
    project["labels"]["CK 5"]["notes"] = "Tenant <new> & \"urgent\"";
    const auto b = report::build(project, opts);
    const std::string html = out("key_record.html");
    report::write_html(html, project, b.gen, b.cylinders, b.doors, opts);
    const auto [pages, w, h] = page_info(print_to_pdf(html, out("key_record.pdf"), scratch_));
    EXPECT_GE(pages, 3);
    EXPECT_GT(w, h) << "the key record prints landscape";
}

TEST_F(Printing, OrderPrintsPortrait) {
    Json opts = Json::object();
    opts["settings"] = settings();
    Json project = sample_project();
    project["order"]["supplier"] = "Keys & Co";
    project["existing"] = Json::parse(R"([{"qty": 2, "keyway": "KW1", "bitting": "11223", "tag": "K-1"}])");
    const auto gen = report::build(project).gen;
    const std::string html = out("key_order.html");
    report::write_order_html(html, project, gen, opts);
    const auto [pages, w, h] = page_info(print_to_pdf(html, out("key_order.pdf"), scratch_));
    EXPECT_GE(pages, 1);
    EXPECT_LT(w, h) << "the order prints portrait";
}
