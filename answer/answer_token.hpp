#pragma once
// The token step of both limit questions: bytes up to 0x20 in front of the
// answer are skipped, and the run of bytes above 0x20 that follows, cut at
// 32 bytes, is the number. Each question's parser takes it from there.

#include <concepts>
#include <cstddef>
#include <string_view>

namespace join {

inline constexpr std::size_t kAnswerTokenMax = 32;

// The token, held in place.
struct AnswerToken {
    char bytes[kAnswerTokenMax];
    std::size_t size = 0;

    std::string_view text() const { return {bytes, size}; }
    bool empty() const { return size == 0; }
};

// Bytes one at a time: peek() shows the next byte (0 to 255) and get() takes
// it; both give -1 at the end.
template <class Bytes>
concept ByteSource = requires(Bytes& in) {
    { in.peek() } -> std::same_as<int>;
    { in.get() } -> std::same_as<int>;
};

// Takes the token from `in`; the byte behind it stays unread. Empty when
// `in` ends before a byte above 0x20.
template <ByteSource Bytes> AnswerToken take_answer_token(Bytes& in) {
    AnswerToken token;
    for (int c = in.peek(); c >= 0 && c <= 0x20; c = in.peek())
        in.get();
    for (int c = in.peek(); c > 0x20 && token.size < kAnswerTokenMax; c = in.peek())
        token.bytes[token.size++] = static_cast<char>(in.get());
    return token;
}

// A line already typed, as a byte source.
class TextBytes {
  public:
    explicit TextBytes(std::string_view text) : text_(text) {}
    int peek() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1; }
    int get() { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : -1; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace join
