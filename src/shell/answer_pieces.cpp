#include "answer_pieces.h"

namespace tolvik::shell {

namespace {

bool blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Reads JSON text only as far as the cut needs: where values begin and end. Whether the text is
// well formed is for the page's parser to say; this reader only never reads past the end.
class Reader {
public:
    Reader(std::string_view text, size_t at) : text_(text), at_(at) {}

    // Where the reader stands, as is and past any blanks.
    size_t here() const { return at_; }
    size_t at() {
        while (at_ < text_.size() && blank(text_[at_])) ++at_;
        return at_;
    }
    bool take(char c) {
        if (at() < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool next_is(char c) { return at() < text_.size() && text_[at_] == c; }

    // Past the string that begins here.
    bool skip_string() {
        ++at_;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '\\') ++at_;
            else if (c == '"') return true;
        }
        return false;
    }

    // Past the value that begins here, of whatever kind.
    bool skip_value() {
        if (at() >= text_.size()) return false;
        const char first = text_[at_];
        if (first == '"') return skip_string();
        if (first == '{' || first == '[') {
            size_t depth = 0;
            while (at_ < text_.size()) {
                const char c = text_[at_];
                if (c == '"') {
                    if (!skip_string()) return false;
                    continue;
                }
                ++at_;
                if (c == '{' || c == '[') ++depth;
                else if ((c == '}' || c == ']') && --depth == 0) return true;
            }
            return false;
        }
        const size_t start = at_;
        while (at_ < text_.size() && !blank(text_[at_]) && text_[at_] != ',' && text_[at_] != '}' && text_[at_] != ']')
            ++at_;
        return at_ > start;
    }

private:
    std::string_view text_;
    size_t at_;
};

// Reads the array that begins at the reader into pieces of whole elements; false when it is not
// well formed as far as read.
bool read_pieces(Reader& r, std::string_view text, std::string_view member, size_t piece_bytes,
                 std::vector<AnswerPiece>& pieces) {
    r.take('[');
    if (r.take(']')) return true;
    size_t start = r.at();
    for (;;) {
        if (!r.skip_value()) return false;
        const size_t end = r.here();
        const bool more = r.take(',');
        if (!more && !r.take(']')) return false;
        if (!more || end - start >= piece_bytes) {
            pieces.push_back({member, text.substr(start, end - start)});
            if (!more) return true;
            start = r.at();
        }
    }
}

}  // namespace

std::optional<CutAnswer> cut_answer(std::string_view answer, size_t piece_bytes) {
    Reader r(answer, 0);
    if (!r.take('{') || r.next_is('}')) return std::nullopt;
    CutAnswer cut;
    size_t copied = 0;  // the rest is written up to here
    do {
        if (!r.next_is('"')) return std::nullopt;
        const size_t name = r.at();
        if (!r.skip_string()) return std::nullopt;
        const std::string_view member = answer.substr(name + 1, r.here() - name - 2);
        if (!r.take(':')) return std::nullopt;
        const size_t value = r.at();
        if (!r.next_is('[') || member.find('\\') != std::string_view::npos) {
            if (!r.skip_value()) return std::nullopt;
            continue;
        }
        std::vector<AnswerPiece> pieces;
        if (!read_pieces(r, answer, member, piece_bytes, pieces)) return std::nullopt;
        const size_t end = r.here();
        if (end - value <= piece_bytes) continue;
        cut.pieces.insert(cut.pieces.end(), pieces.begin(), pieces.end());
        cut.rest.append(answer.substr(copied, value - copied)).append("[]");
        copied = end;
    } while (r.take(','));
    if (!r.take('}') || r.at() != answer.size() || cut.pieces.empty()) return std::nullopt;
    cut.rest.append(answer.substr(copied));
    return cut;
}

}  // namespace tolvik::shell
