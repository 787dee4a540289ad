#include "advisor/model/line_repeats.hpp"

#include <cstring>

#include "advisor/model/edge_model.hpp"

namespace whichjoin {
namespace {

// The words read below need a line of eight bytes at the least, which a
// line of repeat_chars characters has (the kept ends of one too long to
// keep whole are longer still; the test stands all the same).
static_assert(kModel.repeat_chars >= 8);

// A picture's place (picture_like) stands again wherever the picture or
// its like does, and the caption under it is a paragraph: it is no
// furniture.
bool counted(std::string_view t, std::uint64_t chars) {
    return chars >= kModel.repeat_chars && t.size() >= 8 && !picture_like(t);
}

constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15u;

std::uint64_t word_at(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// A hash of the bytes, eight at a time (the last eight again when the
// length is no multiple of eight); never 0 or 1 once the lowest bit is
// taken for the count. Only lines of eight bytes and more are hashed.
std::uint64_t hash_of(std::string_view t) {
    std::uint64_t h = t.size() * kOdd;
    const auto mix = [&](std::uint64_t w) {
        h = (h ^ w) * kOdd;
        h ^= h >> 29;
    };
    std::size_t i = 0;
    for (; i + 8 <= t.size(); i += 8)
        mix(word_at(t.data() + i));
    if (i < t.size()) mix(word_at(t.data() + t.size() - 8));
    h ^= h >> 32;
    h &= ~std::uint64_t{1};
    return h < 2 ? 2 : h;
}

// A cheaper key of the line, from its length and its first and last eight
// bytes: its bit in the filter tells most lines that stand once apart
// without their hash.
std::size_t filter_bit(std::string_view t) {
    const std::uint64_t k = (word_at(t.data()) * kOdd) ^
                            (word_at(t.data() + t.size() - 8) * 0xC2B2AE3D27D4EB4Fu) ^ t.size();
    return static_cast<std::size_t>((k * kOdd) >> 48);
}

std::size_t slot_of(std::uint64_t h) {
    return static_cast<std::size_t>((h * 0xD6E8FEB86659FD93u) >> 47) & (LineRepeats::kSlots - 1);
}

} // namespace

void LineRepeats::add(std::string_view trimmed, std::uint64_t chars, std::uint64_t number) {
    if (!counted(trimmed, chars) || used_ * 4 >= kSlots * 3) return;
    if (slots_.empty()) {
        slots_.assign(kSlots, 0);
        last_.assign(kSlots, 0);
        filter_.assign(kFilterBits / 64, 0);
    }
    const std::uint64_t h = hash_of(trimmed);
    for (std::size_t s = slot_of(h);; s = (s + 1) & (kSlots - 1)) {
        std::uint64_t& slot = slots_[s];
        if (slot == 0) {
            slot = h;
            last_[s] = static_cast<std::uint32_t>(number);
            ++used_;
            return;
        }
        if ((slot | 1) == (h | 1)) {
            const bool near = static_cast<std::uint32_t>(number - last_[s]) <= kModel.repeat_near;
            last_[s] = static_cast<std::uint32_t>(number);
            if (near) return;
            slot |= 1;
            const std::size_t bit = filter_bit(trimmed);
            filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
            return;
        }
    }
}

bool LineRepeats::repeated(std::string_view trimmed, std::uint64_t chars) const {
    if (!counted(trimmed, chars) || slots_.empty()) return false;
    const std::size_t bit = filter_bit(trimmed);
    if (!(filter_[bit / 64] >> (bit % 64) & 1)) return false;
    const std::uint64_t h = hash_of(trimmed);
    for (std::size_t s = slot_of(h);; s = (s + 1) & (kSlots - 1)) {
        const std::uint64_t slot = slots_[s];
        if (slot == 0) return false;
        if ((slot | 1) == (h | 1)) return (slot & 1) != 0;
    }
}

} // namespace whichjoin
