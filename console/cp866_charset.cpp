#include "console/cp866_charset.hpp"

#include <cerrno>
#include <iconv.h>
#include <new>

#include "console/locale_charset.hpp"

namespace join {

Cp866Charset::Cp866Charset(const std::string& charset) {
    for (unsigned b = 0; b < 256; ++b)
        to_local_[b] = std::string(1, static_cast<char>(b));
    identity_ = charset_is_cp866(charset);
    if (identity_) return;
    const auto failed = [](iconv_t c) { return c == reinterpret_cast<iconv_t>(-1); };
    const auto open_conversion = [&] {
        iconv_t c = iconv_open(charset.c_str(), "CP866");
        // A character set that the host cannot convert to is shown as UTF-8.
        if (failed(c) && errno == EINVAL) c = iconv_open("UTF-8", "CP866");
        return c;
    };
    // That last one is always installed: when it cannot be set up, it is
    // for want of memory, which ends the run as operator new would. CP866
    // bytes are never shown raw on a terminal of another character set.
    iconv_t cd = open_conversion();
    while (failed(cd)) {
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
        cd = open_conversion();
    }
    for (unsigned b = 0x80; b < 256; ++b) {
        char in = static_cast<char>(b);
        char out[16];
        char* inp = &in;
        char* outp = out;
        std::size_t inleft = 1, outleft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<std::size_t>(-1))
            to_local_[b] = "?";
        else
            to_local_[b].assign(out, static_cast<std::size_t>(outp - out));
    }
    iconv_close(cd);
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
