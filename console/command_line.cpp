/*
 * Picks the source name out of the arguments, words the usage text and the note on ignored names,
 * and answers --help and --version. Empty arguments are passed over both in choosing the name and
 * in counting the rest, so the two agree. Texts are built as whole strings from the ToolInfo and
 * then written with write_all(): requested answers to descriptor 1, notes and errors to descriptor
 * 2.
 */
#include "console/command_line.hpp"

#include <cstring>
#include <string_view>
#include <unistd.h>

#include "core/version.hpp"
#include "io/descriptor_io.hpp"

namespace join {

std::string argument_one(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] != nullptr && argv[i][0] != '\0') return argv[i];
    return {};
}

int ignored_names(int argc, char** argv) {
    int count = -1; // argument 1 itself is no ignored name
    for (int i = 1; i < argc; ++i)
        if (argv[i] != nullptr && argv[i][0] != '\0') ++count;
    // Without a non-empty argument the count is still -1 and becomes 0; for the arguments "", "A",
    // "B" it ends at 1.
    return count > 0 ? count : 0;
}

std::string ignored_names_note(const ToolInfo& tool, int count) {
    // tell() writes nothing for an empty string, so the result can be handed to it without a test.
    if (count == 0) return {};
    return std::string(tool.name) + ": " + std::to_string(count) +
           (count == 1 ? " more name" : " more names") +
           " ignored: a run converts its first name only (for many files, see \"A whole "
           "directory in parallel\" in the README).\n";
}

void tell(const std::string& note) {
    if (!note.empty()) (void)write_all(2, note.data(), note.size());
}

std::string usage_text(const ToolInfo& tool) {
    const std::string name = tool.name;
    std::string t = "Usage: " + name + " [FILE]\n\n";
    t += "Joins the hard-wrapped lines of a CP866 text file into one line per paragraph";
    // text_screen() and asks_limit() are tested separately, so the wording has to read well in all
    // four combinations.
    t += tool.text_screen() ? ",\non a full text screen with a running line count.\n" : ".\n";
    t += std::string(tool.rule_text) + "\n\n";
    t += "FILE    the source; the result goes to FILE with its last character\n"
         "        replaced by '~' (BOOK.TXT gives BOOK.TX~).\n\n";
    if (tool.text_screen())
        t += "Lines end at CR or CR LF only: a lone LF is a byte of its line, so an LF\n"
             "text is one long line. Give it CR LF ends first:\n"
             "  LC_ALL=C sed 's/\\r*$/\\r/' book.txt > BOOK.TXT\n\n";
    if (tool.asks_limit()) {
        t += "The tool first asks for the length limit (\"72\", or hex as \"$48\"";
        t += tool.text_screen() ? ").\n" : ", \"0x48\").\n";
    }
    t += "Without FILE it asks for the name; an empty name reads standard input\n"
         "and writes the file '~'.\n";
    // The case with both traits must come first, since the branches after it test one trait each
    // and would hide it. A tool with neither trait gets no example.
    if (tool.text_screen() && tool.asks_limit())
        t += "Without a terminal the answers are read from standard input:\n"
             "  echo 60 | setsid -w " +
             name + " BOOK.TXT\n";
    else if (tool.text_screen())
        t += "It runs without a terminal too:  setsid -w " + name + " BOOK.TXT\n";
    else if (tool.asks_limit())
        t += "Answers can be piped in:  echo 60 | " + name + " BOOK.TXT\n";
    t += "\nExit status: 0 after a complete run, ";
    t += tool.text_screen() ? "the failure number after a failure\n(2 no such file, 5 access "
                              "denied, 101 disk full ...), 255 after Ctrl-C.\n"
                            : "1 after a failure.\n";
    t += "\nSee man " + name + " for the whole story.\n";
    return t;
}

bool answer_info_request(const std::string& arg1, const ToolInfo& tool) {
    std::string text;
    if (arg1 == "--help") {
        text = usage_text(tool);
    } else if (arg1 == "--version") {
        text = std::string(tool.name) + " " + kVersion + "\n";
    } else {
        // Only an exact match is answered: "-h" or "--help=x" returns false with nothing written.
        return false;
    }
    if (const int e = write_all(1, text.data(), text.size())) {
        // As the common tools do: a text that did not arrive is a failure.
        const std::string message =
            std::string(tool.name) + ": write error: " + std::strerror(e) + "\n";
        (void)write_all(2, message.data(), message.size());
        // _exit() ends the process at once, without atexit handlers or a flush of stdio buffers.
        _exit(1);
    }
    return true;
}

} // namespace join
