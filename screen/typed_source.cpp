/*
 * Types one line ahead so that the end can be tested, and holds it until read_line() takes it;
 * after the end no more keys are read.
 */
#include "screen/typed_source.hpp"

namespace join {

void TypedSource::type_next() {
    if (input_ended_) {
        ended_ = true;
        return;
    }
    int key_error = 0;
    const auto next_key = [this, &key_error] {
        const Key key = screen_.read_key();
        if (key.kind == Key::Kind::EndOfInput) key_error = screen_.take_error();
        return key;
    };
    const auto echo = [this](std::string_view text) { screen_.write(text); };
    auto line = input_.read_source_line(next_key, echo);
    if (!line || key_error != 0) { // Ctrl-Z, or a failed keyboard
        set_error(key_error);
        ended_ = true;
        return;
    }
    // Input that ends behind some text still yields that text as the last line; the next call then
    // ends the source without reading a key.
    input_ended_ = line->input_ended;
    if (input_ended_ && line->text.empty()) {
        ended_ = true;
        return;
    }
    line_ = std::move(line->text);
    held_ = true;
}

bool TypedSource::at_end() {
    if (!held_ && !ended_) type_next();
    return ended_;
}

Line TypedSource::read_line() {
    if (at_end()) return Line();
    held_ = false;
    return Line(line_);
}

} // namespace join
