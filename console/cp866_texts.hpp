#pragma once
// The tools' own console texts, as the CP866 bytes they are written as.

#include <string_view>

namespace join::cp866 {

using namespace std::string_view_literals;

// "Введите имя файла  " (two blanks at the end)
inline constexpr std::string_view kNamePrompt =
    "\x82\xa2\xa5\xa4\xa8\xe2\xa5 \xa8\xac\xef \xe4\xa0\xa9\xab\xa0  "sv;

// "Введите длину строки, меньше которой считать концом абзаца  "
inline constexpr std::string_view kLimitPrompt =
    "\x82\xa2\xa5\xa4\xa8\xe2\xa5 \xa4\xab\xa8\xad\xe3 \xe1\xe2\xe0\xae\xaa\xa8, "
    "\xac\xa5\xad\xec\xe8\xa5 \xaa\xae\xe2\xae\xe0\xae\xa9 \xe1\xe7\xa8\xe2\xa0\xe2\xec "
    "\xaa\xae\xad\xe6\xae\xac \xa0\xa1\xa7\xa0\xe6\xa0  "sv;

// "Готово: строки склеены в абзацы."
inline constexpr std::string_view kBanner =
    "\x83\xae\xe2\xae\xa2\xae: \xe1\xe2\xe0\xae\xaa\xa8 \xe1\xaa\xab\xa5\xa5\xad\xeb "
    "\xa2 \xa0\xa1\xa7\xa0\xe6\xeb."sv;

} // namespace join::cp866
