#pragma once
// The report on one file: for people, and as one line of JSON for scripts.

#include <string>

#include "advisor/report/examine.hpp"
#include "advisor/report/picture.hpp"

namespace whichjoin {

struct TextStyle {
    PictureStyle picture;
    std::string charset = "UTF-8"; // the words of the text are shown in this
};

std::string text_report(const FileReport& r, const TextStyle& style);
std::string json_report(const FileReport& r);
// The JSON line of a file that could not be examined: its name and why.
std::string json_failure(const std::string& name, const std::string& error);

// The pieces of the JSON lines, for other reports of this program: a UTF-8
// string quoted; a file name field (`,"key":"..."`, with `key_bytes` beside
// a name that is not UTF-8); a number to four places.
std::string json_quoted(const std::string& utf8);
std::string json_name_field(const char* key, const std::string& bytes);
std::string json_number(double v);

// The words for the advice: "the Length rule with the limit 58" and the like.
std::string describe(const Choice& c);
const char* reason_text(JoinDoubt d);

} // namespace whichjoin
