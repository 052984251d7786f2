// tolvik-bridge: the headless runner. Seeds the data folder as the program's start-up does, then
// answers one request per line of standard input until its end. `tolvik-bridge --menu` prints the
// menu bar as JSON instead.
#include <clocale>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVIK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TOLVIK_ASAN 1
#endif
#if defined(__linux__) && defined(__GLIBC__) && !defined(TOLVIK_ASAN)
#define TOLVIK_LARGE_PAGES 1
#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#endif

#include "app/api.h"
#include "app/context.h"
#include "app/line_protocol.h"
#include "app/guard.h"
#include "app/headless_platform.h"
#include "app/menu.h"
#include "app/paths.h"
#include "core/json.h"

namespace {

void put(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// A large system's design result takes a few hundred megabytes of small blocks. Served in 4 KiB
// pages that is tens of thousands of page faults, which cost more than the work itself; so the
// heap is grown once, its span is marked for the kernel's large pages, and it is kept for the run.
// Pages are still only used (and counted) when touched.
void prefer_large_pages() {
#ifdef TOLVIK_LARGE_PAGES
    constexpr size_t kSpan = size_t{512} << 20;
    constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kSpan));  // large blocks come from the heap too
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kSpan));  // and the heap is not handed back
    mallopt(M_TOP_PAD, static_cast<int>(64 << 20));
    void* block = std::malloc(kSpan - (16 << 20));
    if (!block) return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t begin = (start + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t end = (start + kSpan - (16 << 20)) & ~(kLarge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    std::free(block);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tolvik;
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    // Under the user's locale, as the window runs (Qt takes it at start), so that what the runner
    // answers is what the window would.
    std::setlocale(LC_ALL, "");
    if (argc > 1 && std::string(argv[1]) == "--menu") {
        put(core::dump_compact(app::menu_json()));
        put("\n");
        return 0;
    }
    if (argc > 1) {
        std::fprintf(stderr, "usage: tolvik-bridge [--menu]\n");
        return 2;
    }
    prefer_large_pages();
    std::optional<app::Context> context;
    try {
        context.emplace(app::Context::from_environment());
        app::seed(*context);
    } catch (...) {
        app::write_trace("start-up", app::describe_failure(std::current_exception()));
        return 1;
    }
    app::HeadlessPlatform platform;
    app::Api api(*context, platform);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        app::answer_request(api, platform, line, put);
        put("\n");
        std::fflush(stdout);
    }
    return 0;
}
