/*
 * Converts text with iconv and builds Russian locales with localedef; both functions give nullopt
 * when the host cannot do it.
 */
#include "tests/support/charsets.hpp"

#include <iconv.h>

namespace testing_support {

std::optional<std::string> iconv_text(const char* to, const char* from, std::string_view text) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Four bytes for each input byte, and 16 to spare. Should that run out, iconv fails and the
    // result is nullopt, not a cut text.
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    char* o = out.data();
    std::size_t in_left = text.size(), out_left = out.size();
    const bool converted = iconv(cd, &in, &in_left, &o, &out_left) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!converted) return std::nullopt;
    out.resize(out.size() - out_left);
    return out;
}

std::optional<std::vector<std::string>> russian_locale(const TempDir& dir,
                                                       const std::string& charset) {
    const std::string name = "ru_RU." + charset;
    RunOptions quiet;
    quiet.capture_stderr = true;
    run_process({"/usr/bin/localedef", "-i", "ru_RU", "-f", charset, dir.file(name)}, quiet);
    // The locale's file decides, not the exit status of localedef, which is left unread.
    if (!file_exists(dir.file(name + "/LC_CTYPE"))) return std::nullopt;
    return std::vector<std::string>{"LOCPATH=" + dir.path(), "LC_ALL=" + name};
}

} // namespace testing_support
