#pragma once
#include <cstdint>

namespace join {

// One key as the screen line input sees it.
struct Key {
    enum class Kind : std::uint8_t {
        Character,  // a CP866 byte of 0x20 or above
        Control,    // a control byte, one of ControlKey below or another
        EndOfInput, // the keyboard has no more to give; completes a line as Enter
    };
    Kind kind = Kind::Control;
    std::uint8_t byte = 0;
};

// The control keys of the text screen, by the byte that a Control key
// carries, with what the line input does with each. Any other control byte
// is ignored there.
namespace control_key {
inline constexpr std::uint8_t kCtrlA = 1;     // takes off the whole line, as Esc
inline constexpr std::uint8_t kCtrlD = 4;     // takes back one byte of the line typed before
inline constexpr std::uint8_t kCtrlF = 6;     // takes back all the rest of it
inline constexpr std::uint8_t kBackspace = 8; // takes off the last byte
inline constexpr std::uint8_t kEnter = 13;    // ends the line
inline constexpr std::uint8_t kCtrlS = 19;    // takes off the last byte, as Backspace
inline constexpr std::uint8_t kCtrlZ = 26;    // ends a typed source, at the start of a line
inline constexpr std::uint8_t kEsc = 27;      // takes off the whole line
} // namespace control_key

} // namespace join
