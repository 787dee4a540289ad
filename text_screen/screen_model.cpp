/*
 * Stores written bytes row by row in one flat array at a zero-based cursor that stays inside the
 * window, so write() needs no bounds test.
 */
#include "text_screen/screen_model.hpp"

#include <algorithm>

namespace join {

// The cell count uses the clamped members, which are declared, and so initialized, before cells_.
ScreenModel::ScreenModel(int columns, int rows)
    : columns_(columns < 1 ? 1 : columns), rows_(rows < 1 ? 1 : rows),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), ' ') {}

void ScreenModel::clear() {
    std::fill(cells_.begin(), cells_.end(), ' ');
    col_ = row_ = 0;
    ++version_;
}

void ScreenModel::line_feed() {
    if (row_ + 1 < rows_) {
        ++row_;
        return;
    }
    const auto width = static_cast<std::ptrdiff_t>(columns_);
    // Overlap is allowed here because the destination starts before the source; with one row
    // nothing is copied.
    std::copy(cells_.begin() + width, cells_.end(), cells_.begin());
    std::fill(cells_.end() - width, cells_.end(), ' ');
}

void ScreenModel::write(std::string_view bytes) {
    for (char ch : bytes) {
        switch (ch) {
        case '\r':
            col_ = 0;
            break;
        case '\n':
            line_feed();
            break;
        case '\b':
            if (col_ > 0) --col_;
            break;
        case '\a':
            ++bells_;
            break;
        default:
            cells_[index(col_, row_)] = static_cast<std::uint8_t>(ch);
            // Wraps at once: at width 80, a byte stored at col_ 79 leaves the cursor at column 0,
            // one line down.
            if (++col_ == columns_) {
                col_ = 0;
                line_feed();
            }
        }
    }
    ++version_;
}

std::string ScreenModel::row_text(int row) const {
    const auto begin = cells_.begin() + static_cast<std::ptrdiff_t>(index(0, row - 1));
    return std::string(begin, begin + columns_);
}

} // namespace join
