// The print-outs' speed targets:
//   E  every export of the sample project (regeneration and writing the file): < 50 ms each
//   L  a system of 5,000 change keys: the key record workbook and the key record print sheet,
//      regeneration included: < 2 s each
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/dates.h"
#include "report/blocks.h"
#include "report/writers.h"
#include "report/xlsx_book.h"

namespace report = tolvik::report;
using tolvik::core::Json;

namespace {

Json sample_project() {
    // The sample system with four of its change keys labelled and no existing hardware or order,
    // which is enough for every export kind to run.
    return Json::parse(R"({"name": "Cedar Court Apartments",
        "system": {"keyway": "SC1", "levels": 3, "tmk": [2, 4, 1, 3, 0],
          "chambers": [{"role": 2, "opts": [4, 6]}, {"role": 2, "opts": [0, 2, 6, 8]}, {"role": 1, "opts": []},
                       {"role": 1, "opts": []}, {"role": 3, "opts": [2, 4, 6, 8]}],
          "coding": {"enabled": true, "building": "1", "sep": "", "tmk_code": ""}},
        "labels": {"CK 1": {"door": "Apt 1 - bedroom A"}, "CK 2": {"door": "Apt 1 - bedroom B"},
                   "CK 3": {"door": "Apt 1 - bedroom C"}, "CK 4": {"door": "Apt 1 - bedroom D"}},
        "existing": [], "order": {}})");
}

// 10 masters of 500 change keys each: 5,011 keys in all.
Json large_project() {
    // Starts from the sample project so options, coding and the first four labels carry over, and
    // only the name, the chambers and more labels change.
    Json p = sample_project();
    p["name"] = "Large campus";
    // Chamber 1 gives 10 masters; chambers 2 and 3 (10 options each) and chamber 4 (5 options)
    // give 10 × 10 × 5 = 500 change keys per master; with the top master that is 1 + 10 + 5,000 =
    // 5,011 keys.
    p["system"]["chambers"] = Json::parse(R"([{"role": 2, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]},
        {"role": 3, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}, {"role": 3, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]},
        {"role": 3, "opts": [0, 2, 4, 6, 8]}, {"role": 1, "opts": []}])");
    // Labels every seventh change key, CK 1, CK 8, up to CK 4999, so 715 labels, which also
    // exercises label lookup in the sheets.
    for (int i = 1; i <= 5000; i += 7) p["labels"]["CK " + std::to_string(i)]["door"] = "Room " + std::to_string(i);
    return p;
}

Json options() {
    // Settings in the shape read_options reads, with a business block, a preparer and print theme,
    // so header text is written as in a real export.
    return Json::parse(R"({"settings": {"business": {"name": "Smith & Sons", "address": "1 High St", "phone": "555",
        "email": "", "website": ""}, "prepared_by": "Ann", "theme": {"app": "brass", "mode": "system",
        "print": "steel"}}})");
}

std::string out_path(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("tolvik-bench-") + name)).string();
}

enum Kind { Html, Xlsx, OrderHtml, OrderXlsx, Csv };

void export_once(const Json& project, Kind kind, const std::string& path) {
    // Options are read and the project is built again on every call, so each timed export includes
    // regeneration as the header's targets require.
    report::Options opts = report::read_options(options());
    opts.today = tolvik::core::Clock().long_date_now();  // as an export dates its sheets
    const report::Built b = report::build(project, opts);
    switch (kind) {
        // The full sheets take cylinders and doors from the build, while the order and machine
        // exports take only the generation.
        case Html: report::write_html(path, project, b.gen, b.cylinders, b.doors, opts); break;
        case Xlsx: report::write_xlsx(path, project, b.gen, b.cylinders, b.doors, opts); break;
        case OrderHtml: report::write_order_html(path, project, b.gen, opts); break;
        case OrderXlsx: report::write_order_xlsx(path, project, b.gen, opts); break;
        case Csv: report::write_machine_csv(path, project, b.gen, opts); break;
    }
}

void run(benchmark::State& state, const Json& project, Kind kind, const char* file) {
    const std::string path = out_path(file);
    // Constructed before the timed loop and held until run returns, so every export in the loop
    // happens while it exists.
    const report::xlsx::AssemblyFolder assembly(std::filesystem::temp_directory_path());  // made-up projects only
    for (auto _ : state) export_once(project, kind, path);
    std::error_code ec;
    // The error_code overloads keep a missing output file from throwing; the file written by the
    // last iteration is then removed.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, ec));
    std::filesystem::remove(path, ec);
}

// E cases cover all five export kinds on the sample project; L cases only the workbook and print
// sheet on the 5,011-key project, as the header lists.
void E_html(benchmark::State& s) { run(s, sample_project(), Html, "e.html"); }
void E_xlsx(benchmark::State& s) { run(s, sample_project(), Xlsx, "e.xlsx"); }
void E_order_html(benchmark::State& s) { run(s, sample_project(), OrderHtml, "eo.html"); }
void E_order_xlsx(benchmark::State& s) { run(s, sample_project(), OrderXlsx, "eo.xlsx"); }
void E_order_csv(benchmark::State& s) { run(s, sample_project(), Csv, "eo.csv"); }
void L_html(benchmark::State& s) { run(s, large_project(), Html, "l.html"); }
void L_xlsx(benchmark::State& s) { run(s, large_project(), Xlsx, "l.xlsx"); }

}  // namespace

BENCHMARK(E_html)->Unit(benchmark::kMillisecond);
BENCHMARK(E_xlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(E_order_html)->Unit(benchmark::kMillisecond);
BENCHMARK(E_order_xlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(E_order_csv)->Unit(benchmark::kMillisecond);
BENCHMARK(L_html)->Unit(benchmark::kMillisecond);
BENCHMARK(L_xlsx)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
