// The keyboard window on scripted MIDI devices: opening, load and unload, the note engine and
// the layout.
#include <QDir>
#include <QTest>
#include <algorithm>
#include <QStringList>
#include <vector>

#include "core/Module1.h"
#include "platform/Clock.h"
#include "platform/MidiOut.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/Windowing.h"
#include "synth/ModSynth.h"
#include "synth/frmsynth.h"
#include "tests/synth/SynthFixture.h"
#include "tests/testing.h"

// Runs the keyboard window against a scripted MIDI device that logs its traffic, so opens, closes
// and messages can be compared in order. A test stores any settings first, because loading the
// window reads them, then gets the window through load(), frmsynth::instance() or
// ModSynth::OpenSynthesizer() and calls its handlers directly. take() returns the messages logged
// since the last call and empties the log, so a bare take() discards what an earlier step sent.
// Key i sounds note 36 + i plus ModSynth::NoteOffset, and the low byte of a message is its status
// and channel.
TEST_F(SynthTest, FirstLoadOpensDeviceSetsFoldersAndDefaults) {
  store(QStringLiteral("Devices"), QStringLiteral("0"));
  frmsynth* f = frmsynth::instance();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->isVisible());
  const QStringList lines = dev->lines();
  ASSERT_GE(lines.size(), 3);
  // The load closes before it opens, and with nothing open yet that close fails. C9 is a program
  // change to program 0 on channel 9.
  EXPECT_EQ(lines.mid(0, 3), (QStringList{"close failed", "open 0", "msg C9"}));
  // Channel volume 127, then the default melody instrument 24.
  EXPECT_TRUE(lines.contains(QStringLiteral("msg 7F07B0")));
  // 0x18 is 24, above status C0 for channel 0. It has to come last, or a later program change on
  // that channel would replace the default instrument.
  EXPECT_EQ(lines.last(), QStringLiteral("msg 18C0"));
  EXPECT_EQ(Module1::MelodyInstrumentName, QStringLiteral("Nylon Guitar"));
  EXPECT_EQ(f->LblInstrument->Caption(), QStringLiteral("Nylon Guitar"));
  const QString songs = platform::joinPath(platform::programFolder(), QStringLiteral("\\Songs"));
  EXPECT_TRUE(QDir(songs).exists());
  EXPECT_EQ(Module1::SaveFolder, songs);
  EXPECT_EQ(Module1::OpenFolder, songs);
  EXPECT_EQ(f->Text14->Text(), QStringLiteral("8325"));
  EXPECT_GT(f->StopWatchSlot, 0);
  // Default place and size, in whole pixels.
  const QRect s = platform::screenArea(f);
  // Integer division drops the part of a pixel, at 15 twips each: 100 becomes 90 and the 200 below
  // becomes 195.
  EXPECT_EQ(f->Left(), 100 / 15 * 15);
  EXPECT_EQ(f->Top(), 200 / 15 * 15);
  EXPECT_EQ(f->Width(), (s.width() * 15 - 200) / 15 * 15);
  // Falling back on the default size writes nothing to the settings, unlike the narrow stored
  // width tested further down.
  EXPECT_EQ(setting(QStringLiteral("formS Width")), QStringLiteral("<none>"));
  EXPECT_EQ(f->Text4->Text(), QStringLiteral("0"));
  EXPECT_EQ(f->Check10->Value(), 1);
}

TEST_F(SynthTest, FailedOpenTriesNextDeviceAndChosenInstrumentIsKept) {
  // The second list holds the device numbers that refuse to open, here device 0, so the load has
  // to go on to device 1.
  dev = &platform::midi::installScripted({QStringLiteral("Synth"), QStringLiteral("Port 1")}, {0});
  store(QStringLiteral("Devices"), QStringLiteral("0"));
  Module1::MelodyInstrumentName = QStringLiteral("Violin");
  Module1::MelodyInstrument = 40;
  frmsynth* f = frmsynth::instance();
  EXPECT_EQ(dev->lines().mid(0, 4), (QStringList{"close failed", "open 0 failed", "close failed", "open 1"}));
  // The device list's selection applies the chosen instrument; the channel defaults then send
  // program 0 to channel 0 after it, and the load sends no instrument of its own.
  const std::vector<uint32_t> m = dev->messages();
  // Program 40 is 0x28. The next search starts from this position, so it proves that program 0
  // follows the violin and not merely that both were sent.
  const auto violin = std::find(m.begin(), m.end(), 0x28C0u);
  ASSERT_NE(violin, m.end());
  EXPECT_NE(std::find(violin, m.end(), 0xC0u), m.end());
  EXPECT_EQ(std::find(m.begin(), m.end(), 0x18C0u), m.end());
  EXPECT_EQ(f->LblInstrument->Caption(), QStringLiteral("Violin"));
  EXPECT_EQ(setting(QStringLiteral("Inst Name")), QStringLiteral("Violin"));
}

TEST_F(SynthTest, NarrowStoredWidthMovesWindowAndSavesGeometry) {
  store(QStringLiteral("formS width"), QStringLiteral("1500"));
  frmsynth* f = frmsynth::instance();
  const QRect s = platform::screenArea(f);
  // A stored width of 1500 is too narrow, so the window takes another place and size: left 500
  // rounds down to 495, and the width is the screen's less 1000 twips. Both are written back to
  // the settings at once, without waiting for the unload.
  EXPECT_EQ(f->Left(), 500 / 15 * 15);
  EXPECT_EQ(f->Width(), (s.width() * 15 - 1000) / 15 * 15);
  EXPECT_EQ(setting(QStringLiteral("formS Width")), QString::number(f->Width()));
  EXPECT_EQ(setting(QStringLiteral("formS left")), QString::number(f->Left()));
  EXPECT_EQ(setting(QStringLiteral("formS Height")), QString::number(f->Height()));
}

TEST_F(SynthTest, OpeningRefusedWithoutDeviceOrWithBadDeviceSetting) {
  platform::midi::installScripted({});
  ModSynth::OpenSynthesizer();
  // A refused opening leaves nothing loaded, so the second call tries again and prompts again: two
  // calls, two log entries.
  ModSynth::OpenSynthesizer();
  EXPECT_FALSE(frmsynth::isLoaded());
  ASSERT_EQ(prompts->log.size(), 2u);
  EXPECT_EQ(prompts->log[0].title, QStringLiteral("Mellora J4 - Error"));

  dev = &platform::midi::installScripted({QStringLiteral("Synth")});
  // A stored device that is no number opens the default device (the mapper) and the window shows.
  store(QStringLiteral("Devices"), QStringLiteral("abc"));
  ModSynth::OpenSynthesizer();
  ASSERT_TRUE(frmsynth::isLoaded());
  EXPECT_EQ(dev->lines().mid(0, 2), (QStringList{"close failed", "open -1"}));
  EXPECT_TRUE(frmsynth::instance()->isVisible());
  // Showing again after "Composer" does not load again.
  const int32_t watch = frmsynth::instance()->StopWatchSlot;
  // Hiding keeps the window loaded. An unchanged stopwatch slot after the next opening shows that
  // the same load is still in use.
  frmsynth::instance()->Hide();
  ModSynth::OpenSynthesizer();
  EXPECT_EQ(frmsynth::instance()->StopWatchSlot, watch);
}

TEST_F(SynthTest, UnloadResetsClosesAndSavesGeometryAndKeyfile) {
  frmsynth* f = load();
  f->Label3->SetCaption(QStringLiteral("mine.key"));
  // Read before the unload, because the window must not be used after it.
  const int left = f->Left(), width = f->Width();
  frmsynth::unloadForm();
  // The reset goes out while the device is still open; after the close it could no longer silence
  // anything.
  EXPECT_EQ(dev->lines().mid(0, 2), (QStringList{"reset", "close"}));
  EXPECT_EQ(setting(QStringLiteral("formS left")), QString::number(left));
  EXPECT_EQ(setting(QStringLiteral("formS width")), QString::number(width));
  EXPECT_EQ(setting(QStringLiteral("keyfile")), platform::joinPath(platform::programFolder(), QStringLiteral("\\mine.key")));
}

TEST_F(SynthTest, ChordTableNames) {
  EXPECT_EQ(ModSynth::ChordName(0), QStringLiteral(" Note"));
  EXPECT_EQ(ModSynth::ChordName(5), QStringLiteral(" Minor 7th-5"));
  EXPECT_EQ(ModSynth::ChordName(10), QStringLiteral(" Octave"));
  // Chord numbers run from 0 to 10. One past either end gives an empty name instead of reading
  // outside the table.
  EXPECT_EQ(ModSynth::ChordName(11), QString());
  EXPECT_EQ(ModSynth::ChordName(-1), QString());
  frmsynth* f = load();
  // Selecting returns the name and also sets the matching option button, which is why the window
  // is loaded first.
  EXPECT_EQ(ModSynth::SelectChordName(8), QStringLiteral(" Major 9th"));
  EXPECT_TRUE(f->optChord[8]->Value());
}

// Press and release of key 12 (note 48) by note type, chord type, strum and space bar.
TEST_F(SynthTest, PressAndReleaseSequences) {
  struct Case {
    const char* name;
    int noteType;  // 1, 2, 3
    const char* chord;
    bool strum;
    bool space;  // space bar held: Label5 "32", SpaceDown 32
    std::vector<uint32_t> down, up;
  };
  const int r = 48;
  // A strum sounds the root at once, then runs from the top note down to the root again: 48, 60,
  // 55, 52, 48 for a major chord. Releases go upwards, and note type 3 silences the root once more
  // beforehand. Chord type 0 or a text that is no number leaves a single note.
  const std::vector<Case> cases = {
      {"single", 1, "1", false, false, {on(r)}, {off(r)}},
      {"major at once", 3, "1", false, false, {on(r), on(r + 4), on(r + 7), on(r + 12)},
       {off(r), off(r), off(r + 4), off(r + 7), off(r + 12)}},
      {"major strummed", 3, "1", true, false, {on(r), on(r + 12), on(r + 7), on(r + 4), on(r)},
       {off(r), off(r), off(r + 4), off(r + 7), off(r + 12)}},
      {"major 9th at once", 3, "8", false, false, {on(r), on(r), on(r + 4), on(r + 7), on(r + 11), on(r + 14)},
       {off(r), off(r), off(r + 4), off(r + 7), off(r + 11), off(r + 14)}},
      {"major 9th strummed", 3, "8", true, false, {on(r), on(r + 14), on(r + 11), on(r + 7), on(r + 4), on(r)},
       {off(r), off(r), off(r + 4), off(r + 7), off(r + 11), off(r + 14)}},
      {"octave strummed", 3, "10", true, false, {on(r), on(r + 12), on(r)}, {off(r), off(r), off(r + 12)}},
      {"type 0 always chords", 3, "0", false, false, {on(r)}, {off(r)}},
      {"bad chord text", 3, "1x", false, false, {on(r)}, {off(r)}},
      {"type 2 no space", 2, "1", false, false, {on(r)}, {off(r)}},
      {"type 2 space strums", 2, "2", false, true, {on(r), on(r + 12), on(r + 7), on(r + 3), on(r)},
       {off(r), off(r + 3), off(r + 7), off(r + 12)}},
      {"type 2 space type 0", 2, "0", false, true, {on(r)}, {off(r)}},
  };
  frmsynth* f = load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f->Check10->SetValue(c.noteType == 1);
    f->Check2->SetValue(c.noteType == 2);
    f->Check8->SetValue(c.noteType == 3);
    f->Text4->SetText(QString::fromLatin1(c.chord));
    f->Chkstrum->SetValue(c.strum);
    // The space bar's state is kept in two places, the label and SpaceDown, so both are set
    // together as a real key event would leave them.
    f->Label5->SetCaption(c.space ? QStringLiteral("32") : QStringLiteral("0"));
    f->SpaceDown = c.space ? 32 : 0;
    // Every case presses key 12, so the history is emptied to keep the repeat guard from carrying
    // over between cases.
    f->LastPlayedKey.clear();
    f->LastReleasedKey.clear();
    int16_t k = 12;
    f->NoteDown3(k);
    EXPECT_EQ(take(), c.down);
    EXPECT_EQ(f->Text7->Text(), QStringLiteral("79"));
    EXPECT_EQ(f->CmdKey[12]->BackColor(), 0xFF);
    f->NoteUp3(k);
    EXPECT_EQ(take(), c.up);
    EXPECT_EQ(f->CmdKey[12]->BackColor(), 0xFFFFFF);
    // Key 13 is a black key, so its resting colour is 0 and the release of its neighbour must
    // leave it so.
    EXPECT_EQ(f->CmdKey[13]->BackColor(), 0);
  }
}

TEST_F(SynthTest, StrumWaitsOnTickCountAndTransposesAndChannels) {
  frmsynth* f = load();
  f->Check10->SetValue(0);
  f->Check8->SetValue(1);
  f->Text4->SetText(QStringLiteral("8"));
  f->Text1->SetText(QStringLiteral("11"));
  f->Chkstrum->SetValue(1);
  ModSynth::NoteOffset = 10;
  ModSynth::SynthChannel = 3;
  int16_t k = 43;  // the highest note: 79 + 10 + 14
  f->NoteDown3(k);
  std::vector<double> times;
  std::vector<uint32_t> msgs;
  for (const auto& c : dev->log)
    if (c.kind == QLatin1String("msg")) {
      times.push_back(c.seconds);
      msgs.push_back(c.msg);
    }
  const int r = 89;
  // Adding 3 changes only the channel in the status byte: 0x90 becomes 0x93.
  EXPECT_EQ(msgs, (std::vector<uint32_t>{on(r) + 3, on(r + 14) + 3, on(r + 11) + 3, on(r + 7) + 3, on(r + 4) + 3, on(r) + 3}));
  ASSERT_EQ(times.size(), 6u);
  // Factor 11 gives 110 ms, so one unit is 10 ms. The loop starts at 2 because the strum's first
  // note follows the root without a wait.
  for (size_t i = 2; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.110, 0.003);
  EXPECT_EQ(f->CmdKey[43]->BackColor(), 0xFF);
  // A strum factor that is not a number: no waits, same order.
  dev->clear();
  f->Text1->SetText(QStringLiteral("x"));
  int16_t k2 = 0;
  const double t0 = platform::virtualclock::now();
  f->NoteDown3(k2);
  EXPECT_EQ(take().size(), 6u);
  EXPECT_LT(platform::virtualclock::now() - t0, 0.005);
}

TEST_F(SynthTest, RepeatGuardAndHistory) {
  frmsynth* f = load();
  // Keys are numbered 0 to 43, so 44 stands for "no key" and must neither sound nor enter the
  // history.
  int16_t none = 44;
  f->NoteDown3(none);
  EXPECT_TRUE(f->LastPressedKey.isEmpty());
  EXPECT_TRUE(take().empty());
  int16_t k = 5, j = 7;
  f->NoteDown3(k);
  f->NoteDown3(k);  // key repeat: dropped
  EXPECT_EQ(take(), (std::vector<uint32_t>{on(41)}));
  f->NoteUp3(k);
  f->NoteDown3(k);
  EXPECT_EQ(take(), (std::vector<uint32_t>{off(41), on(41)}));
  // Hold j, press k, release k, release j, press k: k is not held, so it sounds.
  f->NoteUp3(k);
  f->NoteDown3(j);
  f->NoteDown3(k);
  f->NoteUp3(k);
  f->NoteUp3(j);
  take();
  f->NoteDown3(k);
  EXPECT_EQ(take(), (std::vector<uint32_t>{on(41)}));
  f->NoteUp3(k);
  take();
  // Whole key texts are compared: key 1 is no repeat of key 12.
  int16_t twelve = 12, one = 1;
  f->NoteDown3(twelve);
  // A substring search would find "1" inside "12" and wrongly drop this press.
  f->NoteDown3(one);
  EXPECT_EQ(take(), (std::vector<uint32_t>{on(48), on(37)}));
  f->NoteUp3(one);
  f->NoteUp3(twelve);
  take();
  // Release of "no key" falls back on the last character-path key.
  f->PressedKeyIndex = 3;
  int16_t up = 44;
  // The argument is passed by reference: the fallback writes 3 back into it, and note 36 + 3 = 39
  // is released.
  f->NoteUp3(up);
  EXPECT_EQ(up, 3);
  EXPECT_EQ(take(), (std::vector<uint32_t>{off(39)}));
}

TEST_F(SynthTest, StrumReleaseRuleSilencesAllAfterThumbMoved) {
  frmsynth* f = load();
  f->Check10->SetValue(0);
  f->Check8->SetValue(1);
  f->Text4->SetText(QStringLiteral("1"));
  f->Chkstrum->SetValue(1);
  f->Text1->SetText(QStringLiteral("0"));
  int16_t k = 0;
  f->NoteDown3(k);
  take();
  f->NoteUp3(k);
  EXPECT_EQ(take().back(), off(48));
  // Drag the strum thumb a little way along its track (past 15 twips).
  QWidget* strum = f->Sliders[frmsynth::SlStrum].track;
  QTest::mousePress(strum, Qt::LeftButton, {}, QPoint(6, 5));
  QTest::mouseRelease(strum, Qt::LeftButton, {}, QPoint(6, 5));
  EXPECT_GT(f->StrumThumbOffset(), 15);
  // Factor 0 again, so this press differs from the first one only in the thumb's position. Past 15
  // twips the release ends in a full reset instead of the last note off.
  f->Text1->SetText(QStringLiteral("0"));
  f->NoteDown3(k);
  take();
  f->NoteUp3(k);
  EXPECT_EQ(take().back(), kReset);
}

TEST_F(SynthTest, MouseKeysAndPanicBar) {
  frmsynth* f = load();
  f->Check8->SetValue(1);
  f->Text4->SetText(QStringLiteral("1"));
  f->CmdKey_MouseDown(2, 2, 0, 0, 0);  // right button: nothing
  EXPECT_TRUE(take().empty());
  f->CmdKey_MouseDown(2, 1, 0, 0, 0);  // a single note, never a chord
  EXPECT_EQ(take(), (std::vector<uint32_t>{on(38)}));
  EXPECT_EQ(f->CmdKey[2]->BackColor(), 0xFF);
  EXPECT_EQ(f->NoteXColor(2), 0xFF);
  // The mouse path leaves this box alone, whereas NoteDown3 fills it.
  EXPECT_TRUE(f->Text7->Text().isEmpty());
  f->CmdKey[16]->SetBackColor(0xFF);
  f->CmdKey[17]->SetBackColor(0xFF);
  // The release does not look at the button: 2 was ignored for the press, yet here it silences the
  // note. It also restores key colours up to index + 14, which is key 16.
  f->CmdKey_MouseUp(2, 2, 0, 0, 0);
  EXPECT_EQ(take(), (std::vector<uint32_t>{off(38)}));
  EXPECT_EQ(f->CmdKey[2]->BackColor(), 0xFFFFFF);
  EXPECT_EQ(f->CmdKey[16]->BackColor(), 0xFFFFFF);
  EXPECT_EQ(f->CmdKey[17]->BackColor(), 0xFF);  // beyond index + 14
  f->Label4_MouseMove(0, 0, 0, 0);
  f->Label4_MouseMove(0, 0, 0, 0);
  EXPECT_EQ(take(), (std::vector<uint32_t>{kReset, kReset}));
  // Pressing the bar restores the key colours but sends nothing; the resets come from moving over
  // it.
  f->Label4_MouseDown(1, 0, 0, 0);
  EXPECT_EQ(f->CmdKey[17]->BackColor(), 0xFFFFFF);
  EXPECT_TRUE(take().empty());
  f->Picture5_MouseMove(0, 0, 0, 0);
  EXPECT_EQ(take(), (std::vector<uint32_t>{kReset}));
}

TEST_F(SynthTest, KeyLayoutByScale) {
  frmsynth* f = load();
  const auto& g = f->KeyGeom;
  EXPECT_FLOAT_EQ(g[43].left + g[43].width, 8325.0f);  // the load layout
  // White keys 345 x f and black keys 210 x f twips wide (f = scale - 0.14); each key starts 15
  // twips before the end of the key before it, a black key 120 twips right of the white key
  // before it: only the widths scale, not that offset, the tops or the heights.
  auto rightEdge = [&] { return g[43].left + g[43].width; };
  // At scale 1, f is 0.86, so white is 345 x 0.86 = 296.7 and black 180.6. From key 0 there are 18
  // steps over a black key of 120 + 180.6 - 15 = 285.6 and 7 between adjoining white keys of
  // 281.7. With the last key's width that makes 7409.4.
  const struct {
    float scale, white, black, right;
  } cases[] = {{1.0f, 296.7f, 180.6f, 7409.4f}, {2.0f, 641.7f, 390.6f, 13949.4f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    f->LayoutKeys(c.scale);
    EXPECT_NEAR(g[0].width, c.white, 0.01);
    EXPECT_NEAR(g[1].width, c.black, 0.01);
    EXPECT_NEAR(rightEdge(), c.right, 0.1);
    for (int i = 1; i < frmsynth::KeyCount; ++i) {
      if (frmsynth::isBlackKey(i)) {
        EXPECT_NEAR(g[i].left, g[i - 1].left + 120, 0.01) << i;
        EXPECT_FLOAT_EQ(g[i].top, -450);
        EXPECT_FLOAT_EQ(g[i].height, 1200);
        EXPECT_NEAR(f->BoxGeom[i].width, c.white - 30, 0.01) << i;  // narrowed by the resize
      } else {
        EXPECT_NEAR(g[i].left, g[i - 1].left + g[i - 1].width - 15, 0.01) << i;
        EXPECT_FLOAT_EQ(g[i].top, -15);
        EXPECT_FLOAT_EQ(g[i].height, 1800);
        EXPECT_NEAR(f->BoxGeom[i].width, c.white - 30, 0.01) << i;
        EXPECT_NEAR(f->BoxGeom[i].left, g[i].left + 15, 0.01) << i;
      }
    }
  }
  const float wide = g[0].width;
  // Scale 0 makes f -0.14 and a white key -48.3 twips wide, which the layout must refuse.
  f->LayoutKeys(0.0f);  // negative widths keep the widths they had
  EXPECT_FLOAT_EQ(g[0].width, wide);
  // Shown: the resize lays out by the window width and narrows black boxes to 210 twips.
  f->CmdKey[1]->SetBackColor(0xFF);
  f->Show();
  // A window width of 8325 corresponds to scale 1, hence the same right edge and key width as in
  // the first case above.
  f->Move(f->Left(), f->Top(), 8325, f->Height());
  f->Form_Resize();
  EXPECT_NEAR(rightEdge(), 7409.4, 0.1);
  EXPECT_NEAR(g[0].width, 296.7, 0.01);
  EXPECT_NEAR(f->BoxGeom[0].width, 266.7, 0.01);
  EXPECT_FLOAT_EQ(f->BoxGeom[1].width, 210);
  EXPECT_EQ(f->OwnColor(1), 0);
}

TEST_F(SynthTest, ToolbarPanelToggleAndHover) {
  frmsynth* f = load();
  f->Show();
  const int h = f->Height();
  f->Cmd2_Click(1);
  // isHidden() reports the panel's own hidden flag, so the result does not depend on whether its
  // parents are on screen.
  EXPECT_TRUE(f->Picture2->isHidden());
  EXPECT_LT(f->Height(), h);
  f->Cmd2_Click(1);
  EXPECT_FALSE(f->Picture2->isHidden());
  EXPECT_EQ(f->Height(), h);
  f->ImgPic_MouseMove(3, 0, 0, 0, 0);
  EXPECT_FALSE(f->Cmd2[3]->isHidden());
  // Only one hover button shows at a time: entering picture 4 hides button 3, and moving over the
  // frame hides the last one.
  f->ImgPic_MouseMove(4, 0, 0, 0, 0);
  EXPECT_TRUE(f->Cmd2[3]->isHidden());
  EXPECT_EQ(f->Cmd2[4]->toolTip(), QStringLiteral("Exit"));
  f->Frame1_MouseMove(0, 0, 0, 0);
  EXPECT_TRUE(f->Cmd2[4]->isHidden());
  dev->clear();
  f->Cmd2_Click(2);
  EXPECT_EQ(dev->lines(), (QStringList{"reset"}));
}
