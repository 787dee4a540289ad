#pragma once
// Character sets as the host knows them: iconv's conversions, and Russian
// locales of a single-byte set built into a directory of the test's own.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/run_process.hpp"

namespace testing_support {

// `text` converted by the host's iconv, from one set to another; nothing
// when a character does not convert.
std::optional<std::string> iconv_text(const char* to, const char* from, std::string_view text);

// Builds ru_RU in the set `charset` (KOI8-R, ISO-8859-5 ...) in `dir`; the
// environment that selects it, or nothing when localedef could not build it.
std::optional<std::vector<std::string>> russian_locale(const TempDir& dir,
                                                       const std::string& charset);

} // namespace testing_support
