/*
 * Cuts the last character off a name, measured in UTF-8 or single bytes, and appends a tilde.
 */
#include "io/target_name.hpp"

#include "text/utf8.hpp"

namespace join {

std::string target_name(std::string_view source_name) {
    // Without the test, an empty name would wrap size() - 1 to the largest size_t.
    std::size_t keep = source_name.empty() ? 0 : source_name.size() - 1;
    if (valid_utf8(source_name)) keep = utf8_cut_before(source_name, keep);
    std::string name(source_name.substr(0, keep));
    name += '~';
    return name;
}

} // namespace join
