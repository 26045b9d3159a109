// Standard MIDI File export: exact bytes of small scores, chord carriers, odd cell values, a full
// score, and the file read back by FluidSynth's own MIDI file player.
#include <QDir>
#include <QFile>
#include <fluidsynth.h>
#include <functional>
#include <iterator>

#include "core/Form1.h"
#include "frame/Form3.h"
#include "platform/Settings.h"
#include "tests/testing.h"

using namespace Module1;

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// What FluidSynth's player sends while it plays a file, counted per channel.
struct Heard {
  std::array<int, 16> on{}, off{}, program{};
  int total() const {
    int n = 0;
    for (int v : on) n += v;
    return n;
  }
};

int countEvent(void* data, fluid_midi_event_t* ev) {
  Heard& h = *static_cast<Heard*>(data);
  const int ch = fluid_midi_event_get_channel(ev) & 15;
  switch (fluid_midi_event_get_type(ev)) {
    case 0x90: (fluid_midi_event_get_velocity(ev) > 0 ? h.on : h.off)[static_cast<size_t>(ch)]++; break;
    case 0x80: h.off[static_cast<size_t>(ch)]++; break;
    case 0xC0: h.program[static_cast<size_t>(ch)]++; break;
    default: break;
  }
  return FLUID_OK;
}

// Plays the file through a synthesizer without an audio driver, rendering its samples here so
// the player's clock runs as fast as the machine allows.
Heard playWithFluidSynth(const QString& path) {
  Heard h;
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setstr(settings, "player.timing-source", "sample");
  fluid_settings_setnum(settings, "synth.sample-rate", 22050.0);
  fluid_synth_t* synth = new_fluid_synth(settings);
  fluid_player_t* player = new_fluid_player(synth);
  fluid_player_set_playback_callback(player, countEvent, &h);
  EXPECT_EQ(fluid_player_add(player, QFile::encodeName(path).constData()), FLUID_OK);
  fluid_player_play(player);
  std::vector<float> left(4096), right(4096);
  for (int guard = 0; guard < 1000000 && fluid_player_get_status(player) == FLUID_PLAYER_PLAYING; ++guard)
    fluid_synth_write_float(synth, 4096, left.data(), 0, 1, right.data(), 0, 1);
  fluid_player_join(player);
  delete_fluid_player(player);
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  return h;
}

// A strict reading of the file's structure: header, 14 chunks whose lengths match, events with
// their own status bytes (no running status) and data bytes 0-127, an end of track closing each.
// Returns the event bytes of each chunk; fails the test on any fault.
std::vector<QByteArray> chunksOf(const QByteArray& f) {
  std::vector<QByteArray> chunks;
  EXPECT_GE(f.size(), 14);
  if (f.size() < 14) return chunks;
  EXPECT_EQ(f.left(14), hex("4D546864 00000006 0001 000E 0030"));
  qsizetype at = 14;
  while (at < f.size()) {
    EXPECT_EQ(f.mid(at, 4), QByteArray("MTrk"));
    const auto b = [&](qsizetype i) { return static_cast<uint8_t>(f.at(i)); };
    if (at + 8 > f.size()) {
      ADD_FAILURE() << "truncated chunk header at " << at;
      break;
    }
    const qsizetype len = (qsizetype(b(at + 4)) << 24) | (b(at + 5) << 16) | (b(at + 6) << 8) | b(at + 7);
    EXPECT_LE(at + 8 + len, f.size()) << "chunk " << chunks.size();
    const QByteArray ev = f.mid(at + 8, len);
    chunks.push_back(ev);
    qsizetype i = 0;
    bool ended = false;
    const auto e = [&](qsizetype k) { return static_cast<uint8_t>(ev.at(k)); };
    while (i < ev.size() && !ended) {
      int n = 0;
      while (i < ev.size() && (e(i) & 0x80)) ++i, ++n;
      ++i;
      EXPECT_LE(n, 3) << "delta too long";
      if (i >= ev.size()) break;
      const uint8_t status = e(i++);
      int data = 0;
      if (status == 0xFF) {
        const uint8_t type = e(i);
        const int metaLen = i + 1 < ev.size() ? e(i + 1) : 0;
        i += 2 + metaLen;
        ended = type == 0x2F;
        continue;
      }
      switch (status & 0xF0) {
        case 0x80: case 0x90: data = 2; break;
        case 0xC0: data = 1; break;
        default: ADD_FAILURE() << "status " << int(status) << " in chunk " << chunks.size() - 1; return chunks;
      }
      for (int k = 0; k < data; ++k, ++i) {
        EXPECT_LT(i, ev.size());
        if (i < ev.size()) {
          EXPECT_LT(e(i), 0x80) << "data byte in chunk " << chunks.size() - 1;
        }
      }
    }
    EXPECT_TRUE(ended) << "chunk " << chunks.size() - 1 << " has no end of track";
    EXPECT_EQ(i, ev.size()) << "bytes after the end of track";
    at += 8 + len;
  }
  EXPECT_EQ(chunks.size(), 14u);
  return chunks;
}

}  // namespace

class ExportTest : public StudioTest {
 protected:
  void SetUp() override {
    StudioTest::SetUp();
    f = Form1::instance();
    Form3* toolbar = Form3::instance();
    for (auto* box : toolbar->TrackHide) box->SetValue(0);
    f->ClearNoteArrays();
    VolumeArray.fill(127);
    for (int c = 0; c <= MaxColumn; ++c) PolyArray.set(0, c, 0);
    Tempo = 100;
    BarColumns = 8;
    f->TracksUsed = 1;
    f->ChordTracksUsed = 0;
    f->ScorePath = tempPath("out.mid");
  }
  // A note on pitch row `row` of track t from column c for n columns.
  static void note(int t, int c, int row, int n, int16_t inst = 24) {
    NoteArray.set(t, c, static_cast<int16_t>(row));
    for (int k = 1; k < n; ++k) NoteArray.set(t, c + k, static_cast<int16_t>(row + HoldOffset));
    for (int k = 0; k < n; ++k) InstrumentArray.set(t, c + k, inst);
  }
  static void chordMark(int t, int c, int n, int16_t type) {
    for (int k = 0; k < n; ++k) PolyArray.set(t + 1, c + k, type);
  }
  QByteArray exported() {
    EXPECT_TRUE(f->MidiFile());
    const QByteArray bytes = readFile(f->ScorePath);
    EXPECT_EQ(bytes, f->MidiBytes());
    return bytes;
  }
  Form1* f = nullptr;
};

TEST_F(ExportTest, OneHeldNoteGivesTheExactFile) {
  note(0, 0, 67, 4);
  const QByteArray file = exported();
  QByteArray want = hex("4D546864 00000006 0001 000E 0030"
                        "4D54726B 00000013 00FF5103 0927C0 00FF580404 03 1808 00FF2F00"
                        "4D54726B 0000000F 00C018 00903C7F 30803C00 0CFF2F00");
  for (int t = 1; t < 13; ++t) want += hex("4D54726B 00000004 3CFF2F00");
  EXPECT_EQ(file.size(), 208);
  EXPECT_EQ(file, want);
  EXPECT_EQ(f->SongEnd, 4);
}

TEST_F(ExportTest, EmptyOrHiddenScoreGives13EmptyChunks) {
  QByteArray want = hex("4D546864 00000006 0001 000E 0030"
                        "4D54726B 00000013 00FF5103 0927C0 00FF580404 03 1808 00FF2F00");
  for (int t = 0; t < 13; ++t) want += hex("4D54726B 00000004 0CFF2F00");
  EXPECT_EQ(exported(), want);
  note(2, 5, 60, 3);
  note(8, 1, 60, 1, 130);
  for (auto* box : Form3::instance()->TrackHide) box->SetValue(1);
  EXPECT_EQ(exported(), want);
  EXPECT_EQ(want.size(), 197);
}

TEST_F(ExportTest, TempoAndTimeSignatureBytes) {
  struct Case { int16_t tempo, bar; const char* tempoBytes; char denominator; };
  for (const Case& c : {Case{100, 8, "0927C0", 3}, Case{4, 4, "E4E1C0", 2}, Case{3, 7, "FFFFFF", 2},
                        Case{0, 15, "FFFFFF", 3}, Case{-120, 16, "FFFFFF", 4}, Case{32767, 20, "000727", 4},
                        Case{250, 2, "03A980", 2}, Case{60, 99, "0F4240", 4}}) {
    Tempo = c.tempo;
    BarColumns = c.bar;
    const QByteArray file = exported();
    EXPECT_EQ(file.mid(26, 3), hex(c.tempoBytes)) << "tempo " << c.tempo;
    EXPECT_EQ(file.at(34), c.denominator) << "bar of " << c.bar;
  }
}

TEST_F(ExportTest, EventsOfOneTrack) {
  struct Case {
    const char* name;
    std::function<void()> score;
    int chunk;
    const char* events;
  };
  const std::vector<Case> cases = {
      {"adjacent notes", [] { note(0, 0, 67, 2); note(0, 2, 65, 2); }, 0,
       "00C018 00903C7F 18803C00 00903E7F 18803E00 0CFF2F00"},
      {"delta of 11 columns", [] { note(0, 11, 67, 1); }, 0, "8104C018 00903C7F 0C803C00 0CFF2F00"},
      {"percussion lane", [] { note(8, 0, 40, 1, 130); VolumeArray.set(8, 1, 0x70); }, 8, "00992570 0C892500 0CFF2F00"},
      {"instrument change", [] { note(0, 0, 67, 1); note(0, 2, 67, 1, 40); }, 0,
       "00C018 00903C7F 0C803C00 0CC028 00903C7F 0C803C00 0CFF2F00"},
      {"velocity of the start column", [] { note(3, 0, 67, 2); VolumeArray.set(3, 1, 33); VolumeArray.set(3, 2, 99); }, 3,
       "00C318 00933C21 18833C00 0CFF2F00"},
      {"held cell after silence", [] { NoteArray.set(1, 2, 1067); }, 1, "24813C00 0CFF2F00"},
  };
  for (const Case& c : cases) {
    f->ClearNoteArrays();
    VolumeArray.fill(127);
    c.score();
    const std::vector<QByteArray> chunks = chunksOf(exported());
    ASSERT_EQ(chunks.size(), 14u) << c.name;
    EXPECT_EQ(chunks[static_cast<size_t>(c.chunk) + 1].toHex(' '), hex(c.events).toHex(' ')) << c.name;
  }
}

TEST_F(ExportTest, ChordsGoToFreeCarrierTracks) {
  note(0, 0, 67, 4);
  chordMark(0, 0, 4, 1);  // Major: 4, 7, 12
  f->ChordTracksUsed = 1;
  const ScoreArray notes = NoteArray, polys = PolyArray, vols = VolumeArray, insts = InstrumentArray;
  std::vector<QByteArray> chunks = chunksOf(exported());
  ASSERT_EQ(chunks.size(), 14u);
  EXPECT_EQ(chunks[1], hex("00C018 00903C7F 30803C00 0CFF2F00"));
  EXPECT_EQ(chunks[2], hex("00C118 00914053 30814000 0CFF2F00"));
  EXPECT_EQ(chunks[3], hex("00C218 00924353 30824300 0CFF2F00"));
  EXPECT_EQ(chunks[4], hex("00C318 00934853 30834800 0CFF2F00"));
  for (int t = 5; t < 14; ++t) EXPECT_EQ(chunks[static_cast<size_t>(t)], hex("3CFF2F00"));
  // The score in memory is as it was.
  for (int t = 0; t < 13; ++t)
    for (int c = 0; c <= MaxColumn; ++c) {
      ASSERT_EQ(NoteArray.get(t, c), notes.get(t, c));
      ASSERT_EQ(InstrumentArray.get(t, c), insts.get(t, c));
      ASSERT_EQ(VolumeArray.get(t, c), vols.get(t, c));
    }
  for (int p = 0; p < 9; ++p)
    for (int c = 0; c <= MaxColumn; ++c) ASSERT_EQ(PolyArray.get(p, c), polys.get(p, c));

  chordMark(0, 0, 4, 6);  // 2 Octave combo: one note an octave below, first carrier only
  chunks = chunksOf(exported());
  EXPECT_EQ(chunks[2], hex("00C118 00913053 30813000 0CFF2F00"));
  EXPECT_EQ(chunks[3], hex("3CFF2F00"));
  EXPECT_EQ(chunks[4], hex("3CFF2F00"));
  EXPECT_EQ(playWithFluidSynth(f->ScorePath).on, (std::array<int, 16>{1, 1}));
}

TEST_F(ExportTest, ChordsWhoseCarrierIsNotFreeStayWithTheirRoot) {
  // Track 1 has a note of its own: interval 1 of track 0's chords plays in track 0's chunk.
  note(0, 0, 67, 4);
  chordMark(0, 0, 4, 1);
  note(1, 5, 60, 1);
  std::vector<QByteArray> chunks = chunksOf(exported());
  ASSERT_EQ(chunks.size(), 14u);
  EXPECT_EQ(chunks[1], hex("00C018 00903C7F 00904053 30803C00 00804000 24FF2F00"));
  EXPECT_EQ(chunks[2], hex("3CC118 0091437F 0C814300 0CFF2F00"));  // its own note, intact
  EXPECT_EQ(chunks[3], hex("00C218 00924353 30824300 24FF2F00"));
  Heard h = playWithFluidSynth(f->ScorePath);
  EXPECT_EQ(h.on, (std::array<int, 16>{2, 1, 1, 1}));
  EXPECT_EQ(h.off, h.on);

  // Overlapping carriers (tracks 0 and 1 both chorded, TracksUsed 2): carriers 3 and 4 are wanted
  // twice, so those chord notes stay with their roots; 2 and 5 carry.
  f->ClearNoteArrays();
  note(0, 0, 67, 4);
  note(1, 2, 60, 4);
  chordMark(0, 0, 4, 1);
  chordMark(1, 0, 8, 2);
  f->TracksUsed = 2;
  f->ChordTracksUsed = 2;
  exported();
  h = playWithFluidSynth(f->ScorePath);
  EXPECT_EQ(h.on, (std::array<int, 16>{3, 3, 1, 0, 0, 1}));
  EXPECT_EQ(h.off, h.on);

  // Carriers that are hidden (5), hold notes (7), are the percussion channel's track (9) or lie
  // past track 12; the free ones (6, the percussion lanes 10 and 12) carry.
  f->ClearNoteArrays();
  note(0, 0, 67, 2);
  note(4, 0, 67, 2);
  note(7, 0, 67, 2);
  chordMark(0, 0, 2, 1);  // carriers 5, 6, 7
  chordMark(4, 0, 2, 7);  // -12 and 12: carriers 9 and 10
  chordMark(7, 0, 2, 7);  // carriers 12 and 13
  f->TracksUsed = 5;
  Form3::instance()->TrackHide[5]->SetValue(1);
  exported();
  h = playWithFluidSynth(f->ScorePath);
  EXPECT_EQ(h.on, (std::array<int, 16>{3, 0, 0, 0, 2, 0, 1, 2, 0, 0, 1, 0, 1}));
  EXPECT_EQ(h.off, h.on);
}

TEST_F(ExportTest, FluidSynthReadsWhatTheScoreHolds) {
  note(0, 0, 67, 4);
  note(0, 6, 60, 2, 40);
  note(2, 3, 55, 8, 0);
  note(8, 0, 1, 1, 128);
  note(8, 4, 1, 1, 135);
  note(11, 2, 1, 3, 170);
  note(5, 999, 70, 2);  // runs into the last column, which has no velocity slot
  exported();
  const Heard h = playWithFluidSynth(f->ScorePath);
  EXPECT_EQ(h.on, (std::array<int, 16>{2, 0, 1, 0, 0, 1, 0, 0, 0, 3}));
  EXPECT_EQ(h.off, h.on);
  EXPECT_EQ(h.program, (std::array<int, 16>{2, 0, 1, 0, 0, 1}));
}

TEST_F(ExportTest, FullScoreWithChordsExportsCompletely) {
  // Every track but 9 full to the last column; every melodic column chorded, every carrier busy.
  for (int t = 0; t < 13; ++t) {
    if (t == 9) continue;
    for (int c = 0; c <= MaxColumn; ++c) {
      if (IsMelodicTrack(t)) {
        NoteArray.set(t, c, static_cast<int16_t>(c % 2 ? 60 + t + HoldOffset : 60 + t));
        InstrumentArray.set(t, c, static_cast<int16_t>((c / 2) % 128));
        PolyArray.set(t + 1, c, static_cast<int16_t>(1 + c % 5));
      } else {
        NoteArray.set(t, c, 10);
        InstrumentArray.set(t, c, static_cast<int16_t>(128 + c % 47));
      }
    }
  }
  f->ChordTracksUsed = 8;
  Tempo = 1000;
  const QByteArray file = exported();
  EXPECT_GT(file.size(), 100000);
  const std::vector<QByteArray> chunks = chunksOf(file);
  EXPECT_EQ(chunks.size(), 14u);
  EXPECT_EQ(f->SongEnd, 1001);
  const Heard h = playWithFluidSynth(f->ScorePath);
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(h.on[static_cast<size_t>(ch)], 501 * 4) << "channel " << ch;
  EXPECT_EQ(h.on[9], 4 * 1001);
  EXPECT_EQ(h.off, h.on);
  // Later exports start with a buffer that holds this file.
  EXPECT_EQ(GetSetting(AppName, Section, "NumBytes"), QString::number(f->MidiBufferSize));
  EXPECT_GE(f->MidiBufferSize, file.size());
}

TEST_F(ExportTest, AnyCellValueGivesAWellFormedFile) {
  const int16_t notes[] = {-32768, -2, -1, 0, 5, 127, 128, 999, 1000, 1127, 1128, 32767, 1064, 64};
  const int16_t insts[] = {-32768, -1, 0, 127, 128, 174, 220, 221, 32767};
  const int16_t vols[] = {-32768, -1, 0, 64, 127, 128, 32767};
  const int16_t chords[] = {-3, 0, 1, 5, 6, 7, 8, 32767};
  for (int t = 0; t < 13; ++t)
    for (int c = 0; c <= MaxColumn; ++c) {
      const size_t k = static_cast<size_t>(c * 7 + t * 3);
      NoteArray.set(t, c, notes[k % std::size(notes)]);
      InstrumentArray.set(t, c, insts[(k / 2) % std::size(insts)]);
      VolumeArray.set(t, c, vols[(k / 3) % std::size(vols)]);
    }
  for (int p = 0; p < 9; ++p)
    for (int c = 0; c <= MaxColumn; ++c) PolyArray.set(p, c, chords[static_cast<size_t>(c + p) % std::size(chords)]);
  ChordInterval1 = 30000;  // what a chord type out of the table leaves in place
  f->TracksUsed = -5;
  f->ChordTracksUsed = 32767;
  Tempo = 1000;
  BarColumns = -7;
  const QByteArray file = exported();
  const std::vector<QByteArray> chunks = chunksOf(file);
  EXPECT_EQ(chunks.size(), 14u);
  EXPECT_EQ(f->SongEnd, 1001);
  const Heard h = playWithFluidSynth(f->ScorePath);
  EXPECT_GT(h.total(), 1000);
  // Every note-on is released (held cells without a start add releases of their own).
  for (size_t ch = 0; ch < 16; ++ch) EXPECT_GE(h.off[ch], h.on[ch]) << "channel " << ch;
}

TEST_F(ExportTest, SavingReplacesTheOldFileWholeOrNotAtAll) {
  writeFile(f->ScorePath, QByteArray(5000, 'x'));
  note(0, 0, 67, 4);
  EXPECT_EQ(exported().size(), 208);  // nothing of the longer old file is left

  // A folder that cannot exist (its parent is a file), and a folder given as the file name.
  writeFile(tempPath("plain"), "keep");
  for (const QString& path : {tempPath("plain/song.mid"), dir->path()}) {
    f->ScorePath = path;
    prompts->log.clear();
    EXPECT_FALSE(f->MidiFile());
    ASSERT_EQ(prompts->count(platform::PromptRecord::Message), 1);
    EXPECT_TRUE(prompts->log[0].text.contains(QDir::toNativeSeparators(path))) << prompts->log[0].text.toStdString();
  }
  EXPECT_EQ(readFile(tempPath("plain")), QByteArray("keep"));
  EXPECT_EQ(readFile(tempPath("out.mid")).size(), 208);
}

TEST_F(ExportTest, BufferStartsFromNumBytesAndGrows) {
  struct Case { const char* setting; int32_t before, after; };
  // Growth makes room for what is written so far plus 1000.
  // A size beyond any score's need reads as the default rather than being allocated.
  for (const Case& c : {Case{"10000", 0, 10000}, Case{"abc", 777, 777}, Case{"999999999999", 100, 10000},
                        Case{"20000000", 100, 10000}, Case{"50", 0, 50 + 1000}}) {
    SaveSetting(AppName, Section, "NumBytes", c.setting);
    f->MidiBufferSize = c.before;
    f->BuildMidiFile();
    EXPECT_EQ(f->MidiWritePos, 197) << c.setting;
    EXPECT_EQ(f->MidiBufferSize, c.after) << c.setting;
  }
  EXPECT_EQ(GetSetting(AppName, Section, "NumBytes"), QString("1050"));
}

TEST_F(ExportTest, BinaryDigits) {
  EXPECT_EQ(Form1::ToBinaryString(0), "0");
  EXPECT_EQ(Form1::ToBinaryString(1), "1");
  EXPECT_EQ(Form1::ToBinaryString(132), "10000100");
  EXPECT_EQ(Form1::ToBinaryString(600000), "10010010011111000000");
}
