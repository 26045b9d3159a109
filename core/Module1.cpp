#include "core/Module1.h"

namespace Module1 {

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

void BuildNoteNames() {
  static const char* const letters[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  for (int r = 0; r < 128; ++r) {
    const int n = 127 - r;
    NoteNames[static_cast<size_t>(r)] = QString::number(n / 12) + QLatin1String(letters[n % 12]);
  }
}

}  // namespace Module1
