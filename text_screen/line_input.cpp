/*
 * Edits one line in a buffer that outlives it, echoing each change as it is made. The length marks
 * how much of the buffer is the current line: taking off only lowers it, and taking back raises it
 * over bytes still there. Both public reads share one loop and differ only in whether Ctrl-Z may
 * end the source.
 */
#include "text_screen/line_input.hpp"

namespace join {

TypedLine LineInput::read(const NextKey& next_key, const Echo& echo) {
    // With false for ctrl_z_ends the loop has no path to an empty result, so there is always a
    // line to dereference.
    return *read_line(next_key, echo, false);
}

std::optional<TypedLine> LineInput::read_source_line(const NextKey& next_key, const Echo& echo) {
    return read_line(next_key, echo, true);
}

std::optional<TypedLine> LineInput::read_line(const NextKey& next_key, const Echo& echo,
                                              bool ctrl_z_ends) {
    using namespace control_key;
    std::size_t length = 0;
    auto take_off = [&] {
        // At length 0 the count would wrap around and the echo would rub out what stands before
        // the line.
        if (length == 0) return;
        --length;
        echo("\b \b");
    };
    auto take_back = [&] {
        if (length >= left_.size() || length >= kMaxLength) return false;
        echo(std::string_view(&left_[length], 1));
        ++length;
        return true;
    };
    for (;;) {
        const Key key = next_key();
        if (key.kind == Key::Kind::EndOfInput) break;
        if (key.kind == Key::Kind::Character) {
            if (length >= kMaxLength) continue;
            // Typing overwrites and keeps the tail: after a line "abc", typing x leaves "xbc", and
            // Ctrl-F then completes it to "xbc".
            if (length < left_.size())
                left_[length] = static_cast<char>(key.byte);
            else
                left_ += static_cast<char>(key.byte);
            ++length;
            echo(std::string_view(&left_[length - 1], 1));
            continue;
        }
        switch (key.byte) {
        case kBackspace:
        case kCtrlS:
            take_off();
            break;
        case kEsc:
        case kCtrlA:
            while (length > 0)
                take_off();
            break;
        case kCtrlD:
            take_back();
            break;
        case kCtrlF:
            while (take_back()) {
            }
            break;
        case kEnter:
            echo("\r\n");
            return TypedLine{left_.substr(0, length), false};
        case kCtrlZ:
            // Once the line holds a byte, Ctrl-Z is ignored; this break leaves only the switch.
            if (!ctrl_z_ends || length > 0) break;
            echo("^Z\r\n");
            return std::nullopt;
        default:
            break; // other control keys are ignored
        }
    }
    echo("\r\n");
    return TypedLine{left_.substr(0, length), true};
}

} // namespace join
