/*
 * Asks nl_langinfo() for the codeset name, with UTF-8 replacing a missing, empty or ASCII one.
 */
#include "console/locale_charset.hpp"

#include <langinfo.h>

#include "text/charset_name.hpp"

namespace join {

std::string locale_charset() {
    const char* cs = nl_langinfo(CODESET);
    if (!cs || *cs == '\0' || charset_named(cs) == Charset::Ascii) return "UTF-8";
    return cs;
}

} // namespace join
