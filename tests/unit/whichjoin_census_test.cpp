// The byte census that names a text's encoding: a character cut by a block
// end, wherever the cut falls, and the same census whatever the reads that
// hand the bytes over (a file's whole blocks, a pipe's pieces).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "advisor/scan/encoding.hpp"

namespace {

using whichjoin::ByteCensus;
using whichjoin::Encoding;
using whichjoin::Extent;

constexpr std::uint64_t kBlock = ByteCensus::kCensusBlock;

// Whole characters of Russian words (UTF-8), or of their single-byte form,
// from `text` up to exactly `size` bytes: a blank fills the last byte that
// no letter fits.
void fill_to(std::string& text, std::size_t size, const std::vector<std::string>& chars) {
    for (std::size_t i = 0; text.size() < size; ++i) {
        const std::string& c = chars[i % chars.size()];
        text += text.size() + c.size() <= size ? c : " ";
    }
}

const std::vector<std::string> kWords = {"д", "о", "м", " ", "у", " ", "р", "е", "к", "и", "\n"};

// A UTF-8 text of `size` bytes whose character `letter` begins `before`
// bytes ahead of the offset `cut`.
std::string utf8_text(std::uint64_t cut, const std::string& letter, std::size_t before,
                      std::size_t size) {
    std::string t;
    t.reserve(size);
    fill_to(t, cut - before, kWords);
    t += letter;
    fill_to(t, size, kWords);
    return t;
}

// The census of `text` read in pieces of the sizes `next` gives, 0 for a
// file's whole blocks.
template <class Sizes> ByteCensus census_of(const std::string& text, Sizes next) {
    ByteCensus c;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = std::min<std::size_t>(text.size() - at, next(at));
        c.add(text.data() + at, n);
        at += n;
    }
    return c;
}

ByteCensus as_file(const std::string& text) {
    return census_of(text, [](std::size_t) { return kBlock; });
}

// Pipe reads: pieces of many sizes, and single bytes near the cut.
std::vector<ByteCensus> as_pipe(const std::string& text, std::uint64_t cut) {
    std::vector<ByteCensus> out;
    unsigned seed = 11;
    out.push_back(census_of(text, [&](std::size_t) {
        seed = seed * 1103515245u + 12345u;
        return std::size_t{1} + (seed >> 8) % 70000;
    }));
    out.push_back(census_of(text, [&](std::size_t at) {
        const bool near = at + 8 >= cut && at <= cut + 8;
        return near ? std::size_t{1} : std::size_t{4093};
    }));
    return out;
}

void expect_same(const ByteCensus& a, const ByteCensus& b) {
    EXPECT_EQ(a.counts(), b.counts());
    EXPECT_EQ(a.utf8_valid(), b.utf8_valid());
    EXPECT_EQ(a.utf8_multibyte(), b.utf8_multibyte());
    EXPECT_EQ(a.total(), b.total());
    EXPECT_EQ(a.crlf(), b.crlf());
    EXPECT_EQ(a.lone_lf(), b.lone_lf());
}

// The block ends where the census has to carry a character over.
struct Cut {
    const char* where;
    std::uint64_t at; // the offset the cut lies at
    std::size_t size; // of the text
    bool first;       // the end of the first block, which is looked at alone
};

const Cut kCuts[] = {
    {"the end of the first block", kBlock, 3 * kBlock, true},
    // Counted: the first megabyte (blocks 0 to 16), then blocks 64, 128 ...
    {"a counted block after a gap", 64 * kBlock, 65 * kBlock + 5000, false},
    {"the end of the last counted block", 65 * kBlock, 65 * kBlock + 5000, false},
    {"a counted block before a gap", 17 * kBlock, 18 * kBlock + 7, false},
};

// A letter of two bytes, one of three, one of four.
const char* const kLetters[] = {"ж", "№", "\xF0\x9F\x93\x96"};

} // namespace

TEST(WhichjoinCensus, ALetterAcrossEveryBlockEndIsUtf8) {
    for (const Cut& cut : kCuts) {
        for (const std::string letter : kLetters) {
            for (std::size_t before = 1; before < letter.size(); ++before) {
                SCOPED_TRACE(std::string(cut.where) + ", " + std::to_string(before) + " of " +
                             std::to_string(letter.size()) + " bytes before it");
                const std::string text = utf8_text(cut.at, letter, before, cut.size);
                ASSERT_EQ(text.size(), cut.size);
                ASSERT_EQ(text.substr(cut.at - before, letter.size()), letter);
                const ByteCensus file = as_file(text);
                EXPECT_TRUE(file.utf8_valid());
                EXPECT_EQ(whichjoin::guess_encoding(file), Encoding::Utf8);
                for (const ByteCensus& pipe : as_pipe(text, cut.at)) {
                    expect_same(pipe, file);
                    EXPECT_EQ(whichjoin::guess_encoding(pipe), Encoding::Utf8);
                }
                if (!cut.first) continue;
                // The first block alone, as it is looked at before the rest comes.
                ByteCensus start;
                start.add(text.data(), kBlock);
                EXPECT_EQ(whichjoin::guess_encoding(start, Extent::Beginning), Encoding::Utf8);
                EXPECT_NE(whichjoin::guess_encoding(start, Extent::Whole), Encoding::Utf8);
            }
        }
    }
}

TEST(WhichjoinCensus, UnfinishedOrStrayBytesAreNoUtf8) {
    // What is not whole stays a fault, at a block end as elsewhere: a text
    // that ends inside a letter, a letter whose second byte is no
    // continuation, and more continuation bytes than a letter has where a
    // counted block follows a gap.
    const std::string lead = "\xD0";
    const std::string cases[] = {
        utf8_text(65 * kBlock, lead, 1, 65 * kBlock),
        utf8_text(65 * kBlock, lead + "a", 1, 65 * kBlock + 100),
        utf8_text(kBlock, lead + "a", 1, 2 * kBlock),
        utf8_text(64 * kBlock, "\x80\x80\x80\x80", 0, 65 * kBlock + 100),
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const ByteCensus file = as_file(cases[i]);
        EXPECT_FALSE(file.utf8_valid());
        EXPECT_NE(whichjoin::guess_encoding(file), Encoding::Utf8);
    }
}

TEST(WhichjoinCensus, ASingleByteTextCountsAlikeWhateverTheReads) {
    // The sample of a long text is the same blocks of it, read as a file or
    // through a pipe, so the counts that tell the encoding agree.
    const std::vector<std::string> koi8 = {"\xC4", "\xCF", "\xCD", " ",    "\xD5", " ",
                                           "\xD2", "\xC5", "\xCB", "\xC9", "\r\n"};
    std::string text;
    fill_to(text, 70 * kBlock + 321, koi8);
    const ByteCensus file = as_file(text);
    EXPECT_EQ(whichjoin::guess_encoding(file), Encoding::Koi8r);
    for (const ByteCensus& pipe : as_pipe(text, 64 * kBlock)) {
        expect_same(pipe, file);
        EXPECT_EQ(whichjoin::guess_encoding(pipe), Encoding::Koi8r);
    }
}

TEST(WhichjoinCensus, LineEndsCountedAsOneByOne) {
    // CR, LF, CR LF and Ctrl-Z at every offset of pieces of every size up
    // to 70 bytes (the census reads sixteen bytes at a time), and a CR LF
    // cut between two pieces.
    const std::string ends[] = {"\r", "\n", "\r\n", "\x1A", "\n\r"};
    for (std::size_t size = 1; size <= 70; ++size)
        for (std::size_t at = 0; at < size; ++at)
            for (const std::string& end : ends) {
                std::string t(size, 'x');
                t.replace(at, std::min(end.size(), size - at), end.substr(0, size - at));
                std::uint64_t lf = 0, cr = 0, crlf = 0;
                for (std::size_t i = 0; i < t.size(); ++i) {
                    lf += t[i] == '\n';
                    cr += t[i] == '\r';
                    crlf += i > 0 && t[i] == '\n' && t[i - 1] == '\r';
                }
                for (const std::size_t piece : {size, at + 1}) {
                    ByteCensus c;
                    c.add(t.data(), piece);
                    if (piece < size) c.add(t.data() + piece, size - piece);
                    ASSERT_EQ(c.crlf(), crlf) << size << " " << at << " " << piece;
                    ASSERT_EQ(c.lone_lf(), lf - crlf) << size << " " << at;
                    ASSERT_EQ(c.lone_cr(), cr - crlf) << size << " " << at;
                    ASSERT_EQ(c.ctrl_z(), end == "\x1A" ? 1u : 0u) << size << " " << at;
                }
            }
}
