/*
 * Reads one JSON text into a tree of Value by recursive descent. parse() starts a Parser at byte
 * 0, and value() picks a branch by the next sign and calls itself for nested members and items.
 * All steps share one index into the text and leave it just past what they took, so each can go on
 * where the last stopped. The first error throws, so a caller gets a whole tree or none.
 */
#include "tests/support/whichjoin_json.hpp"

#include <cstdlib>
#include <stdexcept>

#include "text/utf8.hpp"

namespace json {
namespace {

// Refers to the text without copying it, so the text must outlive the Parser. i is the byte offset
// of the next unread sign, and fail() puts it in the message.
struct Parser {
    const std::string& s;
    std::size_t i = 0;

    [[noreturn]] void fail(const char* what) const {
        throw std::runtime_error(std::string(what) + " at " + std::to_string(i));
    }
    void space() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            ++i;
    }
    // Skips blanks before the sign but not after it, so string() can open with this and still keep
    // the blanks inside the quotes.
    void expect(char c) {
        space();
        if (i >= s.size() || s[i] != c) fail("expected a sign");
        ++i;
    }
    std::string string() {
        expect('"');
        std::string out;
        while (true) {
            if (i >= s.size()) fail("unended string");
            const char c = s[i++];
            if (c == '"') return out;
            // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 letters,
            // would otherwise compare as negative and be refused.
            if (static_cast<unsigned char>(c) < 0x20) fail("control byte in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i >= s.size()) fail("unended escape");
            const char e = s[i++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u': {
                // i is already past the u here, so four more bytes must remain. The digits 0416
                // give code point 0x416, appended as the two bytes D0 96.
                if (i + 4 > s.size()) fail("short \\u escape");
                join::append_utf8(out,
                                  static_cast<char32_t>(std::stoul(s.substr(i, 4), nullptr, 16)));
                i += 4;
                break;
            }
            default:
                fail("unknown escape");
            }
        }
    }
    Value value() {
        space();
        if (i >= s.size()) fail("no value");
        Value v;
        const char c = s[i];
        if (c == '{') {
            v.kind = Value::Object;
            ++i;
            space();
            // The empty object is taken here because the loop below demands a key on each turn.
            // For the same reason a comma before the closing brace fails.
            if (i < s.size() && s[i] == '}') {
                ++i;
                return v;
            }
            while (true) {
                const std::string key = string();
                expect(':');
                // A repeated key overwrites the earlier member, so the last value stands.
                v.members[key] = value();
                space();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                expect('}');
                return v;
            }
        }
        if (c == '[') {
            v.kind = Value::Array;
            ++i;
            space();
            if (i < s.size() && s[i] == ']') {
                ++i;
                return v;
            }
            while (true) {
                v.items.push_back(value());
                space();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                expect(']');
                return v;
            }
        }
        if (c == '"') {
            v.kind = Value::String;
            v.text = string();
            return v;
        }
        for (const char* word : {"true", "false", "null"}) {
            const std::string w = word;
            // compare() clips at the end of the text, so a cut "tru" simply does not match.
            // Letters right after a word are left for the caller to refuse.
            if (s.compare(i, w.size(), w) == 0) {
                i += w.size();
                v.kind = w == "null" ? Value::Null : Value::Bool;
                v.flag = w == "true";
                return v;
            }
        }
        char* end = nullptr;
        v.number = std::strtod(s.c_str() + i, &end);
        // strtod leaves end at its start when it read no number. Otherwise end marks the first
        // sign after it: "12,3" gives 12 and leaves i on the comma.
        if (end == s.c_str() + i) fail("not a value");
        v.kind = Value::Number;
        i = static_cast<std::size_t>(end - s.c_str());
        return v;
    }
};

} // namespace

// A missing key gives a shared Null value instead of throwing, so lookups can be chained through
// absent members. Only has() tells an absent key from one set to null.
const Value& Value::operator[](const std::string& key) const {
    static const Value none;
    const auto it = members.find(key);
    return it == members.end() ? none : it->second;
}

Value parse(const std::string& text) {
    Parser p{text};
    Value v = p.value();
    p.space();
    if (p.i != text.size()) p.fail("text after the value");
    return v;
}

} // namespace json
