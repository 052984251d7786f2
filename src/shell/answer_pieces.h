#pragma once
// A large answer cut into pieces the page can parse one at a time: the long arrays of a design
// (its keys, its cylinders) go ahead in pieces of whole elements, and the rest of the answer
// follows with those arrays left empty, in their places, for the page to fill. The page then never
// parses one answer of many megabytes in a single step (which holds its thread for a second or
// more), and parses the first pieces while the later ones are still on their way.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvik::shell {

struct AnswerPiece {
    std::string_view member;    // the member's name, as it stands between its quotes
    std::string_view elements;  // whole elements of its array, as written, with their commas
};

struct CutAnswer {
    std::vector<AnswerPiece> pieces;  // in the order of the answer, each array's pieces in order
    std::string rest;                 // the answer with each array cut into pieces written as []
};

// Cuts the JSON object `answer` so that no piece is much longer than `piece_bytes` (a piece always
// holds at least one element). Only arrays that are members of the top-level object and longer
// than `piece_bytes` are cut. Nothing (nullopt) when there is nothing to cut or `answer` is not a
// well-formed object as far as the cut needs to read it; the answer then goes whole.
std::optional<CutAnswer> cut_answer(std::string_view answer, size_t piece_bytes);

}  // namespace tolvik::shell
