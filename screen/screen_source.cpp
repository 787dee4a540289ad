/*
 * Holds one typed line between the end test and the read, so repeated end tests do not ask for
 * another line.
 */
#include "screen/screen_source.hpp"

namespace join {

bool ScreenSource::typed_at_end() {
    if (!held_ && !ended_) {
        if (auto typed = type_line_()) {
            line_ = std::move(*typed);
            held_ = true;
        } else {
            ended_ = true;
        }
    }
    return ended_;
}

Line ScreenSource::typed_line() {
    if (typed_at_end()) return Line();
    held_ = false;
    return Line(line_);
}

} // namespace join
