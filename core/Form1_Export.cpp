// Standard MIDI File export: a header, a tempo track and one chunk per score track, built in
// one byte buffer and written to disk once at the end.
#include "core/Form1.h"

#include "core/FileHelpers.h"

#include "core/modGeneral.h"
#include "frame/Form3.h"
#include "platform/Prompts.h"
#include "platform/SettingKeys.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <initializer_list>

using namespace Module1;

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

bool trackHidden(int t) {
  Form3* f = Form3::instance();
  if (t < 0 || t >= static_cast<int>(f->TrackHide.size()) || !f->TrackHide[static_cast<size_t>(t)]) return false;
  return f->TrackHide[static_cast<size_t>(t)]->Value() == 1;  // checked
}

int clampData(int v) { return std::clamp(v, 0, 127); }

// Base-2 digits of a text as a number.
uint32_t fromBinary(const QString& bits) {
  uint32_t v = 0;
  for (QChar ch : bits) v = (v << 1) | (ch == QLatin1Char('1') ? 1u : 0u);
  return v;
}

}  // namespace

QString Form1::ToBinaryString(int64_t Number) {
  if (Number <= 0) return QStringLiteral("0");
  QString s;
  for (; Number > 0; Number >>= 1) s.prepend(Number & 1 ? QLatin1Char('1') : QLatin1Char('0'));
  return s;
}

void Form1::NextMidiByte() {
  ++MidiWritePos;
  if (MidiWritePos > MidiBufferSize) {
    MidiBufferSize = (MidiWritePos - 1) + 1000;  // the bytes written so far, plus 1000
    MidiBuffer.resize(static_cast<size_t>(MidiBufferSize) + 1);
  }
}

void Form1::PutMidiByte(int Value) {
  NextMidiByte();
  MidiBuffer[static_cast<size_t>(MidiWritePos)] = static_cast<uint8_t>(Value & 0xFF);
}

void Form1::WriteVarLength(int32_t Column) {
  // Four 7-bit groups hold any delta the score can give; a backward step is written as 0.
  const int64_t ticks = std::clamp<int64_t>((static_cast<int64_t>(Column) - LastEventColumn) * TicksPerColumn, 0, 0x0FFFFFFF);
  const QString bits = ToBinaryString(ticks);
  const int groups = static_cast<int>((bits.size() + 6) / 7);
  const QString padded = bits.rightJustified(groups * 7, QLatin1Char('0'));
  for (int g = 0; g < groups; ++g) {
    const uint32_t group = fromBinary(padded.mid(g * 7, 7));
    PutMidiByte(static_cast<int>(group | (g + 1 < groups ? 0x80u : 0u)));
  }
}

void Form1::PatchTrackLength() {
  const int32_t length = std::max<int32_t>(0, MidiWritePos - TrackDataStart + 1);
  const QString bits = ToBinaryString(length).rightJustified(32, QLatin1Char('0'));
  for (int i = 0; i < 4; ++i) {
    const int32_t at = TrackDataStart - 4 + i;
    if (at >= 1 && at <= MidiBufferSize) MidiBuffer[static_cast<size_t>(at)] = static_cast<uint8_t>(fromBinary(bits.mid(i * 8, 8)));
  }
}

void Form1::WriteTempo() {
  // A tempo below 4 gives no 3-byte period (or none at all): the slowest period stands for it.
  const int32_t micros = Tempo >= 4 ? 60000000 / Tempo : 0xFFFFFF;
  const QString bits = ToBinaryString(micros).rightJustified(24, QLatin1Char('0'));
  for (int i = 0; i < 3; ++i) {
    const int32_t at = 27 + i;
    if (at <= MidiBufferSize) MidiBuffer[static_cast<size_t>(at)] = static_cast<uint8_t>(fromBinary(bits.mid(i * 8, 8)));
  }
}

void Form1::WriteNoteOn(int Channel, int Note, int Velocity) {
  PutMidiByte(0x90 + (Channel & 0x0F));
  PutMidiByte(clampData(Note));
  PutMidiByte(clampData(Velocity));
}

void Form1::WriteNoteOff(int Channel, int Note) {
  PutMidiByte(0x80 + (Channel & 0x0F));
  PutMidiByte(clampData(Note));
  PutMidiByte(0);
}

QByteArray Form1::MidiBytes() const {
  if (MidiWritePos < 1 || static_cast<size_t>(MidiWritePos) >= MidiBuffer.size()) return {};
  return QByteArray(reinterpret_cast<const char*>(MidiBuffer.data() + 1), MidiWritePos);
}

void Form1::BuildMidiFile() {
  // A text that is no number leaves the size as it was; one beyond the key's range reads as the default.
  if (const std::optional<int32_t> startSize = platform::settingInt(QStringLiteral("NumBytes"))) MidiBufferSize = *startSize;
  MidiBuffer.resize(static_cast<size_t>(MidiBufferSize) + 1);
  const int32_t sizeBefore = MidiBufferSize;

  // Header chunk and tempo track, bytes 1 to 41.
  auto put = [this](std::initializer_list<int> bytes) {
    for (int b : bytes) PutMidiByte(b);
  };
  MidiWritePos = 0;
  put({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 14, 0, 48});
  put({'M', 'T', 'r', 'k', 0, 0, 0, 19, 0, 0xFF, 0x51, 3, 0, 0, 0, 0, 0xFF, 0x58, 4, 4});
  // Denominator of the time signature from the bar length; lengths the system never sets
  // take the nearest rule.
  PutMidiByte(BarColumns < 8 ? 2 : BarColumns < 16 ? 3 : 4);
  put({0x18, 8, 0, 0xFF, 0x2F, 0});
  WriteTempo();

  FindSongEnd();
  const int32_t E = SongEnd + 1;  // one column more than the song, to switch off the last notes
  const size_t columns = static_cast<size_t>(E);

  std::array<bool, TrackCount> hidden{};
  for (int t = 0; t < TrackCount; ++t) hidden[static_cast<size_t>(t)] = trackHidden(t);

  auto velocityOf = [](int t, int c) {
    // The last column has no velocity slot: it sounds at full velocity, the cleared value.
    return VolumeArray.get(t, c + 1, 127);
  };
  auto ownVoice = [&](int t) {
    Voice v;
    v.note.resize(columns);
    v.inst.resize(columns);
    v.vel.resize(columns);
    for (size_t c = 0; c < columns; ++c) {
      const int col = static_cast<int>(c);
      v.note[c] = NoteArray.get(t, col, EmptyCell);
      v.inst[c] = InstrumentArray.get(t, col);
      v.vel[c] = velocityOf(t, col);
    }
    return v;
  };

  // Chord notes, found in the order the chunks are written (the chord intervals are one shared
  // set that a chord type out of the table leaves as it is). chord[k][j]: interval j + 1 of
  // melodic track k, its cells over the exported columns.
  struct ChordLine {
    bool used = false;
    std::vector<int16_t> note, inst, vel;
  };
  std::array<std::array<ChordLine, 3>, 8> chord;
  for (int k = 0; k < 8; ++k) {
    if (hidden[static_cast<size_t>(k)]) continue;
    for (size_t c = 0; c < columns; ++c) {
      const int col = static_cast<int>(c);
      const int16_t type = PolyArray.get(k + 1, col);
      const int16_t root = NoteArray.get(k, col, EmptyCell);
      if (type < 1 || !sounding(root)) continue;
      int16_t chordType = type;
      SelectChord(chordType);
      const int row = root % HoldOffset, hold = root - row;
      if (!IsNoteStart(static_cast<int16_t>(row)) || (hold != 0 && hold != HoldOffset)) continue;
      const int16_t intervals[3] = {ChordInterval1, ChordInterval2, ChordInterval3};
      for (int j = 0; j < 3; ++j) {
        if (j > 0 && intervals[j] <= 0) continue;
        const int moved = row - intervals[j];
        if (moved < 0 || moved > 127) continue;  // no such MIDI note
        ChordLine& line = chord[static_cast<size_t>(k)][static_cast<size_t>(j)];
        if (!line.used) {
          line.used = true;
          line.note.assign(columns, EmptyCell);
          line.inst.assign(columns, 0);
          line.vel.assign(columns, 0);
        }
        line.note[c] = static_cast<int16_t>(moved + hold);
        line.inst[c] = InstrumentArray.get(k, col);
        line.vel[c] = static_cast<int16_t>(modGeneral::RoundHalfEven(velocityOf(k, col) * 0.65));
      }
    }
  }

  // A chord line goes to its carrier track TracksUsed + k + j when that track is free: a track
  // after the root, not the percussion channel's track 9, shown, without notes of its own and
  // wanted by no other chord line. Otherwise it sounds in the root's own chunk and channel.
  std::array<int, 13> claims{};
  auto carrierOf = [&](int k, int j) { return static_cast<int>(TracksUsed) + k + j; };
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 3; ++j) {
      const int c = carrierOf(k, j);
      if (chord[static_cast<size_t>(k)][static_cast<size_t>(j)].used && c >= 0 && c < TrackCount) ++claims[static_cast<size_t>(c)];
    }
  auto hasOwnNotes = [](int t) {
    for (int c = 0; c <= MaxColumn; ++c)
      if (sounding(NoteArray.get(t, c, EmptyCell))) return true;
    return false;
  };
  std::array<std::vector<std::pair<int, int>>, 13> carried;   // chunk -> chord lines it carries
  std::array<std::vector<std::pair<int, int>>, 13> ownChords;  // root chunk -> lines kept there
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 3; ++j) {
      if (!chord[static_cast<size_t>(k)][static_cast<size_t>(j)].used) continue;
      const int c = carrierOf(k, j);
      const bool free = c > k && c < TrackCount && c != 9 && !hidden[static_cast<size_t>(c)] &&
                        claims[static_cast<size_t>(c)] == 1 && !hasOwnNotes(c);
      (free ? carried[static_cast<size_t>(c)] : ownChords[static_cast<size_t>(k)]).push_back({k, j});
    }

  for (int t = 0; t < TrackCount; ++t) {
    const size_t ti = static_cast<size_t>(t);
    LastCell[ti] = -1;
    LastInstrument[ti] = -1;
    LastEventColumn = 0;
    put({'M', 'T', 'r', 'k', 0, 0, 0, 0});
    TrackDataStart = MidiWritePos + 1;

    if (!hidden[ti]) {
      std::vector<Voice> voices;
      voices.push_back(ownVoice(t));
      for (auto [k, j] : carried[ti]) {
        const ChordLine& line = chord[static_cast<size_t>(k)][static_cast<size_t>(j)];
        Voice& v = voices.front();
        for (size_t c = 0; c < columns; ++c) {
          if (line.note[c] == EmptyCell) continue;
          v.note[c] = line.note[c];
          v.inst[c] = line.inst[c];
          v.vel[c] = line.vel[c];
        }
      }
      for (auto [k, j] : ownChords[ti]) {
        const ChordLine& line = chord[static_cast<size_t>(k)][static_cast<size_t>(j)];
        Voice v;
        v.note = line.note;
        v.inst = line.inst;
        v.vel = line.vel;
        voices.push_back(std::move(v));
      }

      bool drums = false;
      int drumKey = 0;
      for (size_t c = 0; c < columns; ++c) {
        const int col = static_cast<int>(c);
        Voice& own = voices.front();
        own.last = LastCell[ti];
        const int16_t n = own.note[c];
        if (startCell(n) && own.inst[c] != LastInstrument[ti]) {
          const int16_t inst = own.inst[c];
          if (inst >= 128) {
            drums = true;
            drumKey = inst - 93;
          } else {
            drums = false;
            if (inst >= 0) {  // a negative instrument (only a file brings one) changes nothing
              WriteVarLength(col);
              PutMidiByte(0xC0 + (t & 0x0F));
              PutMidiByte(inst);
              LastEventColumn = col;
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
        // All releases of the column come before its new notes, so that no release cuts a new
        // note of the same key.
        for (Voice& v : voices) {
          const int16_t cur = v.note[c];
          if (!sounding(v.last) || heldCell(cur)) continue;
          int channel = v.onChannel, note = v.onNote;
          if (!v.onValid) note = keyOf(v.last, channel);
          v.onValid = false;
          if (note < 0) continue;
          WriteVarLength(col);
          WriteNoteOff(channel, note);
          LastEventColumn = col;
        }
        for (Voice& v : voices) {
          const int16_t cur = v.note[c];
          if (startCell(cur)) {
            int channel = 0;
            const int note = keyOf(cur, channel);
            if (note >= 0) {
              WriteVarLength(col);
              WriteNoteOn(channel, note, v.vel[c]);
              LastEventColumn = col;
              v.onValid = true;
              v.onChannel = channel;
              v.onNote = note;
            }
          }
          v.last = cur;
        }
        LastCell[ti] = n;
        if (startCell(n)) LastInstrument[ti] = own.inst[c];
      }
    }

    WriteVarLength(E);
    put({0xFF, 0x2F, 0});
    PatchTrackLength();
  }

  // Later exports start with room for a file this size.
  if (MidiBufferSize > sizeBefore)
    platform::saveSetting(QStringLiteral("NumBytes"), QString::number(MidiBufferSize));
}

bool Form1::MidiFile() {
  BuildMidiFile();
  const QByteArray bytes = MidiBytes();
  return Module1::ReplaceFileSafely(ScorePath, bytes, QStringLiteral("MIDI file"));
}
