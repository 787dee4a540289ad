/*
 * Writes CP866 text to standard output, converted to the locale's charset only on a terminal;
 * otherwise the bytes go out unchanged, keeping each write's result.
 */
#include "console_out.hpp"

#include <unistd.h>

#include "locale_charset.hpp"
#include "target_writer.hpp"

namespace join {

ConsoleOut::ConsoleOut() : terminal_(isatty(1) == 1), charset_(locale_charset()) {}

void ConsoleOut::write(std::string_view cp866) {
    if (terminal_ && !charset_.identity()) {
        const std::string local = charset_.to_local(cp866);
        error_ = write_all(1, local.data(), local.size());
    } else {
        error_ = write_all(1, cp866.data(), cp866.size());
    }
}

} // namespace join
