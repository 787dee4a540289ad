/*
 * Edits one line from keys pulled through a callback and echoes each change through another. Both
 * public readers share one loop and differ only in whether Ctrl-Z may end the input. The typed
 * bytes stay in a buffer that outlives the call, so a later line can bring back the tail of an
 * earlier one.
 */
#include "line_input.hpp"

namespace join {

std::string LineInput::read(const NextKey& next_key, const Echo& echo) {
    // The dereference needs a value: nullopt comes only from the Ctrl-Z branch, which false turns
    // off.
    return *read_line(next_key, echo, false);
}

std::optional<std::string> LineInput::read_source_line(const NextKey& next_key, const Echo& echo) {
    return read_line(next_key, echo, true);
}

std::optional<std::string> LineInput::read_line(const NextKey& next_key, const Echo& echo,
                                                bool ctrl_z_ends) {
    std::size_t length = 0;
    auto take_off = [&] {
        if (length == 0) return;
        // Only the length shrinks; the byte stays in left_ for take_back to restore.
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
        if (key.kind == Key::Kind::Interrupted) continue;
        if (key.kind == Key::Kind::Character) {
            if (length >= kMaxLength) continue;
            // Overwrites in place and keeps the tail: after "abcdef", typing "x" and then Ctrl-F
            // gives "xbcdef".
            if (length < left_.size())
                left_[length] = static_cast<char>(key.byte);
            else
                left_ += static_cast<char>(key.byte);
            ++length;
            echo(std::string_view(&left_[length - 1], 1));
            continue;
        }
        switch (key.byte) {
        case kKeyBackspace:
        case 19:
            take_off();
            break;
        case kKeyEsc:
        case 1:
            while (length > 0)
                take_off();
            break;
        case 4:
            take_back();
            break;
        case 6:
            while (take_back()) {
            }
            break;
        case kKeyEnter:
            echo("\r\n");
            return left_.substr(0, length);
        case kKeyCtrlZ:
            if (!ctrl_z_ends || length > 0) break;
            echo("^Z\r\n");
            return std::nullopt;
        default:
            break; // other control keys are ignored
        }
    }
    echo("\r\n");
    return left_.substr(0, length);
}

} // namespace join
