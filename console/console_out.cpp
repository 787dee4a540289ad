/*
 * Sends CP866 text to descriptor 1, converted first when that is a terminal of another character
 * set.
 */
#include "console/console_out.hpp"

#include <unistd.h>

#include "console/locale_charset.hpp"
#include "io/descriptor_io.hpp"

namespace join {

ConsoleOut::ConsoleOut() : terminal_(isatty(1) == 1), charset_(locale_charset()) {}

void ConsoleOut::write(std::string_view cp866) {
    if (terminal_ && !charset_.identity()) {
        const std::string local = charset_.to_local(cp866);
        // A result of 0 replaces an error not yet taken, so check after each write.
        set_error(write_all(1, local.data(), local.size()));
    } else {
        set_error(write_all(1, cp866.data(), cp866.size()));
    }
}

} // namespace join
