#pragma once
// The text screen as the tools see it: a window of cells, each holding one
// CP866 byte, and a cursor. The run works on this model only; a terminal
// mirror shows it, and tests read it directly.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace join {

class ScreenModel {
  public:
    ScreenModel(int columns, int rows);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // 1-based, as the tools address the screen.
    int cursor_column() const { return col_ + 1; }
    int cursor_row() const { return row_ + 1; }

    // Every cell becomes a blank; the cursor goes to column 1, row 1.
    void clear();
    // A position outside the window leaves the cursor where it is.
    void move_to(int column, int row) {
        if (column < 1 || column > columns_ || row < 1 || row > rows_) return;
        col_ = column - 1;
        row_ = row - 1;
        ++version_;
    }
    // Shows bytes at the cursor: wraps past the last column, scrolls up from
    // the last row; CR, LF, BS (never past column 1) and BEL act as controls.
    void write(std::string_view bytes);
    // As write(), for bytes that hold no CR, LF, BS or BEL: where they end
    // before the last column they go straight into the cells, with no test
    // of each byte.
    void write_plain(std::string_view bytes) {
        if (bytes.size() >= static_cast<std::size_t>(columns_ - col_)) {
            write(bytes); // wraps, and may scroll
            return;
        }
        std::uint8_t* cell = &cells_[index(col_, row_)];
        for (char ch : bytes) // a few bytes: a loop costs less than a call
            *cell++ = static_cast<std::uint8_t>(ch);
        col_ += static_cast<int>(bytes.size());
        ++version_;
    }

    std::uint8_t cell(int column, int row) const { return cells_[index(column - 1, row - 1)]; }
    // Row `row` (1-based) as its CP866 bytes.
    std::string row_text(int row) const;

    // How often the bell has sounded; the mirror rings the terminal's.
    unsigned bells() const { return bells_; }
    // Grows with every change, so a mirror knows when it has something to show.
    std::uint64_t version() const { return version_; }

  private:
    void line_feed();
    // Formed in std::size_t: a row times the width may not fit an int.
    std::size_t index(int col, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(col);
    }

    int columns_;
    int rows_;
    int col_ = 0;
    int row_ = 0;
    unsigned bells_ = 0;
    std::uint64_t version_ = 0;
    std::vector<std::uint8_t> cells_;
};

} // namespace join
