#pragma once
// The Russian spelling dictionary of hunspell, when one is installed
// (/usr/share/hunspell/ru_RU.aff and .dic, from the hunspell-ru package), so
// that a doubtful join can be checked against the words of the language. It
// is loaded on first use, once for the process; without it the check goes on
// with what the text itself tells. WHICHJOIN_DICTIONARY names another one
// (its path without .aff/.dic), and set to nothing, none.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "advisor/encoding.hpp"

namespace whichjoin {

class Dictionary {
  public:
    // The process's dictionary, or nullptr when there is none.
    static Dictionary* get();

    // Whether the dictionary knows the word (in the text's encoding `e`),
    // in any case form the language allows; nothing once the look-ups that
    // one file may make are spent.
    std::optional<bool> knows(std::string_view word, Encoding e);

    // A look-up takes some microseconds: a text whose joined words are
    // mostly no words at all (made up, garbled) would spend seconds on them.
    static constexpr int kLookupsPerFile = 20000;
    // The next file's look-ups begin (without loading the dictionary).
    static void begin_file();
    const std::string& path() const { return path_; }

    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;
    ~Dictionary();

  private:
    Dictionary(std::string path, void* handle);
    static std::unique_ptr<Dictionary> load();

    std::string path_;
    void* handle_;        // the Hunhandle
    std::string charset_; // the dictionary's character set
    std::mutex mutex_;    // hunspell is not known to be safe across threads
};

} // namespace whichjoin
