// A large answer cut into pieces: put back together as the page does, it is the answer again,
// member order included; an answer the cut cannot read goes whole.
#include <gtest/gtest.h>

#include "core/json.h"
#include "shell/answer_pieces.h"

namespace {

using tolvik::core::Json;
using tolvik::shell::cut_answer;

// What the page makes of the pieces and the rest.
Json put_back(const tolvik::shell::CutAnswer& cut) {
    Json answer = Json::parse(cut.rest);
    for (const auto& piece : cut.pieces) {
        for (Json& element : Json::parse("[" + std::string(piece.elements) + "]"))
            answer[std::string(piece.member)].push_back(std::move(element));
    }
    return answer;
}

TEST(AnswerPieces, PutBackTheyAreTheAnswer) {
    const std::string answer =
        R"({"spec":{"pins":[1,2,3]},"nodes":[{"id":"CK 1","opens":["101"]},{"id":"a\"],[b","opens":[]},)"
        R"({"id":"CK 3","opens":["1","2"]}],"levels":4,"pinning":[[0,1],[2,3],[4,5],[6,7],[8,9]],"kit":[]})";
    for (size_t piece_bytes : {1, 10, 30, 60}) {
        const auto cut = cut_answer(answer, piece_bytes);
        ASSERT_TRUE(cut) << piece_bytes;
        EXPECT_EQ(put_back(*cut).dump(), Json::parse(answer).dump()) << piece_bytes;
        for (const auto& piece : cut->pieces) EXPECT_TRUE(piece.member == "nodes" || piece.member == "pinning");
    }
    const auto one_each = cut_answer(answer, 1);
    EXPECT_EQ(one_each->pieces.size(), 3u + 5u);
    EXPECT_EQ(one_each->rest, R"({"spec":{"pins":[1,2,3]},"nodes":[],"levels":4,"pinning":[],"kit":[]})");
    // Only arrays longer than a piece are cut: here the keys, not the five short stacks.
    const auto keys_only = cut_answer(answer, 40);
    ASSERT_TRUE(keys_only);
    EXPECT_EQ(keys_only->rest, R"({"spec":{"pins":[1,2,3]},"nodes":[],"levels":4,"pinning":[[0,1],[2,3],[4,5],[6,7],[8,9]],"kit":[]})");
}

TEST(AnswerPieces, BlanksBetweenTokensAreRead) {
    const std::string answer = "{ \"a\" : [ 1 , \"x\" , [ 2 ] ] , \"b\" : true }";
    const auto cut = cut_answer(answer, 1);
    ASSERT_TRUE(cut);
    EXPECT_EQ(put_back(*cut), Json::parse(answer));
}

TEST(AnswerPieces, WhatCannotOrNeedNotBeCutGoesWhole) {
    for (const char* answer : {
             R"({"a":[1,2],"b":"short"})",  // no array longer than a piece
             R"([1,2,3,4,5,6,7,8,9,10,11,12])", R"("text")", "{}", "",
             R"({"a":[1,2,3,4,5,6,7,8,9,10)", R"({"a":"[1,2,3,4,5,6,7,8,9,10]")",  // cut short; a string
             R"({"a":[1,2,3,4,5,6,7,8,9,10]} x)", R"({"a":[1,2,3,4,5,6,7,8,9,10],})", R"({"a\n":[1,2,3,4,5,6,7,8,9,10]})",
         })
        EXPECT_FALSE(cut_answer(answer, 12)) << answer;
}

}  // namespace
