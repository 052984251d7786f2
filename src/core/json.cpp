#include "core/json.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/json_members.h"
#include "core/json_scanner.h"
#include "core/json_writer.h"
#include "core/numbers.h"

namespace tolvik::core {

void fail(ErrorKind kind, const std::string& message) { throw Error(kind, message); }

namespace {

void newline(std::string& out, int indent, int depth) {
    if (indent < 0) return;
    out += '\n';
    out.append(static_cast<size_t>(indent * depth), ' ');
}

// The JSON text of `value`; `indent` < 0 writes one line without blanks.
void write(std::string& out, const Json& value, int indent, int depth) {
    char buffer[24];
    switch (value.type()) {
        case Json::value_t::object:
        case Json::value_t::array: {
            const bool object = value.is_object();
            out += object ? '{' : '[';
            if (value.empty()) {
                out += object ? '}' : ']';
                return;
            }
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out += ',';
                first = false;
                newline(out, indent, depth + 1);
                if (object) {
                    append_json_string(out, it.key());
                    out += indent < 0 ? ":" : ": ";
                }
                write(out, it.value(), indent, depth + 1);
            }
            newline(out, indent, depth);
            out += object ? '}' : ']';
            return;
        }
        case Json::value_t::string: append_json_string(out, value.get_ref<const std::string&>()); return;
        case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
        case Json::value_t::number_integer:
            out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value.get<std::int64_t>()).ptr);
            return;
        case Json::value_t::number_unsigned:
            out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value.get<std::uint64_t>()).ptr);
            return;
        case Json::value_t::number_float: out += shortest(value.get<double>()); return;
        default: out += "null"; return;
    }
}

}  // namespace

// Written here rather than by the JSON library, whose float form is not always the shortest.
std::string dump_file(const Json& value) {
    std::string out;
    write(out, value, 2, 0);
    return out;
}

std::string dump_compact(const Json& value) {
    std::string out;
    write(out, value, -1, 0);
    return out;
}

namespace {

// No document of ours comes near this depth.
constexpr int kMaxNesting = 256;

bool nested_too_deep(std::string_view text) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Builds the value of a JSON text event by event, as the library's own parser does (a repeated
// member name keeps its first place and takes the last value), but gives up as soon as the text
// holds more values than `limit`: the byte cap alone admits texts of tens of millions of tiny
// values ("[[],[],...]"), whose tree would take gigabytes. It gives up too at a list or map
// nested more than kMaxNesting levels deep (the library's parser itself keeps no stack of calls).
//
// Given a sink, the top map's member `streamed` is not built when it is a map: each of its members
// is built alone and handed to the sink once read, and the member itself stays an empty map.
class BoundedBuilder {
public:
    BoundedBuilder(Json& root, size_t limit, std::string_view streamed = {}, MemberSink* sink = nullptr)
        : root_(root), left_(limit), streamed_name_(streamed), sink_(sink) {}

    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(Json::number_integer_t value) { return add(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return add(value); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return add(value); }
    bool string(Json::string_t& value) { return add(std::move(value)); }
    bool binary(Json::binary_t& value) { return add(Json::binary(std::move(value))); }

    bool start_object(size_t) {
        const bool streams = stream_next_ && open_.size() == 1;
        if (!open(Json::object())) return false;
        if (streams) {
            streamed_ = open_.back();
            sink_->start();
        }
        return true;
    }
    bool key(Json::string_t& name) {
        if (streamed_ && open_.back() == streamed_) {
            // A member for the sink: built apart, in entry_.
            entry_name_ = std::move(name);
            member_ = &entry_;
            return true;
        }
        stream_next_ = sink_ && open_.size() == 1 && name == streamed_name_;
        member_ = &open_.back()->get_ref<Json::object_t&>()[std::move(name)];
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(size_t) { return open(Json::array()); }
    bool end_array() { return close(); }

    bool parse_error(size_t, const std::string&, const Json::exception& e) {
        error_ = e.what();
        return false;
    }

    bool too_many_values() const { return too_many_; }
    bool stopped_by_sink() const { return stopped_; }
    const std::string& error() const { return error_; }

private:
    // Puts `value` where the text has it: the top, the next item of a list or the member just named.
    template <class V>
    Json* place(V&& value) {
        if (open_.empty()) {
            root_ = Json(std::forward<V>(value));
            return &root_;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            Json::array_t& items = parent.get_ref<Json::array_t&>();
            items.emplace_back(std::forward<V>(value));
            return &items.back();
        }
        *member_ = Json(std::forward<V>(value));
        return member_;
    }

    bool counted() {
        if (left_ == 0) {
            too_many_ = true;
            return false;
        }
        --left_;
        return true;
    }

    template <class V>
    bool add(V&& value) {
        if (!counted()) return false;
        place(std::forward<V>(value));
        return member_done();
    }

    bool open(Json&& container) {
        // Too deep: read_bounded tells this refusal from the others by scanning the text.
        if (open_.size() >= static_cast<size_t>(kMaxNesting)) return false;
        if (!counted()) return false;
        const bool entry = streamed_ && open_.back() == streamed_;
        open_.push_back(place(std::move(container)));
        // The members of a streamed map are mostly alike (the entries of a table): a map among
        // them starts with room for as many members as the one before, rather than growing.
        if (entry && entry_.is_object()) entry_.get_ref<Json::object_t&>().reserve(entry_members_);
        return true;
    }

    bool close() {
        const Json* closed = open_.back();
        open_.pop_back();
        if (closed == streamed_) {
            streamed_ = nullptr;
            return true;
        }
        return member_done();
    }

    // Hands the member just completed to the sink when it is one of the streamed map's.
    bool member_done() {
        if (!streamed_ || open_.back() != streamed_) return true;
        if (entry_.is_object()) entry_members_ = std::min<size_t>(entry_.size(), kMostMembersForeseen);
        if (sink_->member(entry_name_, std::move(entry_))) return true;
        stopped_ = true;
        return false;
    }

    Json& root_;
    size_t left_;
    std::vector<Json*> open_;  // the lists and maps being filled, innermost last
    Json* member_ = nullptr;   // where the value of the member just named goes
    bool too_many_ = false;
    std::string error_;
    std::string_view streamed_name_;
    MemberSink* sink_;
    bool stream_next_ = false;  // the top map's member just named is the streamed one
    Json* streamed_ = nullptr;  // the streamed map while it is being read
    std::string entry_name_;    // the streamed map's member being read, and its value
    Json entry_;
    size_t entry_members_ = 0;  // the size of the streamed map's last member, when a map
    bool stopped_ = false;
    // No more room than this is made ahead of a map's members.
    static constexpr size_t kMostMembersForeseen = 64;
};

enum class Refusal { None, NotJson, TooDeep, TooManyValues, StoppedBySink };

// Reads `text` into `out`, the top map's member `streamed` to `sink` if there is one; on refusal,
// `reason` says why in words.
Refusal read_bounded(std::string_view text, Json& out, std::string& reason, std::string_view streamed = {},
                     MemberSink* sink = nullptr) {
    BoundedBuilder fast(out, kMaxJsonValues, streamed, sink);
    const ScanResult scanned = JsonScanner(text, fast).scan();
    if (scanned == ScanResult::Read) return Refusal::None;
    // A text the fast reader leaves alone is read again, from the start, by the library's parser,
    // whose decisions and messages stand; a sink starts its map afresh when it is read again.
    BoundedBuilder again(out, kMaxJsonValues, streamed, sink);
    if (scanned == ScanResult::Unsure) {
        out = Json();
        if (Json::sax_parse(text, &again)) return Refusal::None;
    }
    const BoundedBuilder& refused = scanned == ScanResult::Stopped ? fast : again;
    // A text nested too deep is refused as such whatever else is wrong with it. The scan for it is
    // made only here, once the text has been refused: a text that reads is no deeper than the
    // builder allows, and the scan then finds nothing (a whole pass over the text saved).
    if (nested_too_deep(text)) {
        reason = "nested more than " + std::to_string(kMaxNesting) + " levels deep";
        return Refusal::TooDeep;
    }
    if (refused.stopped_by_sink()) return Refusal::StoppedBySink;
    if (refused.too_many_values()) {
        reason = "made of more than " + std::to_string(kMaxJsonValues) + " values, the most Tolvik reads from one text";
        return Refusal::TooManyValues;
    }
    // A syntax error, or a number too large for a double (1e400).
    reason = reader_words(refused.error());
    return Refusal::NotJson;
}

}  // namespace

std::string reader_words(std::string message) {
    // "[json.exception.parse_error.101] parse error at ..." -> "parse error at ..."
    if (!message.empty() && message[0] == '[') {
        auto close = message.find("] ");
        if (close != std::string::npos) message.erase(0, close + 2);
    }
    return message;
}

std::optional<Json> read_json(std::string_view text, std::string& reason) {
    Json value;
    if (read_bounded(text, value, reason) != Refusal::None) return std::nullopt;
    return value;
}

std::optional<Json> read_json_streaming(std::string_view text, std::string& reason, std::string_view name,
                                        MemberSink& sink) {
    Json value;
    if (read_bounded(text, value, reason, name, &sink) != Refusal::None) return std::nullopt;
    return value;
}

Json parse_json(std::string_view text, const std::string& what) {
    Json value;
    std::string reason;
    switch (read_bounded(text, value, reason)) {
        case Refusal::None: return value;
        case Refusal::TooDeep: fail(kValueError, what + " is " + reason);
        case Refusal::TooManyValues: fail(kLimitError, what + " is " + reason);
        case Refusal::NotJson:
        case Refusal::StoppedBySink: break;
    }
    fail(kValueError, what + " is not valid JSON (" + reason + ")");
}

std::string describe(const Json& value) {
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

const char* type_name(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "true/false";
        case Json::value_t::string: return "text";
        case Json::value_t::array: return "list";
        case Json::value_t::object: return "map";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "number";
        default: return "value";
    }
}

}  // namespace tolvik::core
