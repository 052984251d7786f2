#pragma once
// Reading a JSON text whose one large map is wanted member by member: each member is handed over
// as soon as it has been read, so that the tree of the whole map is never built (a keyway table
// of 120,000 entries would otherwise be held twice over, raw and cleaned).
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace tolvik::core {

// Takes the members of the map being read, one at a time, in the text's order.
class MemberSink {
public:
    virtual ~MemberSink() = default;
    // A map starts. A name given a map twice takes the last one, so the members of any map before
    // it are to be forgotten.
    virtual void start() = 0;
    // One member, whole; its name and value may be taken. False stops the reading.
    virtual bool member(std::string& name, Json&& value) = 0;
};

// As read_json, with the same limits and reasons; but when the text is a map whose member `name`
// is a map, that map's members go to `sink` and the member is left an empty map in the result.
// When the sink stops the reading, the result is nothing and `reason` is left empty.
std::optional<Json> read_json_streaming(std::string_view text, std::string& reason, std::string_view name,
                                        MemberSink& sink);

}  // namespace tolvik::core
