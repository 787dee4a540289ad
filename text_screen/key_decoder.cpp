/*
 * Runs a small state machine over the terminal's bytes, one byte a call, and gives a key when one
 * is complete. Plain bytes are settled in the ground state; an Esc or a UTF-8 lead byte moves to a
 * state that collects or swallows what follows. An Esc yields nothing by itself, so the caller
 * must report a silence after it through escape_alone().
 */
#include "text_screen/key_decoder.hpp"

#include "text/utf8.hpp"

namespace join {
namespace {

Key control(std::uint8_t b) {
    return {Key::Kind::Control, b};
}
Key character(std::uint8_t b) {
    return {Key::Kind::Character, b};
}

} // namespace

KeyDecoder::KeyDecoder(const Cp866Charset& charset, bool utf8, int erase_character)
    : charset_(charset), utf8_(utf8), erase_(erase_character) {}

Key KeyDecoder::escape_alone() {
    state_ = State::Ground;
    return control(control_key::kEsc);
}

std::optional<Key> KeyDecoder::feed(unsigned char b) {
    switch (state_) {
    case State::Ground:
        return ground(b);
    case State::Escape:
        if (b == '[')
            state_ = State::Csi;
        else if (b == 'O')
            state_ = State::Ss3;
        else
            state_ = State::Ground; // Alt with a key: no character of its own
        return std::nullopt;
    case State::Csi:
        // In ESC [ 1 ; 5 C the bytes 1, ; and 5 lie in 0x20 to 0x3F and keep the state; C ends it,
        // and no key comes out.
        if (b < 0x20 || b > 0x3F) state_ = State::Ground; // the final byte ends it
        return std::nullopt;
    case State::Ss3:
        state_ = State::Ground;
        return std::nullopt;
    case State::Multibyte:
        // A byte that cuts a character short is read afresh as a first byte, so an Enter there
        // still counts; the unfinished character is dropped.
        if (!utf8_continuation(b)) {
            state_ = State::Ground;
            return ground(b);
        }
        pending_ += static_cast<char>(b);
        if (pending_.size() < want_) return std::nullopt;
        state_ = State::Ground;
        if (auto cp = charset_.from_local(pending_); cp && *cp >= 0x20) return character(*cp);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Key> KeyDecoder::ground(unsigned char b) {
    // Saved and then set anew for each byte, so only an LF directly after a CR is swallowed: CR LF
    // LF gives two Enters.
    const bool after_cr = after_cr_;
    after_cr_ = b == '\r';
    if (b == '\n')
        return after_cr ? std::nullopt : std::optional<Key>(control(control_key::kEnter));
    if (b == '\r') return control(control_key::kEnter);
    if (b == control_key::kEsc) { // alone, or the start of a sequence
        state_ = State::Escape;
        return std::nullopt;
    }
    // DEL is what most terminals send for Backspace, whatever the erase character.
    if (static_cast<int>(b) == erase_ || b == 0x7F) return control(control_key::kBackspace);
    if (b < 0x20) return control(b);
    if (b < 0x80 || charset_.identity()) return character(b);
    if (utf8_) {
        want_ = utf8_sequence_length(b);
        if (want_ == 0) return std::nullopt;
        pending_.assign(1, static_cast<char>(b));
        state_ = State::Multibyte;
        return std::nullopt;
    }
    if (auto cp = charset_.from_local(std::string(1, static_cast<char>(b)))) return character(*cp);
    return std::nullopt;
}

} // namespace join
