#pragma once
// The Russian spelling dictionary of hunspell, when one is installed
// (/usr/share/hunspell/ru_RU.aff and .dic, from the hunspell-ru package), so
// that a doubtful join can be checked against the words of the language. It
// is loaded on first use, once for the process, in a child process that
// answers the look-ups (advisor/dictionary_server.hpp): a load that runs out
// of memory, crashes or finds no dictionary in the files costs the
// dictionary only, and the check goes on with what the text itself tells.
// WHICHJOIN_DICTIONARY names another one (its path without .aff/.dic), and
// set to nothing, none.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "advisor/scan/encoding.hpp"

namespace whichjoin {

class Dictionary {
  public:
    // The process's dictionary; nullptr when none is installed or named,
    // when it could not be loaded, or once it stopped answering.
    static Dictionary* get();

    // Whether the dictionary knows the word (in the text's encoding `e`),
    // in any case form the language allows; nothing once the look-ups that
    // one file may make are spent, or when the dictionary stopped answering.
    std::optional<bool> knows(std::string_view word, Encoding e);

    // A look-up takes some microseconds: a text whose joined words are
    // mostly no words at all (made up, garbled) would spend seconds on them.
    static constexpr int kLookupsPerFile = 20000;
    // The next file's look-ups begin (without loading the dictionary).
    static void begin_file();

    // What the file examined since begin_file() had of the dictionary, when
    // it asked for one (get()) and one is installed or named.
    struct Use {
        std::string path;    // without .aff/.dic
        std::string failure; // why it could not be had, or stopped answering
    };
    static Use file_use();

    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;
    // Ends the child and waits for it.
    ~Dictionary();

  private:
    Dictionary(pid_t child, int to_child, int from_child, int reader, std::string charset);
    struct Loaded; // the process's dictionary, once sought
    static Loaded& loaded();
    // The child that loads it; nullptr with the reason in `failure`.
    static std::unique_ptr<Dictionary> start(const std::string& path, std::string& failure);
    // The child no longer answers: it is waited for, and the reason kept.
    void lose();
    // Closes the pipes and waits for the child; tells how it ended.
    std::string end_child();

    pid_t child_;
    int to_child_;   // the look-ups; -1 once the child is gone
    int from_child_; // the answers
    // The look-ups' own reading end, kept open here: a look-up written
    // after the child is gone never raises SIGPIPE, and the answer's end of
    // file tells.
    int reader_;
    std::string charset_; // the dictionary's character set
    std::mutex mutex_;    // one look-up at a time
};

} // namespace whichjoin
