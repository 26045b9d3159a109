#include "core/MidiFileWriter.h"

#include "core/modGeneral.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

using namespace Module1;

namespace MidiFileWriter {
namespace {

constexpr int TicksPerColumn = 12;

// One line of notes in a chunk: cells, instruments and velocities by column, and the note-on
// that sounds now. A chunk has the track's own line and, when a chord cannot go to a carrier
// track of its own, the chord's lines too.
struct Voice {
  std::vector<int16_t> note, inst, vel;
  int16_t last = EmptyCell;
  bool onValid = false;
  int onChannel = 0, onNote = 0;
};

bool sounding(int16_t cell) { return cell >= 0; }
bool startCell(int16_t cell) { return cell >= 0 && cell < HoldOffset; }
bool heldCell(int16_t cell) { return cell >= HoldOffset; }

int clampData(int v) { return std::clamp(v, 0, 127); }

// The byte buffer: index 1 holds the file's first byte, index 0 nothing; it grows as it fills.
class Buffer {
 public:
  explicit Buffer(int32_t size) : size_(std::max<int32_t>(size, 0)), bytes_(static_cast<size_t>(size_) + 1) {}

  int32_t size() const { return size_; }
  int32_t pos() const { return pos_; }
  int32_t trackDataStart = 0;   // first event byte of the chunk being written
  int32_t lastEventColumn = 0;  // column of the chunk's last event

  void NextMidiByte() {
    ++pos_;
    if (pos_ > size_) {
      size_ = (pos_ - 1) + 1000;  // the bytes written so far, plus 1000
      bytes_.resize(static_cast<size_t>(size_) + 1);
    }
  }
  void PutMidiByte(int Value) {
    NextMidiByte();
    bytes_[static_cast<size_t>(pos_)] = static_cast<uint8_t>(Value & 0xFF);
  }
  void put(std::initializer_list<int> bytes) {
    for (int b : bytes) PutMidiByte(b);
  }

  void WriteVarLength(int32_t Column) {
    // Four 7-bit groups hold any delta the score can give; a backward step is written as 0.
    const int64_t ticks = std::clamp<int64_t>((static_cast<int64_t>(Column) - lastEventColumn) * TicksPerColumn, 0, 0x0FFFFFFF);
    int groups = 1;
    while (groups < 4 && (ticks >> (7 * groups)) != 0) ++groups;
    for (int g = groups - 1; g >= 0; --g)
      PutMidiByte(static_cast<int>(((ticks >> (7 * g)) & 0x7F) | (g > 0 ? 0x80 : 0)));
  }

  void PatchTrackLength() {
    const int32_t length = std::max<int32_t>(0, pos_ - trackDataStart + 1);
    for (int i = 0; i < 4; ++i) {
      const int32_t at = trackDataStart - 4 + i;
      if (at >= 1 && at <= size_) bytes_[static_cast<size_t>(at)] = static_cast<uint8_t>((length >> (24 - 8 * i)) & 0xFF);
    }
  }

  void WriteTempo(int16_t tempo) {
    // A tempo below 4 gives no 3-byte period (or none at all): the slowest period stands for it.
    const int32_t micros = tempo >= 4 ? 60000000 / tempo : 0xFFFFFF;
    for (int i = 0; i < 3; ++i) {
      const int32_t at = 27 + i;
      if (at <= size_) bytes_[static_cast<size_t>(at)] = static_cast<uint8_t>((micros >> (16 - 8 * i)) & 0xFF);
    }
  }

  void WriteNoteOn(int Channel, int Note, int Velocity) {
    PutMidiByte(0x90 + (Channel & 0x0F));
    PutMidiByte(clampData(Note));
    PutMidiByte(clampData(Velocity));
  }

  void WriteNoteOff(int Channel, int Note) {
    PutMidiByte(0x80 + (Channel & 0x0F));
    PutMidiByte(clampData(Note));
    PutMidiByte(0);
  }

  QByteArray file() const { return QByteArray(reinterpret_cast<const char*>(bytes_.data() + 1), pos_); }

 private:
  int32_t size_;
  int32_t pos_ = 0;  // index of the last byte written
  std::vector<uint8_t> bytes_;
};

// Chord notes of one interval of one melodic track, over the exported columns.
struct ChordLine {
  bool used = false;
  std::vector<int16_t> note, inst, vel;
};

// chord[k][j]: interval j + 1 of melodic track k.
using ChordLines = std::array<std::array<ChordLine, 3>, 8>;

// Where each chord line sounds: (k, j) pairs by chunk.
struct ChordPlaces {
  std::array<std::vector<std::pair<int, int>>, TrackCount> carried;    // chunk -> chord lines it carries
  std::array<std::vector<std::pair<int, int>>, TrackCount> ownChords;  // root chunk -> lines kept there
};

// The last column has no velocity slot: it sounds at full velocity, the cleared value.
int16_t velocityOf(const Snapshot& score, int t, int c) { return score.volumes.get(t, c + 1, 127); }

// Header chunk and tempo track, bytes 1 to 41.
void WriteHeaderAndTempoTrack(Buffer& buf, const Snapshot& score) {
  buf.put({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 14, 0, 48});
  buf.put({'M', 'T', 'r', 'k', 0, 0, 0, 19, 0, 0xFF, 0x51, 3, 0, 0, 0, 0, 0xFF, 0x58, 4, 4});
  // Denominator of the time signature from the bar length; lengths the system never sets
  // take the nearest rule.
  buf.PutMidiByte(score.barColumns < 8 ? 2 : score.barColumns < 16 ? 3 : 4);
  buf.put({0x18, 8, 0, 0xFF, 0x2F, 0});
  buf.WriteTempo(score.tempo);
}

// Chord notes, found in the order the chunks are written (the chord intervals are one shared
// set that a chord type out of the table leaves as it is); `intervals` ends as the last chord
// type met left it.
ChordLines FindChordLines(const Snapshot& score, size_t columns, std::array<int16_t, 3>& intervals) {
  ChordLines chord;
  for (int k = 0; k < 8; ++k) {
    if (score.hidden[static_cast<size_t>(k)]) continue;
    for (size_t c = 0; c < columns; ++c) {
      const int col = static_cast<int>(c);
      const int16_t type = score.polys.get(k + 1, col);
      const int16_t root = score.notes.get(k, col, EmptyCell);
      if (type < 1 || !sounding(root)) continue;
      SelectChordIntervals(type, intervals[0], intervals[1], intervals[2]);
      const int row = root % HoldOffset, hold = root - row;
      if (!IsNoteStart(static_cast<int16_t>(row)) || (hold != 0 && hold != HoldOffset)) continue;
      for (int j = 0; j < 3; ++j) {
        if (j > 0 && intervals[static_cast<size_t>(j)] <= 0) continue;
        const int moved = row - intervals[static_cast<size_t>(j)];
        if (moved < 0 || moved > 127) continue;  // no such MIDI note
        ChordLine& line = chord[static_cast<size_t>(k)][static_cast<size_t>(j)];
        if (!line.used) {
          line.used = true;
          line.note.assign(columns, EmptyCell);
          line.inst.assign(columns, 0);
          line.vel.assign(columns, 0);
        }
        line.note[c] = static_cast<int16_t>(moved + hold);
        line.inst[c] = score.instruments.get(k, col);
        line.vel[c] = static_cast<int16_t>(modGeneral::RoundHalfEven(velocityOf(score, k, col) * 0.65));
      }
    }
  }
  return chord;
}

// A chord line goes to its carrier track tracksUsed + k + j when that track is free: a track
// after the root, not the percussion channel's track 9, shown, without notes of its own and
// wanted by no other chord line. Otherwise it sounds in the root's own chunk and channel.
ChordPlaces PlaceChordLines(const Snapshot& score, const ChordLines& chord) {
  std::array<int, TrackCount> claims{};
  auto carrierOf = [&](int k, int j) { return static_cast<int>(score.tracksUsed) + k + j; };
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 3; ++j) {
      const int c = carrierOf(k, j);
      if (chord[static_cast<size_t>(k)][static_cast<size_t>(j)].used && c >= 0 && c < TrackCount) ++claims[static_cast<size_t>(c)];
    }
  auto hasOwnNotes = [&](int t) {
    for (int c = 0; c <= score.maxColumn; ++c)
      if (sounding(score.notes.get(t, c, EmptyCell))) return true;
    return false;
  };
  ChordPlaces places;
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 3; ++j) {
      if (!chord[static_cast<size_t>(k)][static_cast<size_t>(j)].used) continue;
      const int c = carrierOf(k, j);
      const bool free = c > k && c < TrackCount && c != 9 && !score.hidden[static_cast<size_t>(c)] &&
                        claims[static_cast<size_t>(c)] == 1 && !hasOwnNotes(c);
      (free ? places.carried[static_cast<size_t>(c)] : places.ownChords[static_cast<size_t>(k)]).push_back({k, j});
    }
  return places;
}

// The lines a chunk plays: the track's own, with the chord lines it carries laid over it, then
// one line per chord line kept in the root's chunk.
std::vector<Voice> VoicesOf(const Snapshot& score, int t, size_t columns, const ChordLines& chord,
                            const ChordPlaces& places) {
  const size_t ti = static_cast<size_t>(t);
  std::vector<Voice> voices(1);
  Voice& own = voices.front();
  own.note.resize(columns);
  own.inst.resize(columns);
  own.vel.resize(columns);
  for (size_t c = 0; c < columns; ++c) {
    const int col = static_cast<int>(c);
    own.note[c] = score.notes.get(t, col, EmptyCell);
    own.inst[c] = score.instruments.get(t, col);
    own.vel[c] = velocityOf(score, t, col);
  }
  for (auto [k, j] : places.carried[ti]) {
    const ChordLine& line = chord[static_cast<size_t>(k)][static_cast<size_t>(j)];
    for (size_t c = 0; c < columns; ++c) {
      if (line.note[c] == EmptyCell) continue;
      own.note[c] = line.note[c];
      own.inst[c] = line.inst[c];
      own.vel[c] = line.vel[c];
    }
  }
  for (auto [k, j] : places.ownChords[ti]) {
    const ChordLine& line = chord[static_cast<size_t>(k)][static_cast<size_t>(j)];
    Voice v;
    v.note = line.note;
    v.inst = line.inst;
    v.vel = line.vel;
    voices.push_back(std::move(v));
  }
  return voices;
}

// The events of track t's chunk, column by column: program changes, then all releases of the
// column before its new notes, so that no release cuts a new note of the same key. lastCell and
// lastInstrument follow the track's own line.
void WriteTrackEvents(Buffer& buf, int t, std::vector<Voice>& voices, int16_t& lastCell, int16_t& lastInstrument) {
  const size_t columns = voices.front().note.size();
  bool drums = false;
  int drumKey = 0;
  for (size_t c = 0; c < columns; ++c) {
    const int col = static_cast<int>(c);
    Voice& own = voices.front();
    own.last = lastCell;
    const int16_t n = own.note[c];
    if (startCell(n) && own.inst[c] != lastInstrument) {
      const int16_t inst = own.inst[c];
      if (inst >= 128) {
        drums = true;
        drumKey = inst - 93;
      } else {
        drums = false;
        if (inst >= 0) {  // a negative instrument (only a file brings one) changes nothing
          buf.WriteVarLength(col);
          buf.PutMidiByte(0xC0 + (t & 0x0F));
          buf.PutMidiByte(inst);
          buf.lastEventColumn = col;
        }
      }
    }
    // Which key a cell sounds on; -1 when it names no MIDI note.
    auto keyOf = [&](int16_t cell, int& channel) {
      if (drums) {
        channel = 9;
        return drumKey >= 0 && drumKey <= 127 ? drumKey : -1;
      }
      channel = t;
      const int note = 127 - (cell >= HoldOffset ? cell - HoldOffset : cell);
      return note >= 0 && note <= 127 ? note : -1;
    };
    for (Voice& v : voices) {
      const int16_t cur = v.note[c];
      if (!sounding(v.last) || heldCell(cur)) continue;
      int channel = v.onChannel, note = v.onNote;
      if (!v.onValid) note = keyOf(v.last, channel);
      v.onValid = false;
      if (note < 0) continue;
      buf.WriteVarLength(col);
      buf.WriteNoteOff(channel, note);
      buf.lastEventColumn = col;
    }
    for (Voice& v : voices) {
      const int16_t cur = v.note[c];
      if (startCell(cur)) {
        int channel = 0;
        const int note = keyOf(cur, channel);
        if (note >= 0) {
          buf.WriteVarLength(col);
          buf.WriteNoteOn(channel, note, v.vel[c]);
          buf.lastEventColumn = col;
          v.onValid = true;
          v.onChannel = channel;
          v.onNote = note;
        }
      }
      v.last = cur;
    }
    lastCell = n;
    if (startCell(n)) lastInstrument = own.inst[c];
  }
}

// Track t's chunk: a hidden track's holds only its end, E columns in.
void WriteTrackChunk(Buffer& buf, const Snapshot& score, int t, int32_t E, const ChordLines& chord,
                     const ChordPlaces& places, int16_t& lastCell, int16_t& lastInstrument) {
  lastCell = -1;
  lastInstrument = -1;
  buf.lastEventColumn = 0;
  buf.put({'M', 'T', 'r', 'k', 0, 0, 0, 0});
  buf.trackDataStart = buf.pos() + 1;
  if (!score.hidden[static_cast<size_t>(t)]) {
    std::vector<Voice> voices = VoicesOf(score, t, static_cast<size_t>(E), chord, places);
    WriteTrackEvents(buf, t, voices, lastCell, lastInstrument);
  }
  buf.WriteVarLength(E);
  buf.put({0xFF, 0x2F, 0});
  buf.PatchTrackLength();
}

}  // namespace

QString ToBinaryString(int64_t Number) {
  if (Number <= 0) return QStringLiteral("0");
  QString s;
  for (; Number > 0; Number >>= 1) s.prepend(Number & 1 ? QLatin1Char('1') : QLatin1Char('0'));
  return s;
}

Snapshot TakeScore() {
  Snapshot s;
  s.notes = NoteArray;
  s.instruments = InstrumentArray;
  s.volumes = VolumeArray;
  s.polys = PolyArray;
  s.maxColumn = MaxColumn;
  s.tempo = Tempo;
  s.barColumns = BarColumns;
  s.chordIntervals = {ChordInterval1, ChordInterval2, ChordInterval3};
  return s;
}

Result Write(const Snapshot& score) {
  Result out;
  Buffer buf(score.bufferSize);
  WriteHeaderAndTempoTrack(buf, score);

  out.songEnd = SongEndOf(score.notes, score.maxColumn, score.hidden);
  const int32_t E = out.songEnd + 1;  // one column more than the song, to switch off the last notes

  std::array<int16_t, 3> intervals = score.chordIntervals;
  const ChordLines chord = FindChordLines(score, static_cast<size_t>(E), intervals);
  const ChordPlaces places = PlaceChordLines(score, chord);
  for (int t = 0; t < TrackCount; ++t)
    WriteTrackChunk(buf, score, t, E, chord, places, out.lastCell[static_cast<size_t>(t)],
                    out.lastInstrument[static_cast<size_t>(t)]);

  out.bytes = buf.file();
  out.bufferSize = buf.size();
  out.chordIntervals = intervals;
  return out;
}

}  // namespace MidiFileWriter
