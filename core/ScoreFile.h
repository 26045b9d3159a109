#pragma once
// The score file (*.sng): comma-separated 16-bit integers, one score row per line, CR LF.
// Full layout: 13 × (note row, instrument row), tempo line, track-instrument line,
// "Polyphonics" + 9 chord rows, "Volume" + 13 velocity rows. The plain layout is the first 28 lines.
#include <QByteArray>
#include <array>
#include <cstdint>

namespace ScoreFile {

// The largest file the readers take. The composer writes at most 48 rows of 1001 values of up to
// seven characters and a few short lines (about 340 kB); the keyboard composer writes a full row
// in ten blocks for every tick it captured, 196 bytes a tick, so 16 MB holds a capture of some
// fourteen minutes at its 10 ms tick. Larger files are refused before they are read.
constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;
inline const char* const MaxFileText = "16 MB";

using TrackInstruments = std::array<int16_t, 13>;

// The full layout of the score in Module1's arrays, Tempo and the given track instruments.
QByteArray Write(const TrackInstruments& trackInstrument);

struct ReadOutcome {
  bool percussionShown = false;  // a percussion track's instrument row held a value of 1 or more
};

// Clears the score and reads the file's text into Module1's arrays, Tempo and trackInstrument.
// full: also the chord and velocity blocks. Unreadable text never fails: what cannot be read
// is left as it stands.
ReadOutcome Read(const QByteArray& text, bool full, TrackInstruments& trackInstrument);

// Empties the note, instrument and chord arrays (chord rows 1 to 8).
void ClearNoteArrays();

}  // namespace ScoreFile
