// JSON objects keep their member order through parsing, writing, copying and erasing, and find
// every member by name, whether the object is small (scanned) or large (indexed); reading a text
// stops at the value limit.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json.h"

namespace core = tolvik::core;
using core::Json;

namespace {

// A map of `count` members named in an order that is neither sorted nor hashed: "m<count-1>" first.
std::string members_text(int count) {
    std::string text = "{";
    for (int i = count - 1; i >= 0; --i)
        text += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + (i ? "," : "");
    return text + "}";
}

std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}

// Every member is found under its own name with its own value, and a missing name is not.
void expect_all_found(const Json& object) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        ASSERT_TRUE(object.contains(it.key())) << it.key();
        EXPECT_EQ(object.at(it.key()), it.value()) << it.key();
        EXPECT_EQ(object.find(it.key()).key(), it.key());
    }
    EXPECT_FALSE(object.contains("absent"));
    EXPECT_EQ(object.count("absent"), 0u);
    EXPECT_THROW(object.at("absent"), Json::out_of_range);
}

// Sizes on both sides of the point where an object starts keeping an index, and well past it.
const int kSizes[] = {0, 1, 15, 16, 17, 33, 1000};

}  // namespace

TEST(JsonObject, ParseAndWriteKeepMemberOrder) {
    for (int size : kSizes) {
        const std::string text = members_text(size);
        const Json parsed = core::parse_json(text, "the text");
        EXPECT_EQ(core::dump_compact(parsed), text) << size;
        EXPECT_EQ(parsed.dump(), text) << size;
        expect_all_found(parsed);
    }
}

TEST(JsonObject, MembersSetOneByOneAreFoundAndKeepTheirPlace) {
    Json object = Json::object();
    for (int i = 0; i < 100; ++i) object["k" + std::to_string(99 - i)] = i;
    object["k50"] = "again";  // setting a member again keeps its place
    EXPECT_EQ(object.size(), 100u);
    EXPECT_EQ(keys_of(object).front(), "k99");
    EXPECT_EQ(keys_of(object)[49], "k50");
    EXPECT_EQ(object["k50"], "again");
    EXPECT_FALSE(object.emplace("k7", 0).second);  // emplace keeps the member already there
    EXPECT_EQ(object["k7"], 92);
    expect_all_found(object);
}

TEST(JsonObject, EraseKeepsOrderAndLookups) {
    for (int size : {5, 17, 40}) {
        Json object = core::parse_json(members_text(size), "the text");
        std::vector<std::string> want = keys_of(object);

        EXPECT_EQ(object.erase("m3"), 1u);
        want.erase(want.begin() + (size - 1 - 3));
        EXPECT_EQ(object.erase("m3"), 0u);
        object.erase(object.begin());
        want.erase(want.begin());
        object.erase(std::next(object.begin()), std::next(object.begin(), 3));  // a range
        want.erase(want.begin() + 1, want.begin() + 3);
        EXPECT_EQ(keys_of(object), want) << size;
        expect_all_found(object);

        object["m3"] = "back";  // an erased name comes back at the end
        EXPECT_EQ(keys_of(object).back(), "m3");
        expect_all_found(object);

        object.clear();
        EXPECT_FALSE(object.contains("m1"));
        object["m1"] = 1;
        expect_all_found(object);
    }
}

TEST(JsonObject, CopiesAndMovesAreIndependentAndKeepLookups) {
    for (int size : {5, 40}) {
        const Json original = core::parse_json(members_text(size), "the text");
        Json copy = original;
        copy.erase("m1");
        copy["new"] = true;
        EXPECT_TRUE(original.contains("m1"));
        EXPECT_FALSE(original.contains("new"));
        expect_all_found(original);
        expect_all_found(copy);

        Json assigned = Json::object();
        assigned["x"] = 1;
        assigned = copy;
        EXPECT_EQ(assigned, copy);
        expect_all_found(assigned);

        Json moved = std::move(copy);
        EXPECT_EQ(keys_of(moved), keys_of(assigned));
        expect_all_found(moved);

        Json nested = Json::object();
        nested["inner"] = original;  // a copy held inside another value
        nested["inner"].erase("m0");
        EXPECT_TRUE(original.contains("m0"));
        expect_all_found(nested["inner"]);
    }
}

// A repeated name keeps the place of its first appearance and the value of its last, as files
// written by hand or by other programs have always been read.
TEST(JsonObject, RepeatedNamesKeepFirstPlaceAndLastValue) {
    EXPECT_EQ(core::dump_compact(core::parse_json(R"({"a": 1, "b": 2, "a": 3})", "the text")), R"({"a":3,"b":2})");
    std::string big = members_text(20);
    big.insert(big.size() - 1, R"(,"m19":"last","m0":[0])");
    const Json parsed = core::parse_json(big, "the text");
    EXPECT_EQ(parsed.size(), 20u);
    EXPECT_EQ(keys_of(parsed).front(), "m19");
    EXPECT_EQ(parsed["m19"], "last");
    EXPECT_EQ(parsed["m0"], Json::array({0}));
    EXPECT_EQ(keys_of(parsed).back(), "m0");
    expect_all_found(parsed);
}

TEST(JsonRead, ParserMessagesAreInWords) {
    try {
        core::parse_json("{broken", "the file x.json");
        ADD_FAILURE();
    } catch (const core::Error& e) {
        EXPECT_EQ(e.kind(), tolvik::core::ErrorKind::Value);
        EXPECT_STREQ(e.what(),
                     "the file x.json is not valid JSON (parse error at line 1, column 2: syntax error while parsing "
                     "object key - invalid literal; last read: '{b'; expected string literal)");
    }
    std::string reason;
    EXPECT_FALSE(core::read_json("[1] 2", reason));
    EXPECT_EQ(reason, "parse error at line 1, column 5: syntax error while parsing value - unexpected number "
                      "literal; expected end of input");
    EXPECT_EQ(core::reader_words("[json.exception.out_of_range.406] number overflow parsing '1e400'"),
              "number overflow parsing '1e400'");
    EXPECT_EQ(core::reader_words("[not a tag"), "[not a tag");
}

// Every value counts one: each number, text, true, false and null, and each list and map itself.
TEST(JsonRead, ValueLimitIsExact) {
    const std::size_t limit = core::kMaxJsonValues;
    auto flat = [](std::size_t values) {  // one list holding values - 1 zeros
        std::string text = "[";
        for (std::size_t i = 1; i < values; ++i) text += i > 1 ? ",0" : "0";
        return text + "]";
    };
    auto nested = [](std::size_t values) {  // a map of lists of two numbers (3 values each), then nulls
        std::string text = "{";
        std::size_t used = 1;
        int member = 0;
        auto add = [&](const char* value, std::size_t counted) {
            text += member ? ",\"" : "\"";
            text += std::to_string(member++) + "\":" + value;
            used += counted;
        };
        while (used + 3 <= values) add("[1,2]", 3);
        while (used < values) add("null", 1);
        return text + "}";
    };
    struct Case {
        const char* shape;
        std::string at_limit, past_limit;
    };
    const Case cases[] = {{"flat", flat(limit), flat(limit + 1)}, {"nested", nested(limit), nested(limit + 1)}};
    for (const Case& c : cases) {
        EXPECT_NO_THROW(core::parse_json(c.at_limit, "the file")) << c.shape;
        try {
            core::parse_json(c.past_limit, "the file big.json");
            ADD_FAILURE() << c.shape;
        } catch (const core::Error& e) {
            EXPECT_EQ(e.kind(), tolvik::core::ErrorKind::Limit) << c.shape;
            EXPECT_EQ(std::string(e.what()), "the file big.json is made of more than " + std::to_string(limit) +
                                                 " values, the most Tolvik reads from one text")
                << c.shape;
        }
        std::string reason;
        EXPECT_FALSE(core::read_json(c.past_limit, reason)) << c.shape;
        EXPECT_EQ(reason.rfind("made of more than ", 0), 0u) << reason;
    }
}
