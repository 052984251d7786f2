/*
 * Builds the order preview with the same report builders the order exports use: the stored
 * settings as options, one build of the project, then the order lines, header pairs and a quantity
 * total, all in one JSON map.
 */
#include "app/order_preview.h"

#include "app/exports.h"
#include "core/error.h"
#include "report/blocks.h"
#include "report/options.h"
#include "report/writers.h"

namespace tolvik::app {

using core::Json;

Json order_preview(const Context& context, const Json& project) {
    // The options an order export hands its writer: the stored settings.
    const report::Options opts = print_request_options(context, Json::object());
    const report::Built built = report::build(project, opts);

    Json lines = Json::array();
    long long total = 0;
    for (const report::OrderLine& line : report::order_lines(project, built.gen, *opts.keyways)) {
        total += line.qty;
        lines.push_back(report::to_json(line));
    }
    Json header = Json::array();
    // Each header pair becomes a two-element array [label, value] in the builder's order.
    for (const auto& [label, value] : report::order_header(project, opts)) header.push_back(Json::array({label, value}));

    Json result = Json::object();
    result["lines"] = std::move(lines);
    result["header"] = std::move(header);
    result["total"] = total;
    return result;
}

}  // namespace tolvik::app
