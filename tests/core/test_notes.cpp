// MIDI output device and note output, read back from the scripted device's log.
#include <QSettings>

#include "core/Form1.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "tests/core/play_fixture.h"

using namespace Module1;

namespace {
// Only the opens and the greetings: what the fallbacks decide.
QStringList opensAndGreetings(const platform::midi::ScriptedDevices& d) {
  QStringList out;
  for (const QString& l : d.lines())
    if (l.startsWith(QLatin1String("open")) || l == QLatin1String("msg C9")) out << l;
  return out;
}
void storeDevice(const QString& v) { SaveSetting(AppName, Section, QStringLiteral("Devices"), v); }
}  // namespace

using MidiDeviceTest = PlayTest;

TEST_F(MidiDeviceTest, FirstRunGreetsAfterEachFirstAttemptOpen) {
  {
    QSettings s(platform::settingsFilePath(AppName), QSettings::IniFormat);
    s.remove(QStringLiteral("Settings/Devices"));
    s.sync();
  }
  f1->Device_Click(0);  // the load's open: default 0
  EXPECT_EQ(opensAndGreetings(*dev), (QStringList{"open 0", "msg C9"}));
  dev->clear();
  f1->Form_Activate();  // default -1 this time
  EXPECT_EQ(opensAndGreetings(*dev), (QStringList{"open 0", "msg C9", "open -1", "msg C9"}));
  EXPECT_EQ(dev->lines().value(0), QStringLiteral("reset"));
  EXPECT_EQ(dev->lines().value(1), QStringLiteral("close"));
}

TEST_F(MidiDeviceTest, FallbacksOfTheStoredDevice) {
  // Choosing device 2, which fails: the next device is opened and let go, 2 is retried, device 0
  // opened, and the list moves to "MIDI Mapper", whose handler stores -1 and opens it.
  dev = &platform::midi::installScripted({"Synth", "Port 1", "Port 2", "Port 3", "Port 4", "Port 5"}, {2});
  f3->Combo2->SetListIndex(3);
  EXPECT_EQ(opensAndGreetings(*dev),
            (QStringList{"open 2 failed", "open 3", "open 2 failed", "open 0", "open -1", "msg C9"}));
  EXPECT_EQ(GetSetting(AppName, Section, QStringLiteral("Devices")), QStringLiteral("-1"));
  EXPECT_EQ(f3->Combo2->ListIndex(), 0);
  // Device 3 is let go at once; each retry resets and closes the handle first.
  const QStringList lines = dev->lines();
  const int from = static_cast<int>(lines.indexOf(QStringLiteral("open 3")));
  ASSERT_GE(from, 0);
  EXPECT_EQ(lines.mid(from, 7),
            (QStringList{"open 3", "reset", "close", "open 2 failed", "reset failed", "close failed", "open 0"}));

  // Above 8 nothing more is tried.
  dev = &platform::midi::installScripted({"Synth"}, {9});
  storeDevice(QStringLiteral("9"));
  f1->Device_Click(0);
  EXPECT_EQ(opensAndGreetings(*dev), QStringList{"open 9 failed"});

  // The list already shows "MIDI Mapper": device 0's failure goes no further, and the
  // activation keeps the next device open after its own failed open, without a greeting.
  dev = &platform::midi::installScripted({"Synth", "Port 1", "Port 2", "Port 3", "Port 4", "Port 5"}, {4, 0});
  storeDevice(QStringLiteral("4"));
  f1->Form_Activate();
  EXPECT_EQ(opensAndGreetings(*dev), (QStringList{"open 4 failed", "open 5", "open 4 failed", "open 0 failed",
                                                  "open 4 failed", "open 5"}));
}

TEST_F(MidiDeviceTest, StopAllSoundEndsThePlayAndCloseMidiOutCloses) {
  Playing = -1;
  CurrentTrack = 0;
  MelodyInstrument = 24;
  MelodyInstrumentName = QStringLiteral("Acoustic Guitar (nylon)");
  f1->Command32_Click();
  EXPECT_EQ(Playing, 0);
  EXPECT_TRUE(dev->lines().contains(QStringLiteral("reset")));
  // The chosen melodic instrument goes to the current track again, after the reopen.
  const std::vector<uint32_t> m = dev->messages();
  ASSERT_GE(m.size(), 3u);
  EXPECT_EQ(std::vector<uint32_t>(m.end() - 3, m.end()), (std::vector<uint32_t>{176, 8368, 192 + 24 * 256}));
  dev->clear();
  CloseMidiOut();
  EXPECT_EQ(dev->lines(), QStringList{"close"});
}

using NoteOutputTest = PlayTest;

TEST_F(NoteOutputTest, ChangeInstrumentSendsBankAndProgramOrMapsTheDrum) {
  int16_t inst = 24, t = 3;
  f1->ChangeInstrument(inst, t);
  EXPECT_EQ(take(), (std::vector<uint32_t>{179, 8371, 6339}));
  EXPECT_EQ(f1->DrumTrack[3], 0);
  inst = 128;
  f1->ChangeInstrument(inst, t);
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(f1->DrumTrack[3], -1);
  EXPECT_EQ(f1->DrumNote[3], 35);
  // A negative program from a file sends nothing.
  inst = -3;
  f1->ChangeInstrument(inst, t);
  EXPECT_TRUE(take().empty());
}

TEST_F(NoteOutputTest, PlainNoteAndChordVelocities) {
  int16_t row = 67, t = 2;
  f1->PlayColumn = 4;
  f1->StartNote(row, t);
  EXPECT_EQ(take(), std::vector<uint32_t>{on(2, 60, 127)});

  // Chord type 3, major 7th: root at 102, chord notes at 82, the chord list shows entry 2.
  t = 0;
  PolyArray.set(1, 4, 3);
  f1->StartNote(row, t);
  EXPECT_EQ(take(), (std::vector<uint32_t>{on(0, 60, 102), on(0, 64, 82), on(0, 67, 82), on(0, 71, 82)}));
  EXPECT_EQ(f3->Combo3->ListIndex(), 2);
  EXPECT_EQ(ChannelVolume[0], 127);

  // The chord box without a chord mark: one note at 0.8 of the velocity.
  t = 1;
  f3->Ch[1]->SetValue(1);
  PolyArray.set(2, 4, 0);
  VolumeArray.set(1, 5, 100);
  f1->StartNote(row, t);
  EXPECT_EQ(take(), std::vector<uint32_t>{on(1, 60, 80)});
}

TEST_F(NoteOutputTest, ChordNotesOutsideTheNoteRangeAreSkipped) {
  struct Case {
    int16_t row, type;
    std::vector<int> keys;
  };
  const Case cases[] = {{124, 7, {3, 15}}, {7, 2, {120, 123, 127}}, {0, 1, {127}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    PolyArray.set(1, 0, c.type);
    f1->PlayColumn = 0;
    int16_t row = c.row, t = 0;
    f1->StartNote(row, t);
    std::vector<uint32_t> want;
    for (size_t i = 0; i < c.keys.size(); ++i) want.push_back(on(0, c.keys[i], i == 0 ? 102 : 82));
    EXPECT_EQ(take(), want);
    // The release sends exactly what went out.
    f1->NoteTrack = 0;
    f1->StopNote(row);
    std::vector<uint32_t> offs;
    for (int k : c.keys) offs.push_back(off(0, k));
    EXPECT_EQ(take(), offs);
  }
}

TEST_F(NoteOutputTest, DrumsGoToChannelTenWithoutChordNotes) {
  int16_t inst = 130, t = 8, row = 50;
  f1->ChangeInstrument(inst, t);
  f1->PlayColumn = 0;
  f1->StartNote(row, t);
  EXPECT_EQ(take(), std::vector<uint32_t>{on(9, 37, 127)});
  // A melodic track with a percussion key, marked as a chord, sounds only its drum.
  t = 1;
  inst = 174;
  f1->ChangeInstrument(inst, t);
  PolyArray.set(2, 0, 1);
  f1->StartNote(row, t);
  EXPECT_EQ(take(), std::vector<uint32_t>{on(9, 81, 102)});
  // A drum key past the note range (instrument 300) is never sent.
  inst = 300;
  f1->ChangeInstrument(inst, t);
  f1->StartNote(row, t);
  EXPECT_TRUE(take().empty());
}

TEST_F(NoteOutputTest, StrumSpreadsTheChordOnTheTickCounter) {
  PolyArray.set(1, 0, 6);  // two octave combo: root and root - 12
  f3->Chkstrum[0]->SetValue(1);
  f1->PlayColumn = 0;
  int16_t row = 67, t = 0;
  const double t0 = platform::virtualclock::now();
  f1->StartNote(row, t);
  const double t1 = platform::virtualclock::now();
  ASSERT_EQ(dev->log.size(), 2u);
  EXPECT_EQ(dev->log[0].msg, on(0, 60, 102));
  EXPECT_EQ(dev->log[1].msg, on(0, 48, 82));
  EXPECT_NEAR(dev->log[1].seconds - dev->log[0].seconds, 0.045, 0.0011);
  EXPECT_NEAR(t1 - t0, 0.080, 0.0021);
}

// A played chord and an auditioned one send the same keys in the same order and, strummed, with
// the same gaps; only their velocities differ.
TEST_F(NoteOutputTest, PlayedAndAuditionedChordsShareTheirSequence) {
  struct Case {
    int16_t type, row;
    bool strum;
    std::vector<int> keys;
    std::vector<double> gaps;  // seconds between one note-on and the next
  };
  const std::vector<Case> cases = {
      {3, 67, false, {60, 64, 67, 71}, {0, 0, 0}},
      {1, 67, true, {60, 64, 67, 72}, {0.045, 0.035, 0.035}},
      {7, 124, true, {3, 15}, {0.080}},  // the key -9 is skipped, its wait is not
      {6, 67, true, {60, 48}, {0.045}},
  };
  for (const Case& c : cases) {
    f3->Chkstrum[0]->SetValue(c.strum ? 1 : 0);
    PolyArray.set(1, 4, c.type);
    std::vector<std::vector<int>> keys;
    std::vector<std::vector<double>> gaps;
    for (bool audition : {false, true}) {
      dev->clear();
      int16_t row = c.row, t = 0;
      if (audition) {
        f1->NoteTrack = 0;
        f1->ViewStart = 0;
        f1->MouseColumn = 4;
        f1->StartNoteBtnDn(row);
      } else {
        f1->PlayColumn = 4;
        f1->StartNote(row, t);
      }
      keys.emplace_back();
      gaps.emplace_back();
      for (size_t i = 0; i < dev->log.size(); ++i) {
        keys.back().push_back(static_cast<int>((dev->log[i].msg >> 8) & 0x7F));
        if (i > 0) gaps.back().push_back(dev->log[i].seconds - dev->log[i - 1].seconds);
      }
    }
    EXPECT_EQ(keys[0], c.keys) << "type " << c.type;
    EXPECT_EQ(keys[1], c.keys) << "type " << c.type;
    for (const std::vector<double>& g : gaps) {
      ASSERT_EQ(g.size(), c.gaps.size()) << "type " << c.type;
      for (size_t i = 0; i < g.size(); ++i) EXPECT_NEAR(g[i], c.gaps[i], 0.0011) << "type " << c.type << " gap " << i;
    }
  }
}

TEST_F(NoteOutputTest, LastColumnKeepsTheVelocityAndBadVelocitiesStayInRange) {
  int16_t row = 67, t = 0;
  ChannelVolume[0] = 90;
  f1->PlayColumn = 1000;  // no velocity slot
  f1->StartNote(row, t);
  EXPECT_EQ(take(), std::vector<uint32_t>{on(0, 60, 90)});
  f1->PlayColumn = 3;
  VolumeArray.set(0, 4, 300);
  f1->StartNote(row, t);
  VolumeArray.set(0, 4, -20);
  f1->StartNote(row, t);
  EXPECT_EQ(take(), (std::vector<uint32_t>{on(0, 60, 127), on(0, 60, 0)}));
}

TEST_F(NoteOutputTest, StopNoteReleasesWhatWasSentAfterIntervalsAndInstrumentChanged) {
  PolyArray.set(1, 0, 1);  // major: 60 64 67 72
  f1->PlayColumn = 0;
  int16_t row = 67, t = 0;
  f1->StartNote(row, t);
  take();
  // Another track's chord changes the shared intervals, and the track turns to drums.
  int16_t two = 2;
  f1->SelectChord(two);
  int16_t drum = 140;
  f1->ChangeInstrument(drum, t);
  f1->PlayColumn = 1;
  f1->NoteTrack = 0;
  f1->StopNote(row);
  EXPECT_EQ(take(), (std::vector<uint32_t>{off(0, 60), off(0, 64), off(0, 67), off(0, 72)}));
}

TEST_F(NoteOutputTest, SelectChordTable) {
  for (int16_t k = 0; k < 8; ++k) {
    int16_t v = k;
    f1->SelectChord(v);
    EXPECT_EQ(ChordInterval1, Form1::PolyChordTable[k][0]);
    EXPECT_EQ(ChordInterval2, Form1::PolyChordTable[k][1]);
    EXPECT_EQ(ChordInterval3, Form1::PolyChordTable[k][2]);
  }
  int16_t bad = 8;
  f1->SelectChord(bad);
  bad = -1;
  f1->SelectChord(bad);
  EXPECT_EQ(ChordInterval1, -12);
  EXPECT_EQ(ChordInterval2, 12);
}

TEST_F(NoteOutputTest, AuditionScalesAndReleasesAroundThePress) {
  int16_t one = 1;
  f1->SelectChord(one);
  f1->NoteTrack = 0;
  f1->ViewStart = 10;
  f1->MouseColumn = 2;
  PolyArray.set(1, 12, 1);
  ChannelVolume[0] = 127;
  int16_t row = 67;
  f1->StartNoteBtnDn(row);
  EXPECT_EQ(take(), (std::vector<uint32_t>{on(0, 60, 108), on(0, 64, 70), on(0, 67, 70), on(0, 72, 70)}));
  // The release looks one column back; intervals of 0 release the root once more.
  f1->MouseColumn = 3;
  int16_t six = 6;
  f1->SelectChord(six);
  f1->StopNoteBtnUp(row);
  EXPECT_EQ(take(), (std::vector<uint32_t>{off(0, 60), off(0, 48), off(0, 60), off(0, 60)}));
  // No visible note in the pressed column: nothing is sent.
  f1->PressColumn = 5;
  f1->StopColumnNotes();
  EXPECT_TRUE(take().empty());
}
