#pragma once
// Writes compact JSON text straight into a string, for results too large to build as a JSON
// tree first (a system of 100,000 keys). The text is byte for byte what dump_compact would give
// for the same values: no blanks, characters outside ASCII as \u escapes.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace tolvik::core {

class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view name);  // the member name; its value follows

    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(const std::string& text) { value(std::string_view(text)); }
    void value(long long number);
    void value(int number) { value(static_cast<long long>(number)); }
    void value(unsigned long long number);
    void value(double number);
    void value(bool flag);
    void null();
    void json(const Json& value);  // an already built value

    // A list of whole numbers, the commonest list in the engine's records.
    void int_list(std::span<const int> numbers);

    std::string& out() { return out_; }

private:
    void separate();
    std::string& out_;
    std::vector<char> first_;  // per open container: nothing written in it yet
    bool after_key_ = false;
};

// The JSON tree of what `write` writes: records whose member order is fixed by their writer get
// their tree form from it, so the order is stated in one place.
Json written(const std::function<void(JsonWriter&)>& write);

// Appends `text` as a JSON string literal with the escapes dump_compact uses.
void append_json_string(std::string& out, std::string_view text);

}  // namespace tolvik::core
