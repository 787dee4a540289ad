#include "screen_number.hpp"

namespace join {

std::optional<std::int32_t> parse_screen_number(std::string_view t) {
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return std::nullopt;
    if (t[0] == '$') {
        t.remove_prefix(1);
        if (t.empty()) return std::nullopt;
        std::uint64_t v = 0;
        for (char c : t) {
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return std::nullopt;
            v = (v << 4) | static_cast<std::uint64_t>(d);
            if (v > 0xFFFFFFFFu) return std::nullopt;
        }
        const auto pattern = static_cast<std::uint32_t>(v);
        return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
    }
    const std::uint64_t bound = negative ? 2147483648u : 2147483647u;
    std::uint64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        if (v > bound) return std::nullopt;
    }
    const auto value = static_cast<std::int64_t>(v);
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace join
