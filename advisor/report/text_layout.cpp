#include "advisor/report/text_layout.hpp"

#include <algorithm>
#include <vector>

namespace whichjoin {
namespace {

bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length in bytes of the character at `at`.
std::size_t char_length(std::string_view s, std::size_t at, bool utf8) {
    std::size_t n = 1;
    if (utf8)
        while (at + n < s.size() && continuation(s[at + n]))
            ++n;
    return n;
}

std::string wrap_lines(std::string out, std::string_view text, std::size_t indent,
                       const Layout& layout);

std::string padded(std::string_view head, std::size_t indent) {
    std::string out(head);
    if (out.size() < indent) out.append(indent - out.size(), ' ');
    return out;
}

// The shell's reading of a command, as far as breaking it goes.
enum class Quote { None, Single, Dollar };

struct Unit {
    std::string_view text;
    Quote inside; // the quoting it stands in (after it is read)
    bool blank;   // a blank outside quotes: a place to break
};

// The command cut into pieces that must stay together: a character, a
// backslash with what it escapes, a quote sign.
std::vector<Unit> units_of(std::string_view c, bool utf8) {
    std::vector<Unit> out;
    Quote q = Quote::None;
    for (std::size_t i = 0; i < c.size();) {
        std::size_t n = char_length(c, i, utf8);
        bool blank = false;
        if (q == Quote::None) {
            if (c[i] == ' ') {
                blank = true;
            } else if (c[i] == '\\' && i + 1 < c.size()) {
                n = 1 + char_length(c, i + 1, utf8);
            } else if (c[i] == '\'') {
                q = Quote::Single;
            } else if (c[i] == '$' && i + 1 < c.size() && c[i + 1] == '\'') {
                n = 2;
                q = Quote::Dollar;
            }
        } else if (q == Quote::Single) {
            if (c[i] == '\'') q = Quote::None;
        } else if (c[i] == '\\' && i + 1 < c.size()) {
            // \xHH, or a backslash and one character
            n = c[i + 1] == 'x' ? std::min<std::size_t>(4, c.size() - i)
                                : 1 + char_length(c, i + 1, utf8);
        } else if (c[i] == '\'') {
            q = Quote::None;
        }
        out.push_back({c.substr(i, n), q, blank});
        i += n;
    }
    return out;
}

} // namespace

std::size_t columns(std::string_view s, bool utf8) {
    if (!utf8) return s.size();
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return !continuation(c); }));
}

std::string wrap_hanging(std::string_view head, std::string_view text, std::size_t indent,
                         const Layout& layout) {
    return wrap_lines(std::string(head), text, indent, layout);
}

std::string wrap_text(std::string_view head, std::string_view text, std::size_t indent,
                      const Layout& layout) {
    return wrap_lines(padded(head, indent), text, indent, layout);
}

namespace {

std::string wrap_lines(std::string out, std::string_view text, std::size_t indent,
                       const Layout& layout) {
    const std::size_t width = std::max(layout.width, indent + 8);
    std::size_t col = columns(out, layout.utf8);
    // A head wider than the indent is a word of the first line.
    bool empty = col <= indent;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        const std::size_t w = columns(word, layout.utf8);
        if (!empty && col + 1 + w > width) {
            out += '\n';
            out.append(indent, ' ');
            col = indent;
            empty = true;
        }
        if (!empty) {
            out += ' ';
            ++col;
        }
        // A word wider than the room: as much as fits, then on the next line.
        while (col + columns(word, layout.utf8) > width) {
            std::size_t take = 0, taken = 0;
            while (take < word.size() && col + taken < width) {
                take += char_length(word, take, layout.utf8);
                ++taken;
            }
            out.append(word.substr(0, take));
            out += '\n';
            out.append(indent, ' ');
            col = indent;
            word.remove_prefix(take);
        }
        out.append(word);
        col += columns(word, layout.utf8);
        empty = false;
    }
    return out + "\n";
}

} // namespace

std::string wrap_command(std::string_view head, std::string_view command, std::size_t indent,
                         const Layout& layout) {
    const std::size_t width = std::max(layout.width, indent + 12);
    const std::size_t more = indent + 2;
    const std::vector<Unit> units = units_of(command, layout.utf8);
    std::string out = padded(head, indent);
    std::size_t col = columns(out, layout.utf8);
    // The columns from unit `i` to the next blank outside quotes.
    auto word_columns = [&](std::size_t i) {
        std::size_t w = 0;
        for (; i < units.size() && !units[i].blank; ++i)
            w += columns(units[i].text, layout.utf8);
        return w;
    };
    auto last_word = [&](std::size_t i) {
        for (; i < units.size(); ++i)
            if (units[i].blank) return false;
        return true;
    };
    bool line_empty = true;
    for (std::size_t i = 0; i < units.size();) {
        if (units[i].blank) {
            ++i;
            continue;
        }
        const std::size_t w = word_columns(i);
        const std::size_t mark = last_word(i) ? 0 : 2; // " \" after it, if need be
        if (!line_empty) {
            if (col + 1 + w + mark <= width) {
                out += ' ';
                ++col;
            } else {
                out += " \\\n";
                out.append(more, ' ');
                col = more;
            }
        }
        line_empty = false;
        // The word, broken inside where it does not fit.
        const bool fits = col + w + mark <= width;
        Quote q = Quote::None;
        for (; i < units.size() && !units[i].blank; ++i) {
            const std::size_t uw = columns(units[i].text, layout.utf8);
            const std::size_t close = q == Quote::None ? 1 : 2; // \ or '\ at the break
            if (!fits && col + uw + close > width && col > 0) {
                out += q == Quote::None ? "\\\n" : "'\\\n";
                col = 0;
                if (q == Quote::Single) {
                    out += '\'';
                    col = 1;
                } else if (q == Quote::Dollar) {
                    out += "$'";
                    col = 2;
                }
            }
            out.append(units[i].text);
            col += uw;
            q = units[i].inside;
        }
    }
    return out + "\n";
}

} // namespace whichjoin
