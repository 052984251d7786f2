#pragma once
// The key cutting order of a project whose design the back end holds, for the page to read in
// windows: `design_order(handle, project)` makes the order from the held design's keys (no second
// generation), keeps its lines with the design and answers what the page shows of the whole order
// (header, total, how many lines, the lines that break MACS, which keys are left off);
// `design_order_lines(handle, query)` answers a window of the kept lines. The lines are those
// `order_preview` answers, record for record.
#include <string>

#include "app/context.h"
#include "core/json.h"

namespace tolvik::app {

std::string design_order(const Context& context, const core::Json& handle, const core::Json& project);
std::string design_order_lines(const Context& context, const core::Json& handle, const core::Json& query);

}  // namespace tolvik::app
