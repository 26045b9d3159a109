#pragma once
// The Standard MIDI File of a score: format 1, a tempo track and one chunk per score track, 48
// ticks a quarter note and 12 a column. Bytes out of a snapshot of the score and of the setup
// toolbar's state; no window, no settings, no file, so it is tested by tables and fuzzed.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

#include "core/Module1.h"

namespace MidiFileWriter {

struct Snapshot {
  ScoreArray notes, instruments, volumes, polys;  // laid out as Module1 holds them
  int32_t maxColumn = 1000;
  int16_t tempo = 100;
  int16_t barColumns = 8;
  std::array<int16_t, 3> chordIntervals{};  // the shared intervals as they stand
  // Of the main window and the setup toolbar:
  int16_t tracksUsed = 1;  // chord interval j of track k is carried by track tracksUsed + k + j
  std::array<bool, Module1::TrackCount> hidden{};
  int32_t bufferSize = 10000;  // the byte buffer's last index to start with
};

// The score state of Module1: arrays, MaxColumn, Tempo, BarColumns, chord intervals. The
// window adds its own and its toolbar's state.
Snapshot TakeScore();

struct Result {
  QByteArray bytes;
  // The buffer's last index after the export: whenever a byte would not fit, the bytes written
  // so far plus 1000.
  int32_t bufferSize = 0;
  int16_t songEnd = 0;
  // What the export leaves in the shared state: the intervals of the chord type it met last,
  // and each track's last cell and instrument, as its chunk ended.
  std::array<int16_t, 3> chordIntervals{};
  std::array<int16_t, Module1::TrackCount> lastCell{}, lastInstrument{};
};

Result Write(const Snapshot& score);

// A non-negative number's base-2 digits, most significant first ("0" for 0 and below).
QString ToBinaryString(int64_t Number);

}  // namespace MidiFileWriter
