/*
 * Turns the notation of the rule tables into bytes, and collects the bytes of a Piece from
 * put_piece.
 */
#include "tests/support/notation.hpp"

namespace testing_support {
namespace {

void replace_all(std::string& s, const std::string& from, const std::string& to) {
    // The search goes on after the inserted text, so a replacement is never replaced again. An
    // empty `from` would never end.
    for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size())
        s.replace(p, from.size(), to);
}

} // namespace

std::string bytes_of(std::string text) {
    replace_all(text, "·", " ");
    replace_all(text, "¶", "\r\n");
    return text;
}

std::vector<std::string> lines_of(const std::string& table_lines) {
    std::vector<std::string> lines;
    // An empty table cell means no lines, while "(empty)" means one line without bytes: "a /
    // (empty) / b¶" gives "a", "" and "b\r\n".
    if (table_lines.empty()) return lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t p = table_lines.find(" / ", start);
        std::string item = table_lines.substr(start, p == std::string::npos ? p : p - start);
        lines.push_back(item == "(empty)" ? std::string() : bytes_of(item));
        if (p == std::string::npos) break;
        start = p + 3;
    }
    return lines;
}

std::string piece_bytes(const join::Piece& piece) {
    std::string out;
    join::put_piece(piece, [&out](std::string_view bytes) { out += bytes; });
    return out;
}

} // namespace testing_support
