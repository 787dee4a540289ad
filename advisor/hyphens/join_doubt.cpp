#include "advisor/hyphens/join_doubt.hpp"

#include <algorithm>
#include <cstring>

namespace whichjoin {

JoinJudge::JoinJudge(Encoding e, const WordIndex& words)
    : encoding_(e), letters_(e), words_(words) {
    for (const char* s : {"то", "либо", "нибудь", "ка", "таки"})
        suffixes_.push_back(from_utf8(s, e));
    prefix_ = from_utf8("кое", e);
    po_ = from_utf8("по", e);
    for (const char* s : {"ски", "цки", "ьи", "ому", "ему"})
        adverb_ends_.push_back(from_utf8(s, e));
    for (const char* s :
         {"авиа", "авто",  "агро",  "аэро", "био", "вело",  "видео",  "гео",  "гидро", "зоо",
          "кино", "макро", "микро", "мото", "нео", "радио", "стерео", "теле", "фото",  "электро"})
        solid_.push_back(from_utf8(s, e));
}

std::size_t JoinJudge::letters_in(std::string_view word) const {
    if (encoding_ != Encoding::Utf8) return word.size();
    return static_cast<std::size_t>(std::count_if(word.begin(), word.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::optional<bool> JoinJudge::knows(std::string_view word) {
    if (!words_.russian() || spent_) return std::nullopt;
    const auto seen = known_.find(std::string(word));
    if (seen != known_.end()) return seen->second;
    Dictionary* d = Dictionary::get();
    if (!d) return std::nullopt;
    used_ = true;
    const std::optional<bool> known = d->knows(word, encoding_);
    spent_ = !known;
    if (known) known_.emplace(word, *known);
    return known;
}

std::optional<JoinDoubt> JoinJudge::text_doubt(std::string_view before, std::string_view after,
                                               std::string_view hyphenated) const {
    const WordHasher& h = words_.hasher();
    if (words_.has_hyphenated(hyphenated)) return JoinDoubt::HyphenatedElsewhere;
    const bool particle =
        words_.russian() && ((after.size() <= 12 && std::find(suffixes_.begin(), suffixes_.end(),
                                                              h.lower(after)) != suffixes_.end()) ||
                             (before.size() <= 6 && h.lower(before) == prefix_));
    if (particle) return JoinDoubt::Particle;
    std::string_view rest;
    const bool capital_after = letters_.first(after) == CharKind::Upper;
    const bool small_before = letters_.last(before, &rest) == CharKind::Lower;
    if (capital_after && small_before) return JoinDoubt::CapitalAfter;
    return std::nullopt;
}

bool JoinJudge::halves_may_be_words(std::string_view before, std::string_view after) const {
    if (letters_.first(before) != CharKind::Lower || letters_in(after) < 3) return false;
    // The prefix по- of an adverb (по-русски, по-моему, по-собачьи: an
    // ending of those) counts as a word; the first parts of compounds that
    // are always written solid (стерео-, фото-) do not.
    const WordHasher& h = words_.hasher();
    const std::string low_before = h.lower(before);
    if (std::find(solid_.begin(), solid_.end(), low_before) != solid_.end()) return false;
    if (letters_in(before) >= 3) return true;
    const std::string low_after = h.lower(after);
    return low_before == po_ &&
           std::any_of(adverb_ends_.begin(), adverb_ends_.end(),
                       [&](const std::string& end) { return low_after.ends_with(end); });
}

std::optional<JoinDoubt> JoinJudge::judge(std::string_view before, std::string_view after) {
    // The joined and the hyphenated form, built in place.
    char buf[64 + 1 + 64];
    std::memcpy(buf, before.data(), before.size());
    std::memcpy(buf + before.size(), after.data(), after.size());
    const std::string_view joined(buf, before.size() + after.size());
    if (words_.has_word(joined)) return std::nullopt;
    char hyphen_buf[64 + 1 + 64];
    std::memcpy(hyphen_buf, before.data(), before.size());
    hyphen_buf[before.size()] = '-';
    std::memcpy(hyphen_buf + before.size() + 1, after.data(), after.size());
    const std::string_view hyphenated(hyphen_buf, before.size() + 1 + after.size());
    // The dictionary is asked only where the text leaves the join in doubt,
    // or where the halves may both be words: most joins cost no look-up.
    if (const std::optional<JoinDoubt> doubt = text_doubt(before, after, hyphenated)) {
        if (knows(joined) == true) return std::nullopt;
        return doubt;
    }
    // The first half first: a word split at its syllables seldom has one
    // that is a word, so most joins take one look-up here.
    if (words_.russian() && halves_may_be_words(before, after) && knows(before) == true &&
        knows(after) == true && knows(joined) == false)
        return JoinDoubt::UnknownJoined;
    return std::nullopt;
}

} // namespace whichjoin
