#include "advisor/dictionary.hpp"

#include <atomic>
#include <cstdlib>
#include <hunspell/hunspell.h>
#include <memory>
#include <new>
#include <sys/stat.h>

namespace whichjoin {
namespace {

constexpr const char* kDefaultPath = "/usr/share/hunspell/ru_RU";

// Of the file being examined; its parts may be judged side by side.
std::atomic<int> g_lookups_left{Dictionary::kLookupsPerFile};

bool readable_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Hunhandle* handle_of(void* h) {
    return static_cast<Hunhandle*>(h);
}

} // namespace

Dictionary::Dictionary(std::string path, void* handle) : path_(std::move(path)), handle_(handle) {
    const char* cs = Hunspell_get_dic_encoding(handle_of(handle_));
    charset_ = cs ? cs : "UTF-8";
}

Dictionary::~Dictionary() {
    Hunspell_destroy(handle_of(handle_));
}

std::unique_ptr<Dictionary> Dictionary::load() {
    const char* env = std::getenv("WHICHJOIN_DICTIONARY");
    const std::string path = env ? env : kDefaultPath;
    if (path.empty() || !readable_file(path + ".aff") || !readable_file(path + ".dic"))
        return nullptr;
    try {
        Hunhandle* h = Hunspell_create((path + ".aff").c_str(), (path + ".dic").c_str());
        if (!h) return nullptr;
        return std::unique_ptr<Dictionary>(new Dictionary(path, h));
    } catch (const std::bad_alloc&) {
        // Too little memory for it: the check goes on without.
        return nullptr;
    }
}

void Dictionary::begin_file() {
    g_lookups_left = kLookupsPerFile;
}

Dictionary* Dictionary::get() {
    static const std::unique_ptr<Dictionary> dictionary = load();
    return dictionary.get();
}

std::optional<bool> Dictionary::knows(std::string_view word, Encoding e) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (g_lookups_left.fetch_sub(1) <= 0) return std::nullopt;
    Recoder recode(e, charset_);
    const std::string w = recode(word);
    return Hunspell_spell(handle_of(handle_), w.c_str()) != 0;
}

} // namespace whichjoin
