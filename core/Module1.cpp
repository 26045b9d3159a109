/*
 * Sizes the shared score arrays, finds where a song ends and fills the table of note names.
 */
#include "core/Module1.h"

#include <algorithm>

namespace Module1 {

// Redim zeroes every cell, and 0 in NoteArray is a note on row 0, not a rest, until
// ClearNoteArrays writes EmptyCell.
void DimScoreArrays() {
  const int cols = MaxColumn + 1;
  NoteArray.Redim(TrackCount, cols);
  InstrumentArray.Redim(TrackCount, cols);
  VolumeArray.Redim(TrackCount, cols);
  PolyArray.Redim(PolyRows, cols);
  ClipNoteArray.Redim(TrackCount, cols);
  ClipInstrumentArray.Redim(TrackCount, cols);
  ClipPolyArray.Redim(PolyRows, cols);
  SharpRows.assign(static_cast<size_t>(cols), 0);
}

int16_t SongEndOf(const ScoreArray& notes, int32_t maxColumn, const std::array<bool, TrackCount>& hidden) {
  int last = -1;
  for (int t = 0; t < TrackCount; ++t) {
    if (hidden[static_cast<size_t>(t)]) continue;
    // Scans backwards and stops at the best column so far, since a track matters only if it
    // reaches further.
    for (int c = maxColumn; c > last; --c)
      if (notes.get(t, c, EmptyCell) >= 0) {
        last = c;
        break;
      }
  }
  return last >= 0 ? static_cast<int16_t>(std::min(last + 1, 32767)) : 0;
}

void BuildNoteNames() {
  static const char* const letters[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  for (int r = 0; r < 128; ++r) {
    // Row 0 is the highest note: 127 / 12 is 10, remainder 7, hence "10G".
    const int n = 127 - r;
    NoteNames[static_cast<size_t>(r)] = QString::number(n / 12) + QLatin1String(letters[n % 12]);
  }
}

}  // namespace Module1
