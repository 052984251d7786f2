#pragma once
// The request protocol of the headless runner: one JSON object per line,
//   {"op": "<operation>", "args": [...], "answers": [<path or null>, ...]}
// answered by one line of compact JSON,
//   {"result": <value>, "dialogs": [...], "opened": [...]}
// with "uncaught": "<kind>: <message>" in place of "result" for a failure no guard catches.
#include <functional>
#include <string_view>

#include "app/api.h"
#include "app/headless_platform.h"

namespace tolvik::app {

// Answers one request line. The answer (without the line break) is handed to `emit` in pieces,
// so a result of many megabytes is never copied into another string.
void answer_request(Api& api, HeadlessPlatform& platform, std::string_view line,
                    const std::function<void(std::string_view)>& emit);

}  // namespace tolvik::app
