#include "console/locale_charset.hpp"

#include <clocale>
#include <langinfo.h>

namespace join {

std::string locale_charset() {
    std::setlocale(LC_CTYPE, "");
    std::string cs = nl_langinfo(CODESET);
    if (cs.empty() || cs == "ANSI_X3.4-1968" || cs == "ASCII" || cs == "US-ASCII") return "UTF-8";
    return cs;
}

bool charset_is_utf8(const std::string& charset) {
    return charset == "UTF-8" || charset == "utf8";
}

bool charset_is_cp866(const std::string& charset) {
    return charset == "CP866" || charset == "IBM866" || charset == "866";
}

} // namespace join
