// Writes a hard-wrapped CP866 corpus of about the given size to standard
// output: paragraphs of wrapped lines with indented first lines, hyphenated
// line ends, short last lines and empty lines between paragraphs.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const unsigned long long want = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200000000ull;
    // CP866 Cyrillic lower-case letters: 0xA0-0xAF and 0xE0-0xEF.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto word = [&] {
        std::string w;
        const unsigned len = 2 + next() % 9;
        for (unsigned i = 0; i < len; ++i) {
            const unsigned r = next() % 32;
            w += static_cast<char>(r < 16 ? 0xA0 + r : 0xE0 + (r - 16));
        }
        return w;
    };
    std::string out;
    out.reserve(1 << 20);
    unsigned long long total = 0;
    while (total < want) {
        const unsigned lines = 3 + next() % 12;
        for (unsigned l = 0; l < lines; ++l) {
            std::string line = l == 0 ? "   " : "";
            const std::size_t width = l + 1 == lines ? 20 + next() % 30 : 64;
            while (line.size() < width) {
                if (!line.empty() && line.back() != ' ') line += ' ';
                line += word();
            }
            if (l + 1 < lines && next() % 5 == 0)
                line += "-";
            else if (l + 1 == lines)
                line += ".";
            out += line;
            out += "\r\n";
        }
        if (next() % 2 == 0) out += "\r\n";
        if (out.size() > (1u << 20) - 4096) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            total += out.size();
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
