#pragma once
// LineCount as the decimal digits that the count row shows, counted on in
// place: one more line changes the last digit and any carries, with no
// number formatting per line.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace join {

class LineCountDigits {
  public:
    // Adds 1 modulo 65536: 65535 goes on to 0.
    void advance() {
        if (++value_ == 0) {
            digits_[0] = '0';
            size_ = 1;
            return;
        }
        std::size_t i = size_;
        while (i > 0 && digits_[i - 1] == '9')
            digits_[--i] = '0';
        if (i > 0) {
            ++digits_[i - 1];
            return;
        }
        // After 9, 99, 999 and 9999 the count gets one digit longer.
        digits_[size_++] = '0';
        digits_[0] = '1';
    }

    std::uint16_t value() const { return value_; }
    std::string_view text() const { return {digits_, size_}; }

  private:
    std::uint16_t value_ = 0;
    std::size_t size_ = 1;
    char digits_[5] = {'0', '0', '0', '0', '0'};
};

} // namespace join
