#pragma once
// CP866 bytes as characters of the locale's character set, and back.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace join {

class Cp866Charset {
  public:
    // `charset` is the locale's character set (see locale_charset()).
    explicit Cp866Charset(const std::string& charset);

    // True when the locale's character set is CP866 itself: nothing to convert.
    bool identity() const { return identity_; }

    // The bytes that show `b` in the locale's character set ("?" where it has none).
    const std::string& local(unsigned char b) const { return to_local_[b]; }

    // CP866 text in the locale's character set; control bytes pass unchanged.
    std::string to_local(std::string_view cp866) const;

    // The CP866 byte of one complete character in the locale's character set.
    std::optional<std::uint8_t> from_local(std::string_view character) const;

  private:
    bool identity_ = true;
    std::array<std::string, 256> to_local_;
};

} // namespace join
