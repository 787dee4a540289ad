#pragma once
#include <cstdint>

namespace join {

// One key as the screen line input sees it.
struct Key {
    enum class Kind : std::uint8_t {
        Character,   // a CP866 byte of 0x20 or above
        Control,     // a control byte: 8 Backspace, 13 Enter, 27 Esc, 1, 4, 6, 19 ...
        EndOfInput,  // the keyboard has no more to give; completes a line as Enter
        Interrupted, // a wait was cut short by a signal
    };
    Kind kind = Kind::Control;
    std::uint8_t byte = 0;
};

inline constexpr std::uint8_t kKeyBackspace = 8;
inline constexpr std::uint8_t kKeyEnter = 13;
inline constexpr std::uint8_t kKeyEsc = 27;

} // namespace join
