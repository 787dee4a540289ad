/*
 * Builds one JSON object on one line for a file, either its full report or its failure, by
 * appending finished fields to a string. Text goes through quoted(), which escapes line breaks, so
 * the newline at the end is the only one. File names go through host() or name_field(), which cope
 * with bytes that are not UTF-8, while words of the text are first converted from the encoding
 * found for the file.
 */
#include "advisor/report/report.hpp"

#include <cstdio>

namespace whichjoin {
namespace {

std::string quoted(const std::string& utf8) {
    std::string o = "\"";
    for (const char c : utf8) {
        // Where char is signed, a byte from 0x80 up is negative and would pass for a control
        // character in the test below.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            o += "\\\"";
            break;
        case '\\':
            o += "\\\\";
            break;
        case '\n':
            o += "\\n";
            break;
        case '\r':
            o += "\\r";
            break;
        case '\t':
            o += "\\t";
            break;
        default:
            if (u < 0x20 || u == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", u);
                o += buf;
            } else {
                // Bytes from 0x80 up are copied as they are, so the caller must hand in valid
                // UTF-8.
                o += c;
            }
        }
    }
    return o + "\"";
}

// A host byte string (a file name) as valid UTF-8, U+FFFD for a byte
// that is no character.
std::string host(const std::string& bytes) {
    return quoted(to_utf8(bytes, Encoding::Utf8));
}

// A name field, and beside it, for a name that is not UTF-8, its bytes in
// hexadecimal ("file_bytes": "ff2e747874"), from which a script gets the name back.
std::string name_field(const char* key, const std::string& bytes) {
    // The key is written without escaping, so it must need none. The field starts with a comma; a
    // caller that puts it first in an object cuts that off with substr(1).
    std::string o = std::string(",\"") + key + "\":" + host(bytes);
    if (is_utf8(bytes)) return o;
    o += std::string(",\"") + key + "_bytes\":\"";
    static const char* const kHex = "0123456789abcdef";
    for (const char c : bytes) {
        o += kHex[static_cast<unsigned char>(c) >> 4];
        o += kHex[static_cast<unsigned char>(c) & 15];
    }
    return o + "\"";
}

// Four decimal places, so 0.5 gives 0.5000. The value must be finite, as JSON has no number for
// nan or inf.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

// A string, or null when it is empty.
std::string or_null(const std::string& utf8) {
    return utf8.empty() ? std::string("null") : quoted(utf8);
}

const char* rule_name(Rule r) {
    switch (r) {
    case Rule::Gap:
        return "gap";
    case Rule::Indent:
        return "indent";
    case Rule::Length:
        break;
    }
    return "length";
}

// Gives JSON text, not a bare value: a Length limit of 0 is written as 0, while the other rules,
// which have no limit to report, give null.
std::string limit_of(const Choice& c) {
    return c.rule == Rule::Length ? std::to_string(c.limit) : "null";
}

} // namespace

std::string json_quoted(const std::string& utf8) {
    return quoted(utf8);
}

std::string json_name_field(const char* key, const std::string& bytes) {
    return name_field(key, bytes);
}

std::string json_number(double v) {
    return number(v);
}

std::string json_report(const FileReport& r) {
    const Survey& s = *r.survey;
    const Estimate& e = r.estimate;
    // The words of the joins are still bytes in the encoding of the file, unlike the fixed names
    // and messages, which go straight to quoted().
    auto text = [&](const std::string& word) { return quoted(to_utf8(word, r.encoding)); };
    auto u = [](std::uint64_t n) { return std::to_string(n); };
    std::string o = "{" + name_field("file", r.name).substr(1);
    o += ",\"size\":" + u(r.size) + ",\"lines\":" + u(s.lines);
    o += ",\"line_ends\":" + quoted(line_end_name(r.line_ends));
    // Offset 0 is a real place, a Ctrl-Z as the first byte, so only a negative value becomes null.
    o += ",\"ctrl_z\":" + (r.ctrl_z >= 0 ? std::to_string(r.ctrl_z) : std::string("null"));
    o += ",\"encoding\":" + quoted(encoding_name(r.encoding));
    o += ",\"longest_line\":{\"bytes\":" + u(s.longest) + ",\"line\":" + u(s.longest_line) + "}";
    o += ",\"empty_lines\":" + u(s.empty) + ",\"blank_lines\":" + u(s.blank_only);
    o += ",\"indented_lines\":" + u(s.indented) + ",\"sentence_end_lines\":" + u(s.sentence_end);
    o += ",\"hyphen_end_lines\":" + u(s.hyphen_end);
    o += ",\"histogram\":[";
    bool first = true;
    for (std::size_t i = 0; i < s.trimmed.size(); ++i) {
        // Lengths that no line has are left out, so each pair carries its own length: 12 lines of
        // 58 give [58,12].
        if (!s.trimmed[i]) continue;
        o += std::string(first ? "" : ",") + "[" + u(i) + "," + u(s.trimmed[i]) + "]";
        first = false;
    }
    o += "],\"wrap_width\":" + std::to_string(e.wrap_width);
    // Names in the commands quoted so that they are UTF-8, run under any
    // POSIX shell and name the right file (examine() was asked for Shown::Utf8).
    const Command& best = r.advice;
    const bool runs = best.no_command.empty();
    // The rule and the limit come from the estimate, not from the command, so they are given even
    // when no command is advised and the tool and command are null.
    o += ",\"rule\":" + quoted(rule_name(e.best.rule));
    o += ",\"tool\":" + or_null(best.tool) + ",\"limit\":" + limit_of(e.best);
    o += ",\"command\":" + or_null(best.command);
    // The target is a file name, so it may need target_bytes beside it; without a command it is
    // empty and null is written instead.
    o += runs ? name_field("target", best.target) : std::string(",\"target\":null");
    o += ",\"no_command\":" + or_null(best.no_command);
    o += ",\"note\":" + or_null(best.note);
    o += ",\"saved_as\":" + (best.saved_as.empty() ? std::string("null") : host(best.saved_as));
    // advise() sets a runner-up only when the estimate has one and the best choice has a command.
    if (r.runner_up) {
        o += ",\"runner_up\":{\"tool\":" + quoted(r.runner_up->tool) +
             ",\"limit\":" + limit_of(e.runner_up) +
             ",\"command\":" + quoted(r.runner_up->command) +
             ",\"share\":" + number(e.runner_up.share) + "}";
    } else {
        o += ",\"runner_up\":null";
    }
    o += std::string(",\"joined\":") + (e.joined ? "true" : "false");
    o += ",\"margin\":" + number(e.margin);
    o += ",\"confidence\":" + quoted(confidence(e)) + ",\"share\":" + number(e.best.share);
    o += ",\"raw_share\":" + number(e.best.raw_share);
    // The shares of the three rules stand side by side whichever was chosen; length_limit gives
    // the Length rule's own limit even where the limit field above is null.
    o += ",\"rule_shares\":{\"gap\":" + number(e.gap.share) +
         ",\"indent\":" + number(e.indent.share) + ",\"length\":" + number(e.length.share) +
         ",\"length_limit\":" + std::to_string(e.length.limit) + "}";
    o += ",\"paragraphs\":" + u(r.result.paragraphs) +
         ",\"median_paragraph\":" + u(r.result.median) +
         ",\"longest_paragraph\":" + u(r.result.longest);
    // The count is taken from the join report itself, not from the length of the doubtful_joins
    // list below.
    o += ",\"joins\":" + u(r.joins.joins) + ",\"doubtful_join_count\":" + u(r.joins.doubtful);
    o += ",\"dictionary\":" +
         (r.joins.dictionary_used ? host(r.joins.dictionary) : std::string("null"));
    o += ",\"dictionary_failure\":" + (r.joins.dictionary_failure.empty()
                                           ? std::string("null")
                                           : quoted(r.joins.dictionary_failure));
    o += std::string(",\"dictionary_spent\":") + (r.joins.dictionary_spent ? "true" : "false");
    o += std::string(",\"words_partial\":") + (r.joins.words_partial ? "true" : "false");
    o += ",\"unchecked_joins\":" + u(r.joins.unchecked);
    o += ",\"doubtful_joins\":[";
    // The histogram loop leaves this false once it has written a pair; without the reset the list
    // would open with a comma.
    first = true;
    for (const DoubtfulJoin& j : r.joins.listed) {
        o += std::string(first ? "" : ",") + "{\"line\":" + u(j.line) +
             ",\"before\":" + text(j.before) + ",\"after\":" + text(j.after) +
             ",\"joined\":" + text(j.joined) + ",\"reason\":" + quoted(reason_text(j.reason)) + "}";
        first = false;
    }
    o += "]";
    return o + "}\n";
}

// A script can tell this line from a full report by its error key, which json_report() does not
// write at the top level. The error text is not converted, so it must be UTF-8 already.
std::string json_failure(const std::string& name, const std::string& error) {
    return "{" + name_field("file", name).substr(1) + ",\"error\":" + quoted(error) + "}\n";
}

} // namespace whichjoin
