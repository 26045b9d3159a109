// The MIDI file writer alone: a snapshot in, bytes and what the export leaves behind out, with
// no window loaded.
#include <QByteArray>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/MidiFileWriter.h"

using namespace Module1;
using MidiFileWriter::Snapshot;

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

Snapshot emptyScore(int lastColumn = 1000) {
  Snapshot s;
  s.maxColumn = lastColumn;
  s.notes = ScoreArray(TrackCount, lastColumn + 1);
  s.notes.fill(EmptyCell);
  s.instruments = ScoreArray(TrackCount, lastColumn + 1);
  s.volumes = ScoreArray(TrackCount, lastColumn + 1);
  s.volumes.fill(127);
  s.polys = ScoreArray(PolyRows, lastColumn + 1);
  s.chordIntervals = {3, 7, 12};
  return s;
}

// A note on pitch row `row` of track t from column c for n columns.
void note(Snapshot& s, int t, int c, int row, int n, int16_t inst = 24) {
  for (int k = 0; k < n; ++k) {
    s.notes.set(t, c + k, static_cast<int16_t>(k == 0 ? row : row + HoldOffset));
    s.instruments.set(t, c + k, inst);
  }
}
void chordMark(Snapshot& s, int t, int c, int n, int16_t type) {
  for (int k = 0; k < n; ++k) s.polys.set(t + 1, c + k, type);
}

// The event bytes of score track t's chunk (the tempo track is chunk 0).
QByteArray chunkOf(const QByteArray& file, int t) {
  qsizetype at = 14;
  for (int i = 0; at + 8 <= file.size(); ++i) {
    const auto b = [&](qsizetype k) { return static_cast<uint8_t>(file.at(k)); };
    const qsizetype len = (qsizetype(b(at + 4)) << 24) | (b(at + 5) << 16) | (b(at + 6) << 8) | b(at + 7);
    if (i == t + 1) return file.mid(at + 8, len);
    at += 8 + len;
  }
  return {};
}

}  // namespace

// What the window puts in the snapshot beside the score (hide boxes, the first carrier track,
// the last column) decides the chunks.
TEST(MidiFileWriterTest, SnapshotDecidesTheChunks) {
  struct Case {
    const char* name;
    std::function<void(Snapshot&)> score;
    int track;
    const char* events;
  };
  const std::vector<Case> cases = {
      {"shown track", [](Snapshot&) {}, 1, "00C118 0091437F 18814300 24FF2F00"},
      {"hidden track has only its end", [](Snapshot& s) { s.hidden[1] = true; }, 1, "3CFF2F00"},
      {"hidden tracks leave the song end to the others", [](Snapshot& s) { s.hidden[0] = true; }, 0, "24FF2F00"},
      {"chord carried by the track tracksUsed names",
       [](Snapshot& s) {
         chordMark(s, 0, 0, 4, 6);
         s.tracksUsed = 2;
       },
       2, "00C218 00923053 30823000 0CFF2F00"},
      {"chord kept with its root when the carrier has notes", [](Snapshot& s) { chordMark(s, 0, 0, 4, 6); }, 0,
       "00C018 00903C7F 00903053 30803C00 00803000 0CFF2F00"},
      {"a note in the last column sounds at full velocity",
       [](Snapshot& s) {
         s = emptyScore(20);
         note(s, 3, 20, 67, 1);
         s.volumes.fill(5);
       },
       3, "8170C318 00933C7F 0C833C00 0CFF2F00"},
  };
  for (const Case& c : cases) {
    Snapshot s = emptyScore();
    note(s, 0, 0, 67, 4);
    note(s, 1, 0, 60, 2);
    c.score(s);
    const QByteArray file = MidiFileWriter::Write(s).bytes;
    EXPECT_EQ(chunkOf(file, c.track).toHex(' '), hex(c.events).toHex(' ')) << c.name;
  }
}

// The export leaves the song end, the chord intervals of the last chord type in the table that
// it met, and each track's last instrument, as the shared state the player reads.
TEST(MidiFileWriterTest, WhatTheExportLeavesBehind) {
  struct Case {
    const char* name;
    std::function<void(Snapshot&)> score;
    int16_t songEnd;
    std::array<int16_t, 3> intervals;
    int16_t lastInstrument0;
  };
  const std::vector<Case> cases = {
      {"no chords keep the intervals", [](Snapshot&) {}, 8, {30000, -4, 2}, 40},
      {"a chord type sets them", [](Snapshot& s) { chordMark(s, 0, 0, 1, 3); }, 8, {4, 7, 11}, 40},
      {"a type out of the table keeps the last one",
       [](Snapshot& s) {
         chordMark(s, 0, 0, 1, 3);
         chordMark(s, 0, 5, 1, 8);
       },
       8, {4, 7, 11}, 40},
      {"a hidden track's chords set nothing",
       [](Snapshot& s) {
         chordMark(s, 0, 0, 1, 3);
         s.hidden[0] = true;
       },
       0, {30000, -4, 2}, -1},
  };
  for (const Case& c : cases) {
    Snapshot s = emptyScore();
    s.chordIntervals = {30000, -4, 2};
    note(s, 0, 0, 67, 2);
    note(s, 0, 5, 67, 3, 40);
    c.score(s);
    const MidiFileWriter::Result r = MidiFileWriter::Write(s);
    EXPECT_EQ(r.songEnd, c.songEnd) << c.name;
    EXPECT_EQ(r.chordIntervals, c.intervals) << c.name;
    EXPECT_EQ(r.lastInstrument[0], c.lastInstrument0) << c.name;
    EXPECT_EQ(r.lastCell[0], -1) << c.name << ": the column after the song is a rest";
  }
}

TEST(MidiFileWriterTest, BufferGrowsByWhatIsWrittenPlus1000) {
  struct Case {
    int32_t start, after;
  };
  for (const Case& c : {Case{10000, 10000}, Case{197, 197}, Case{196, 1196}, Case{50, 1050}, Case{0, 1000}, Case{-8, 1000}}) {
    const MidiFileWriter::Result r = MidiFileWriter::Write([&] {
      Snapshot s = emptyScore();
      s.bufferSize = c.start;
      return s;
    }());
    EXPECT_EQ(r.bytes.size(), 197) << c.start;
    EXPECT_EQ(r.bufferSize, c.after) << c.start;
  }
}

// The snapshot is the writer's only input: the shared score may change after it was taken.
TEST(MidiFileWriterTest, WritesTheSnapshotNotTheSharedScore) {
  DimScoreArrays();
  NoteArray.fill(EmptyCell);
  VolumeArray.fill(127);
  NoteArray.set(4, 7, 60);
  InstrumentArray.set(4, 7, 33);
  const Snapshot taken = MidiFileWriter::TakeScore();
  const QByteArray before = MidiFileWriter::Write(taken).bytes;
  NoteArray.set(4, 7, EmptyCell);
  Tempo = 33;
  EXPECT_EQ(MidiFileWriter::Write(taken).bytes, before);
  EXPECT_EQ(chunkOf(before, 4), hex("54C421 0094437F 0C844300 0CFF2F00"));
  NoteArray.fill(EmptyCell);
  Tempo = 100;
}
