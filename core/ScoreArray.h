#pragma once
// A two-dimensional array of 16-bit cells indexed (row, column). Every access is checked: a read
// outside the bounds gives the fallback (0 unless told), a write outside them is dropped, so no
// value a score file may hold can make a reader or writer touch memory it does not own.
#include <cstdint>
#include <vector>

class ScoreArray {
 public:
  ScoreArray() = default;
  ScoreArray(int rows, int columns) { Redim(rows, columns); }

  // Rows 0..lastRow, columns 0..lastColumn; contents cleared to 0.
  void Redim(int rows, int columns) {
    rows_ = rows > 0 ? rows : 0;
    cols_ = columns > 0 ? columns : 0;
    cells_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(cols_), 0);
  }
  int rows() const { return rows_; }
  int columns() const { return cols_; }
  bool inRange(int r, int c) const { return r >= 0 && c >= 0 && r < rows_ && c < cols_; }

  int16_t get(int r, int c, int16_t fallback = 0) const {
    return inRange(r, c) ? cells_[static_cast<size_t>(r) * cols_ + c] : fallback;
  }
  void set(int r, int c, int16_t v) {
    if (inRange(r, c)) cells_[static_cast<size_t>(r) * cols_ + c] = v;
  }
  void fill(int16_t v) { cells_.assign(cells_.size(), v); }

 private:
  int rows_ = 0, cols_ = 0;
  std::vector<int16_t> cells_;
};
