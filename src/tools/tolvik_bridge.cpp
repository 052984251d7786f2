// tolvik-bridge: the headless runner. Seeds the data folder as the program's start-up does, then
// answers one request per line of standard input until its end. `tolvik-bridge --menu` prints the
// menu bar as JSON instead.
#include <cstdio>
#include <iostream>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "app/api.h"
#include "app/bridge.h"
#include "app/guard.h"
#include "app/headless_platform.h"
#include "app/menu.h"
#include "app/paths.h"
#include "core/json.h"

namespace {

void put(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace

int main(int argc, char** argv) {
    using namespace tolvik;
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    if (argc > 1 && std::string(argv[1]) == "--menu") {
        put(core::dump_compact(app::menu_json()));
        put("\n");
        return 0;
    }
    if (argc > 1) {
        std::fprintf(stderr, "usage: tolvik-bridge [--menu]\n");
        return 2;
    }
    try {
        app::seed();
    } catch (...) {
        app::write_trace("start-up", app::describe_failure(std::current_exception()));
        return 1;
    }
    app::HeadlessPlatform platform;
    app::Api api(platform);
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
