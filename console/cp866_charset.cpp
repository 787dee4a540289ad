#include "console/cp866_charset.hpp"

#include <cerrno>
#include <new>

#include "console/charset_encoder.hpp"
#include "text/charset_name.hpp"
#include "text/code_page.hpp"
#include "text/utf8.hpp"

namespace join {

Cp866Charset::Cp866Charset(const std::string& charset) {
    for (unsigned b = 0; b < 256; ++b)
        to_local_[b] = std::string(1, static_cast<char>(b));
    identity_ = charset_is_cp866(charset);
    if (identity_) return;
    std::optional<CharsetEncoder> local(std::in_place, charset);
    int error = local->open();
    // A character set that the host cannot convert to is shown as UTF-8.
    if (error == EINVAL) {
        local.emplace("UTF-8");
        error = 0;
    }
    // A conversion that cannot be set up for want of memory ends the run as
    // operator new would. CP866 bytes are never shown raw on a terminal of
    // another character set.
    while (error != 0) {
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
        error = local->open();
    }
    for (unsigned b = 0x80; b < 256; ++b) {
        std::string character;
        append_utf8(character, code_point(static_cast<unsigned char>(b), CodePage::Cp866));
        to_local_[b] = (*local)(character);
    }
}

std::string Cp866Charset::to_local(std::string_view cp866) const {
    if (identity_) return std::string(cp866);
    std::string out;
    out.reserve(cp866.size() * 2);
    for (char c : cp866)
        out += to_local_[static_cast<unsigned char>(c)];
    return out;
}

std::optional<std::uint8_t> Cp866Charset::from_local(std::string_view character) const {
    if (character.size() == 1) {
        const auto b = static_cast<unsigned char>(character[0]);
        if (identity_ || b < 0x80) return b;
    }
    for (unsigned b = 0x80; b < 256; ++b)
        if (to_local_[b] == character && to_local_[b] != "?") return static_cast<std::uint8_t>(b);
    return std::nullopt;
}

} // namespace join
