#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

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
    const auto b = report::build(project, dated_options(opts));
    const std::string html = out("key_record.html");
    report::write_html(html, project, b.gen, b.cylinders, b.doors, dated_options(opts));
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
    report::write_order_html(html, project, gen, dated_options(opts));
    const auto [pages, w, h] = page_info(print_to_pdf(html, out("key_order.pdf"), scratch_));
    EXPECT_GE(pages, 1);
    EXPECT_LT(w, h) << "the order prints portrait";
}

namespace {

// The text of every page of a PDF, in order.
std::vector<std::string> page_texts(const std::string& pdf, int pages) {
    std::vector<std::string> out;
    for (int p = 1; p <= pages; ++p)
        out.push_back(run("pdftotext -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" + pdf + "' - 2>/dev/null"));
    return out;
}

std::string last_line(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (l.find_first_not_of(" \f\t") != std::string::npos) lines.push_back(l);
    return lines.empty() ? std::string() : lines.back();
}

}  // namespace

TEST_F(Printing, ScheduleHeadingsHeadEveryPage) {
    // 100 change keys: the schedule runs over several pages, each of which names its columns.
    Json opts = Json::object();
    opts["settings"] = settings();
    opts["sections"] = Json::array({"schedule"});
    Json project = sample_project();
    project["system"]["levels"] = 2;
    project["system"]["chambers"] = Json::parse(R"([{"role": 2, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]},
        {"role": 2, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}, {}, {}, {}])");
    const auto b = report::build(project, dated_options(opts));
    const std::string html = out("schedule.html");
    report::write_html(html, project, b.gen, b.cylinders, b.doors, dated_options(opts));
    const std::string pdf = out("schedule.pdf");
    const int pages = std::get<0>(page_info(print_to_pdf(html, pdf, scratch_)));
    ASSERT_GE(pages, 3);
    const auto texts = page_texts(pdf, pages);
    for (int p = 1; p < pages; ++p) {
        EXPECT_NE(texts[p].find("BITTING"), std::string::npos) << "page " << p + 1 << ":\n" << texts[p];
        EXPECT_NE(texts[p].find("UNDER"), std::string::npos) << "page " << p + 1;
    }
}

TEST_F(Printing, SectionHeadingsStayWithWhatFollows) {
    // The sheet's own sections, each put lower and lower down a fresh page by a spacer, so that
    // at some height the heading (and its note) fits at the foot of the page and what follows
    // does not: the heading must then go over with it.
    Json opts = Json::object();
    opts["settings"] = settings();
    const Json project = sample_project();
    const auto b = report::build(project, dated_options(opts));
    const std::string whole = out("sections.html");
    report::write_html(whole, project, b.gen, b.cylinders, b.doors, dated_options(opts));
    const std::string sheet = slurp(whole);
    auto section = [&](const std::string& from, const std::string& to) {
        const size_t a = sheet.find(from), z = sheet.find(to, a + 1);
        EXPECT_NE(a, std::string::npos) << from;
        return sheet.substr(a, z - a);
    };
    // The pinning section with its first six blocks, the doors, the chart.
    std::string pinning = section("<h2>Pinning", "<h2>Pins for");
    size_t seventh = 0;
    for (int i = 0; i < 7; ++i) seventh = pinning.find("<div class=\"cyl\">", seventh + 1);
    pinning.resize(seventh);
    const std::string doors = section("<h2>Group / entry", "<h2>Blade profiles");
    const std::string chart = section("<h2>Depth and space", "<p class=\"note warn\">");
    // Landscape Letter (Chromium's paper) less the 12 mm margins is about 720 CSS pixels tall.
    std::string body;
    for (const std::string* s : {static_cast<const std::string*>(&pinning), &doors, &chart})
        for (int spacer = 560; spacer <= 720; spacer += 8)
            body += "<div style=\"break-before: page; height: " + std::to_string(spacer) + "px\"></div>" + *s;
    const size_t open = sheet.find("<body>") + 6;
    const std::string html = out("headings.html");
    std::ofstream(html, std::ios::binary) << sheet.substr(0, open) + body + "</body></html>";
    const std::string pdf = out("headings.pdf");
    const int pages = std::get<0>(page_info(print_to_pdf(html, pdf, scratch_)));
    ASSERT_GE(pages, 63);
    // The headings and the notes under them, as printed (a page's last line is one of these
    // only when the heading was left behind).
    const std::string headings =
        "Pinning \u2014 one block per cylinder Bottom row is the bottom pin (it rests on the key). Each row above it "
        "is a master pin, smallest shear line first. Blank = no wafer in that chamber. Group / entry door cylinders "
        "Pinned this way the door opens for the top master, that group master, and every change key in the group. "
        "No extra keys are cut. Depth and space chart \u2014 Schlage SC1";
    const auto texts = page_texts(pdf, pages);
    for (int p = 0; p < pages; ++p) {
        std::string last = last_line(texts[p]);
        last.erase(0, last.find_first_not_of(" \f\t"));
        last.erase(last.find_last_not_of(" \f\t") + 1);
        if (last.empty()) continue;
        EXPECT_EQ(headings.find(last), std::string::npos) << "page " << p + 1 << " ends with \"" << last << "\"";
    }
}
