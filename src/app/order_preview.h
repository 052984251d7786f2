#pragma once
// `order_preview(project)`: the key cutting order as the print-outs make it, for the page to
// show: the order lines, the header pairs and the total, from the same builders the order
// workbook, print sheet and machine list use. Reads the settings (for who ordered), writes nothing.
#include "app/context.h"
#include "core/json.h"

namespace tolvik::app {

core::Json order_preview(const Context& context, const core::Json& project);

}  // namespace tolvik::app
