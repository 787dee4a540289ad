#pragma once
// Turns the bytes a terminal sends into keys: characters of the locale's
// character set into CP866 bytes, escape sequences of arrows and function
// keys swallowed whole, the erase character as Backspace, and CR, LF or
// CR LF as one Enter.

#include <optional>
#include <string>

#include "console/cp866_charset.hpp"
#include "text_screen/key.hpp"

namespace join {

class KeyDecoder {
  public:
    KeyDecoder(const Cp866Charset& charset, bool utf8, int erase_character);

    // The key that `byte` completes, if any.
    std::optional<Key> feed(unsigned char byte);
    // An Esc is waiting to learn whether a sequence follows.
    bool escape_pending() const { return state_ == State::Escape; }
    // Nothing followed the Esc in time: it was the Esc key alone.
    Key escape_alone();

  private:
    enum class State { Ground, Escape, Csi, Ss3, Multibyte };
    std::optional<Key> ground(unsigned char byte);

    const Cp866Charset& charset_;
    bool utf8_;
    int erase_;
    State state_ = State::Ground;
    bool after_cr_ = false;
    std::size_t want_ = 0;
    std::string pending_;
};

} // namespace join
