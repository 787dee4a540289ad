#include <gtest/gtest.h>

#include <unistd.h>

#include "answer/limit_answer.hpp"
#include "io/fault.hpp"
#include "io/source_reader.hpp"

TEST(ConsoleNumber, LowSixteenBits) {
    EXPECT_EQ(join::low_16_bits(-1), 65535);
    EXPECT_EQ(join::low_16_bits(65536), 0);
    EXPECT_EQ(join::low_16_bits(65608), 72);
}

namespace {

// Feeds `input` through a pipe, reads the answer, and returns it with the
// bytes that the reader has left for whatever comes next.
struct Answer {
    int error;
    std::uint16_t limit;
};

std::pair<Answer, std::string> answer_for(const std::string& input) {
    int p[2];
    EXPECT_EQ(pipe(p), 0);
    EXPECT_EQ(write(p[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(p[1]);
    join::SourceReader in(join::LineEnds::LineConsole);
    in.attach(p[0]);
    join::ErrorSlot error;
    const std::uint16_t limit = join::read_limit_answer(in, error);
    const Answer answer{error.take_error(), limit};
    std::string rest;
    for (int c; (c = in.get()) >= 0;)
        rest += static_cast<char>(c);
    close(p[0]);
    return {answer, rest};
}

} // namespace

TEST(LimitAnswer, ReadFromInput) {
    struct Case {
        std::string input;
        int error;
        std::uint16_t limit;
        std::string rest;
    };
    const Case cases[] = {
        {"72\nNEXT", 0, 72, "NEXT"},
        {"   72   40\nNEXT", 0, 72, "NEXT"},
        {"\n\n  \r\n0x48\r\nNEXT", 0, 72, "NEXT"},
        {"", 0, 0, ""},
        {"  \n ", 0, 0, ""},
        {"\x1a"
         "72\n",
         0, 0,
         "\x1a"
         "72\n"},
        {" \r\n\x1a"
         "72\n",
         0, 0,
         "\x1a"
         "72\n"},                        // a Ctrl-Z after blanks ends the input as well
        {"12\r34\nNEXT", 0, 12, "NEXT"}, // a CR ends the number; the line's rest goes
        {"1\x1a"
         "2\nNEXT",
         0, 1, "NEXT"}, // so does a Ctrl-Z behind it
        {"65536\n", 0, 0, ""},
        {"-1", 0, 65535, ""},
        {"7x\nNEXT", join::kInvalidNumber, 0, "NEXT"},
        {std::string(31, '0') + "7x\n", 0, 7, ""}, // the run is cut after 32 bytes
    };
    for (const auto& c : cases) {
        const auto [answer, rest] = answer_for(c.input);
        EXPECT_EQ(answer.error, c.error) << c.input;
        EXPECT_EQ(answer.limit, c.limit) << c.input;
        EXPECT_EQ(rest, c.rest) << c.input;
    }
}
