// The keyboard composer: a performance captured on the virtual clock, its play list, its playback
// on the scripted MIDI device, and the score file it saves, read back by the composer.
#include <QFileInfo>
#include <QTest>
#include <functional>
#include <vector>

#include "core/Form1.h"
#include "core/Module1.h"
#include "core/ScoreFile.h"
#include "platform/Clock.h"
#include "platform/MidiOut.h"
#include "platform/Windowing.h"
#include "synth/KeyComposer.h"
#include "synth/ModSynth.h"
#include "synth/frmsynth.h"
#include "tests/testing.h"

namespace {
using platform::virtualclock::at;
using platform::virtualclock::now;

QStringList repeat(const char* cell, int n) {
  QStringList l;
  for (int i = 0; i < n; ++i) l << QString::fromLatin1(cell);
  return l;
}
QStringList words(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }
QStringList entries(const platform::ListBox* l) {
  QStringList out;
  for (int i = 0; i < l->ListCount(); ++i) out << l->List(i);
  return out;
}
void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }
}  // namespace

TEST(KeyComposerText, ValuesNearestFloorAndText) {
  using namespace KeyComposer;
  const struct {
    const char* t;
    double value;
  } values[] = {{"", 0}, {"Text7", 0}, {"-1", -1}, {"79", 79}, {"2.5", 2.5}, {"1079x", 1079}};
  for (const auto& c : values) EXPECT_EQ(value(QString::fromLatin1(c.t)), c.value) << c.t;
  const double halves[][2] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {1.75, 2}, {9.1, 9}};
  for (const auto& h : halves) EXPECT_EQ(nearest(h[0]), h[1]) << h[0];
  EXPECT_EQ(floorOf(0.99), 0);
  EXPECT_EQ(floorOf(-0.5), -1);
  EXPECT_EQ(text(1048), QStringLiteral("1048"));
  EXPECT_EQ(text(-1), QStringLiteral("-1"));
  EXPECT_EQ(text(-0.0), QStringLiteral("0"));
  EXPECT_EQ(text(2.5), QStringLiteral("2.5"));

  QStringList l{"a", "b", "c"};
  EXPECT_EQ(entry(l, 3), QString());
  EXPECT_EQ(entry(l, -1), QString());
  setEntry(l, 3, "x");
  setEntry(l, -1, "x");
  removeEntry(l, 5);
  removeEntry(l, -1);
  EXPECT_EQ(l, (QStringList{"a", "b", "c"}));
  removeEntry(l, 0);
  EXPECT_EQ(l, (QStringList{"b", "c"}));

  EXPECT_EQ(nextRunCounter(0, "A", "A"), 1);
  EXPECT_EQ(nextRunCounter(32767, "A", "A"), 32767);
  EXPECT_EQ(nextRunCounter(12, "-1", "A"), 0);
}

// A run of 10 equal entries ended by a row change, by pause factor.
TEST(KeyComposerPlayList, PauseFactorTurnsTheTailOfLongRunsIntoRest) {
  const QStringList counters = repeat("0", 13);
  QStringList samples = repeat("60", 12);
  samples << "62";
  const struct {
    double factor;
    int rests;  // at the end of the 10 entries
  } cases[] = {{13, 0}, {10, 1}, {5, 6}, {1, 10}};
  for (const auto& c : cases) {
    const QStringList p = KeyComposer::buildPlayList(counters, samples, c.factor);
    EXPECT_EQ(p, repeat("60", 10 - c.rests) + repeat("-1", c.rests)) << c.factor;
  }
  // A run of 5 at factor 1: d = 0, so the rest reaches one entry before the run (here the rest of
  // a new press of the first key).
  QStringList five = repeat("60", 8);
  five << "62";
  EXPECT_EQ(KeyComposer::buildPlayList(QStringList{"1", "1"} + repeat("0", 7), five, 1), repeat("-1", 6));
  EXPECT_TRUE(KeyComposer::buildPlayList({"1"}, {"79"}, 13).isEmpty());
}

TEST(KeyComposerConversion, RestsAtTheStartAndCellsThatHoldNoKey) {
  // Two entries stand for the first two ticks: a leading rest gives two rests; a play list of
  // samples taken before any key was played, or an empty one, gives no note.
  EXPECT_EQ(KeyComposer::convertPlayList(words("-1 60 70 70 70 -1"), 2.5), words("-1 -1 70 1070 1070"));
  EXPECT_EQ(KeyComposer::convertPlayList(words("0 0 0 0 70 70"), 2.5), words("-1 -1 -1 -1 70 1070"));
  EXPECT_EQ(KeyComposer::convertPlayList({}, 2.5), words("-1 -1"));
  QStringList cells = words("79 1079 -1");
  KeyComposer::reduceRestsAndTranspose(cells, 2.5, 3);
  EXPECT_EQ(cells, words("76 1076"));
}

// The window with the lower panel's "Compose" tab, a scripted device and the virtual clock.
class ComposerTest : public StudioTest {
 protected:
  void SetUp() override {
    StudioTest::SetUp();
    dev = &platform::midi::installScripted({QStringLiteral("Synth")});
    Module1::MelodyInstrumentName.clear();
    ModSynth::NoteOffset = 0;
    ModSynth::SynthChannel = 0;
    f = frmsynth::instance();
    f->Show();
    f->SSTab1->setCurrentWidget(f->composePage());
    platform::DoEvents();  // the activation at showing reopens the device; let it pass first
    dev->clear();
  }

  // What a letter key's press and release do to the window: the key state the capture samples and
  // the note engine, which writes the played row into Text7.
  void keyDown(const char* ch, int16_t index) {
    f->KeyIsDown = -1;
    f->CurrentKeyChar = QString::fromLatin1(ch);
    f->NoteDown3(index);
  }
  void keyUp(int16_t index) {
    f->KeyIsDown = 0;
    f->CurrentKeyChar = QStringLiteral("-1");
    f->NoteUp3(index);
  }

  // The known performance, 10 ms ticks: "A" (key 12, row 79) for 3 ticks, released, "S" (key 14,
  // row 77) for 4 ticks and a rest of 2, then "A" again for 20 ticks, and the stop 2 ticks later.
  void capture() {
    const double t0 = now();
    at(t0 + 0.005, [this] { keyDown("A", 12); });
    at(t0 + 0.035, [this] { keyUp(12); });
    at(t0 + 0.045, [this] { keyDown("S", 14); });
    at(t0 + 0.085, [this] { keyUp(14); });
    at(t0 + 0.105, [this] { keyDown("A", 12); });
    at(t0 + 0.305, [this] { keyUp(12); });
    at(t0 + 0.325, [this] { click(f->CmdRec); });
    click(f->CmdRec);
    ASSERT_EQ(f->Label8->Caption(), QStringLiteral("OFF"));
    ASSERT_EQ(f->List3->ListCount(), 32);
    dev->clear();
  }

  // Messages and resets with their times in ms from t0.
  struct Sent {
    uint32_t msg;  // 0 for a reset
    double ms;
  };
  std::vector<Sent> sent(double t0) const {
    std::vector<Sent> out;
    for (const auto& c : dev->log) {
      if (c.kind == QLatin1String("reset")) out.push_back({0, (c.seconds - t0) * 1000});
      if (c.kind == QLatin1String("msg")) out.push_back({c.msg, (c.seconds - t0) * 1000});
    }
    return out;
  }

  platform::midi::ScriptedDevices* dev = nullptr;
  frmsynth* f = nullptr;
};

TEST_F(ComposerTest, TheComposeTabsControls) {
  const struct {
    QWidget* w;
    const char* caption;
    const char* tip;
  } shown[] = {{f->CmdRec, "", "Start / Stop Composing"},  {f->Check7, "PLay", "Play"},
               {f->Check6, "Pause", "Pause / Play"},       {f->Check4, "Stop", "Stop Playing"},
               {f->Check5, "Loop", "Loop Play"},           {f->CmdRecord[0], "Save", "Save as SNG file"},
               {f->Text8, "200", "File Tempo"}};
  for (const auto& c : shown) {
    SCOPED_TRACE(c.caption);
    EXPECT_TRUE(c.w->isVisible());
    EXPECT_EQ(c.w->toolTip(), QString::fromLatin1(c.tip));
    if (auto* b = qobject_cast<QAbstractButton*>(c.w)) {
      EXPECT_EQ(b->text(), QString::fromLatin1(c.caption));
    }
  }
  EXPECT_EQ(f->Label8->Caption(), QStringLiteral("OFF"));
  EXPECT_TRUE(f->Text8->isReadOnly());
  for (QWidget* w : std::initializer_list<QWidget*>{f->Text2, f->Text11, f->Text12, f->List1, f->List3, f->List4,
                                                    f->List5, f->Comp1, f->Comp2, f->Command4, f->Command10,
                                                    f->Command11})
    EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
  EXPECT_EQ(f->Text2->toolTip(), QStringLiteral("Playing Speed"));
  EXPECT_EQ(f->Text11->toolTip(), QStringLiteral("Length of Pauses"));
  EXPECT_EQ(f->Text12->Text(), QStringLiteral("2.5"));
  // The pause factor never drops below 1; a strum step of "0" becomes "1" at a tick change.
  f->Text11->SetText(QStringLiteral("0.5"));
  EXPECT_EQ(f->Text11->Text(), QStringLiteral("1"));
  f->Text1->SetText(QStringLiteral("0"));
  f->Text2->SetText(QStringLiteral("7"));
  EXPECT_EQ(f->Text1->Text(), QStringLiteral("1"));
}

TEST_F(ComposerTest, CaptureListsAndPlayLists) {
  capture();
  QStringList counters{"1", "2", "3"};
  counters << repeat("0", 7);
  for (int k = 1; k <= 20; ++k) counters << QString::number(k);
  counters << "0" << "0";
  EXPECT_EQ(entries(f->List1), counters);
  EXPECT_EQ(entries(f->List3), repeat("79", 4) + repeat("77", 6) + repeat("79", 22));
  // Composing on: the setup button shows the composing picture and says how to stop.
  EXPECT_EQ(f->Cmd2[1]->toolTip(), QStringLiteral("Stop Composing"));
  EXPECT_EQ(f->ImgPic[1]->Picture(), f->ImgPic[0]->Picture());

  const QStringList p13 = KeyComposer::buildPlayList(entries(f->List1), entries(f->List3), 13);
  EXPECT_EQ(p13, repeat("79", 2) + repeat("77", 5) + repeat("-1", 1) + repeat("79", 20));
  // Factor 1: the run of 7 (counted across the short run of 79 before it) and most of the long
  // note become rest.
  const QStringList p1 = KeyComposer::buildPlayList(entries(f->List1), entries(f->List3), 1);
  EXPECT_EQ(p1, repeat("-1", 8) + repeat("79", 1) + repeat("-1", 19));

  // A new capture asks first; "No" keeps everything.
  prompts->messageAnswers.push_back(vbNo);
  click(f->CmdRec);
  ASSERT_EQ(prompts->log.size(), 1u);
  EXPECT_EQ(prompts->log[0].text, QStringLiteral("Recording has not been saved. Overwrite?"));
  EXPECT_EQ(prompts->log[0].title, QStringLiteral("Erase Recording"));
  EXPECT_EQ(prompts->log[0].style, vbYesNo);
  EXPECT_EQ(f->List3->ListCount(), 32);
  EXPECT_EQ(f->Label8->Caption(), QStringLiteral("OFF"));
}

// The same short performance played on the computer keys (",", "F": keys 12 and 13) and through
// the note engine directly gives the same capture.
TEST_F(ComposerTest, ComputerKeysAreCapturedAsTheirPianoKeys) {
  auto key = [this](QEvent::Type type, int qtKey, uint32_t scan, const char* text) {
    QKeyEvent e(type, qtKey, {}, scan, 0, 0, QString::fromLatin1(text));
    QCoreApplication::sendEvent(f->windowHandle(), &e);
  };
  auto perform = [&](bool computerKeys) {
    const double t0 = now();
    auto down = [&, computerKeys](int16_t index) {
      if (computerKeys) key(QEvent::KeyPress, index == 12 ? Qt::Key_Comma : Qt::Key_F, index == 12 ? 59 : 41, index == 12 ? "," : "f");
      else keyDown(index == 12 ? "," : "F", index);
    };
    auto up = [&, computerKeys](int16_t index) {
      if (computerKeys) key(QEvent::KeyRelease, index == 12 ? Qt::Key_Comma : Qt::Key_F, index == 12 ? 59 : 41, index == 12 ? "," : "f");
      else keyUp(index);
    };
    at(t0 + 0.005, [=] { down(12); });
    at(t0 + 0.035, [=] { up(12); });
    at(t0 + 0.045, [=] { down(13); });
    at(t0 + 0.085, [=] { up(13); });
    at(t0 + 0.105, [this] { click(f->CmdRec); });
    click(f->CmdRec);
    const QStringList rows = entries(f->List3);
    f->List1->Clear();
    f->List3->Clear();
    return rows;
  };
  const QStringList typed = perform(true);
  EXPECT_EQ(typed.mid(0, 10), repeat("79", 4) + repeat("78", 6));
  EXPECT_EQ(typed, perform(false));
}

TEST_F(ComposerTest, WaitingForTheFirstKeyEndsWhenComposingStopsOrTheProgramEnds) {
  const std::vector<std::function<void()>> stops = {[this] { click(f->CmdRec); }, [] { platform::endProgram(); }};
  for (size_t i = 0; i < stops.size(); ++i) {
    SCOPED_TRACE(i);
    at(now() + 0.05, [this] { EXPECT_EQ(f->Label8->Caption(), QStringLiteral("ON")); });
    at(now() + 0.5, stops[i]);
    click(f->CmdRec);
    EXPECT_EQ(f->List1->ListCount(), 0);
    EXPECT_EQ(f->List3->ListCount(), 0);
    EXPECT_FALSE(f->ComposerCapturing);
    f->Comp2_Click();
  }
  platform::resetProgramEnding();
}

// Playback of the capture at 12 ms ticks: the note of key 12 for 4 ticks, of key 14 for 6, a
// rest, and the long note for 21 ticks; then all notes off.
TEST_F(ComposerTest, PlaybackPauseStopLoopAndRefusedSecondPress) {
  capture();
  auto on = [](int n, int ch = 0) { return 0x7F0090u + static_cast<uint32_t>(n) * 256u + static_cast<uint32_t>(ch); };
  auto off = [](int n, int ch = 0) { return 0x80u + static_cast<uint32_t>(n) * 256u + static_cast<uint32_t>(ch); };
  const double tick = 12;
  struct Action {
    double ticks;
    std::function<void(frmsynth*)> act;
  };
  struct Case {
    const char* name;
    int noteOffset, channel;
    std::vector<Action> actions;
    std::vector<Sent> expected;  // times in ticks
    double tolerance;            // ms
  };
  const std::vector<Case> cases = {
      {"plain", 0, 0, {}, {{on(48), 0}, {off(48), 4}, {on(50), 5}, {off(50), 11}, {on(48), 13}, {off(48), 34}, {0, 35}}, 0.1},
      {"transposed on channel 2", 2, 1, {},
       {{on(50, 1), 0}, {off(50, 1), 4}, {on(52, 1), 5}, {off(52, 1), 11}, {on(50, 1), 13}, {off(50, 1), 34}, {0, 35}}, 0.1},
      // Stop during the first note: the note ends, then the pass; "PLay" is released at once.
      {"stop",
       0,
       0,
       {{2.5, [](frmsynth* w) { click(w->Check4); }},
        {3, [](frmsynth* w) { EXPECT_EQ(w->Check7->Value(), 0); }}},
       {{on(48), 0}, {off(48), 4}, {0, 5}},
       0.1},
      // Pause during the second note holds the pass before the long note until it is released.
      {"pause",
       0,
       0,
       {{6.5, [](frmsynth* w) { click(w->Check6); }}, {20, [](frmsynth* w) { click(w->Check6); }}},
       {{on(48), 0}, {off(48), 4}, {on(50), 5}, {off(50), 11}, {on(48), 20.5}, {off(48), 41.5}, {0, 42.5}},
       6.1},
      {"loop released during the second pass",
       0,
       0,
       {{-1, [](frmsynth* w) { click(w->Check5); }}, {40, [](frmsynth* w) { click(w->Check5); }}},
       {{on(48), 0}, {off(48), 4}, {on(50), 5}, {off(50), 11}, {on(48), 13}, {off(48), 34},
        {on(48), 36}, {off(48), 40}, {on(50), 41}, {off(50), 47}, {on(48), 49}, {off(48), 70}, {0, 71}},
       0.1},
      // "PLay" released and pressed again, and a new capture, during a pass: neither starts.
      {"second press and capture refused",
       0,
       0,
       {{2.5, [](frmsynth* w) { click(w->Check7); }},
        {3.5, [](frmsynth* w) { click(w->Check7); }},
        {6, [](frmsynth* w) { click(w->CmdRec); }},
        {7, [](frmsynth* w) { EXPECT_EQ(w->Label8->Caption(), QStringLiteral("OFF")); }}},
       {{on(48), 0}, {off(48), 4}, {on(50), 5}, {off(50), 11}, {on(48), 13}, {off(48), 34}, {0, 35}},
       0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModSynth::NoteOffset = static_cast<int16_t>(c.noteOffset);
    ModSynth::SynthChannel = static_cast<int16_t>(c.channel);
    const double t0 = now();
    for (const Action& a : c.actions) {
      if (a.ticks < 0) a.act(f);
      else at(t0 + a.ticks * tick / 1000, [this, a] { a.act(f); });
    }
    if (c.actions.empty()) {
      // The keys light while they sound.
      at(t0 + 2 * tick / 1000, [this] { EXPECT_EQ(f->CmdKey[12]->BackColor(), 0xFF); });
      at(t0 + 7 * tick / 1000, [this] {
        EXPECT_EQ(f->CmdKey[14]->BackColor(), 0xFF);
        EXPECT_EQ(f->CmdKey[12]->BackColor(), 0xFFFFFF);
      });
    }
    dev->clear();
    click(f->Check7);
    const std::vector<Sent> got = sent(t0);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].msg, c.expected[i].msg) << i;
      EXPECT_NEAR(got[i].ms, c.expected[i].ms * tick, c.tolerance) << i;
    }
    EXPECT_EQ(f->Check7->Value(), 0);
    EXPECT_EQ(f->Check4->Value(), 0);
    EXPECT_EQ(f->CmdKey[12]->BackColor(), 0xFFFFFF);
    EXPECT_EQ(f->List3->ListCount(), 32);
  }
  EXPECT_EQ(entries(f->List4), repeat("79", 2) + repeat("77", 5) + repeat("-1", 1) + repeat("79", 20));
}

namespace {
// The score file of a note list, as the composer's reader expects it.
QByteArray scoreFile(const QString& notes, int n, const char* tempoLine) {
  auto row = [](const char* cell, int count) { return repeat(cell, count).join(QLatin1Char(',')); };
  QStringList l{notes, row("24", n)};
  for (int t = 1; t <= 12; ++t) l << "-1" << "24";
  l << QString::fromLatin1(tempoLine) << row("24", 13) << "Polyphonics";
  for (int r = 0; r < 9; ++r) l << row("0", n + 2);
  const char* sections[][2] = {
      {"Volume", "127"}, {"Modulation_Change", "0"}, {"Pan_Change", "64"}, {"Reverb_Change", "0"}, {"Chorus_Change", "0"}};
  for (const auto& s : sections) {
    l << QString::fromLatin1(s[0]);
    for (int t = 0; t < 13; ++t) l << row(s[1], n + 1);
  }
  EXPECT_EQ(l.size(), 108);
  return (l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}
}  // namespace

TEST_F(ComposerTest, SavedScoreByteForByteAndReadBackByTheComposer) {
  const struct {
    const char* compression;
    int noteOffset;
    const char* notes;
  } cases[] = {
      {"2.5", 0, "79,1079,79,1079,1079,1079,-1,-1,-1"},
      {"2.5", 3, "76,1076,76,1076,1076,1076,-1,-1,-1"},
      {"7", 3, "76,1076,74,1074,76,1076,1076,1076,1076,1076,1076,1076,1076,1076,1076,1076,1076"},
  };
  Form1* main = Form1::instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.compression) + " / " + std::to_string(c.noteOffset));
    capture();
    f->Text12->SetText(QString::fromLatin1(c.compression));
    ModSynth::NoteOffset = static_cast<int16_t>(c.noteOffset);
    const QString path = tempPath(QStringLiteral("take %1 %2").arg(c.compression).arg(c.noteOffset));
    prompts->fileAnswers.push_back({path, 1});
    click(f->CmdRecord[0]);
    const QStringList cells = QString::fromLatin1(c.notes).split(QLatin1Char(','));
    EXPECT_EQ(readFile(path + ".sng"), scoreFile(QString::fromLatin1(c.notes), static_cast<int>(cells.size()), " 200 "));
    EXPECT_EQ(prompts->log.back().kind, platform::PromptRecord::SaveFile);
    EXPECT_EQ(prompts->log.back().title, QStringLiteral("Save As SNG score"));
    EXPECT_EQ(Module1::Tempo, 200);
    for (const platform::ListBox* l : {f->List1, f->List3, f->List4, f->List5}) EXPECT_EQ(l->ListCount(), 0);
    EXPECT_EQ(f->NoteListLength, 0);

    Module1::Tempo = 100;
    main->OpenPoliFile(path + ".sng");
    EXPECT_EQ(Module1::Tempo, 200);
    for (int col = 0; col < cells.size(); ++col) {
      EXPECT_EQ(Module1::NoteArray.get(0, col), cells[col].toInt()) << col;
      EXPECT_EQ(Module1::InstrumentArray.get(0, col), 24) << col;
    }
    EXPECT_EQ(Module1::NoteArray.get(0, static_cast<int>(cells.size())), Module1::EmptyCell);
    for (int t = 1; t < Module1::TrackCount; ++t)
      for (int col : {0, 1, 5}) EXPECT_EQ(Module1::NoteArray.get(t, col), Module1::EmptyCell) << t << " " << col;
  }
  f->Text12->SetText(QStringLiteral("2.5"));
  // Everything went into the file: "Save" now has nothing, and "PLay" plays nothing.
  click(f->CmdRecord[0]);
  EXPECT_EQ(prompts->log.back().text, QStringLiteral("Nothing to save"));
  dev->clear();
  click(f->Check7);
  EXPECT_EQ(dev->lines(), QStringList{"reset"});
}

TEST_F(ComposerTest, SaveRefusalsNamesAndAFailedWriteKeepsThePerformance) {
  capture();
  // While composing nothing is asked.
  f->Comp2_Click();
  f->Label8->SetCaption(QStringLiteral("ON"));
  click(f->CmdRecord[0]);
  EXPECT_TRUE(prompts->log.empty());
  f->Comp2_Click();
  // Cancelled: nothing changes.
  click(f->CmdRecord[0]);
  EXPECT_EQ(f->List3->ListCount(), 32);

  // A folder that is a plain file: the message names the file and the performance stays.
  writeFile(tempPath("notafolder"), "x");
  prompts->fileAnswers.push_back({tempPath("notafolder/take"), 1});
  click(f->CmdRecord[0]);
  ASSERT_EQ(prompts->count(platform::PromptRecord::Message), 1);
  EXPECT_TRUE(prompts->log.back().text.contains(QStringLiteral("take.sng"))) << prompts->log.back().text.toStdString();
  EXPECT_EQ(f->List1->ListCount(), 32);
  EXPECT_EQ(f->List3->ListCount(), 32);
  EXPECT_GT(f->List5->ListCount(), 0);

  // Blanks and a trailing NUL go; a name already ending in ".SNG" keeps it.
  prompts->fileAnswers.push_back({QStringLiteral("  ") + tempPath("Take.SNG") + QChar(0), 1});
  click(f->CmdRecord[0]);
  EXPECT_TRUE(QFileInfo::exists(tempPath("Take.SNG")));
  EXPECT_FALSE(QFileInfo::exists(tempPath("Take.SNG.sng")));
  EXPECT_EQ(f->List3->ListCount(), 0);
}

// A run of 3 entries of row 60 sounds key 31 for 5 ticks; the run of row 64 that follows a rest
// (met after a stepped-over entry) still sounds rather than being passed over in silence.
TEST_F(ComposerTest, ARunAfterRestsStillSounds) {
  for (const char* c : {"1", "0", "0", "0", "0", "0", "0", "1", "0", "0", "0", "0"}) f->List1->AddItem(c);
  for (const char* s : {"60", "60", "60", "60", "60", "62", "62", "64", "64", "64", "64", "64"}) f->List3->AddItem(s);
  const double t0 = now();
  click(f->Check7);
  EXPECT_EQ(entries(f->List4), words("60 60 60 62 -1 64 64 64"));
  const std::vector<Sent> got = sent(t0);
  const std::vector<Sent> expected = {{0x7F0090u + 67 * 256, 0}, {0x80u + 67 * 256, 5}, {0x7F0090u + 63 * 256, 8},
                                      {0x80u + 63 * 256, 12}, {0, 13}};
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].msg, expected[i].msg) << i;
    EXPECT_NEAR(got[i].ms, expected[i].ms * 12, 0.1) << i;
  }
}

// Unloading the window in the middle of a capture ends the capture loop; nothing touches the
// window afterwards.
TEST_F(ComposerTest, UnloadingTheWindowEndsACapture) {
  at(now() + 0.005, [this] { keyDown("A", 12); });
  at(now() + 0.2, [] { frmsynth::unloadForm(); });
  click(f->CmdRec);
  EXPECT_FALSE(frmsynth::isLoaded());
  platform::destroyPendingNow();
}

// A capture of one 30-second note (or, at pause factor 1, of 30 seconds of rest) played back: the
// window's unload or the program's end one second in ends the pass within a tick, also while
// paused, and nothing reaches the device afterwards but the unload's own reset.
TEST_F(ComposerTest, UnloadOrProgramEndEndsAPlaybackPassWithinATick) {
  struct Case {
    const char* name;
    const char* pauseFactor;
    bool paused, unload;
  };
  const Case cases[] = {{"unload during a note", "13", false, true},
                        {"program end during a note", "13", false, false},
                        {"program end during rests", "1", false, false},
                        {"unload while paused", "13", true, true},
                        {"program end while paused", "13", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f = frmsynth::instance();
    f->Show();
    f->SSTab1->setCurrentWidget(f->composePage());
    platform::DoEvents();
    f->Check7->SetValue(0);
    // A second tick that starts a new press of the first key, then one held row for 30 s, ended
    // by another row (which lets the pause factor turn the run into rest).
    const int ticks = 2500;
    const QStringList counters = repeat("1", 2) + repeat("0", ticks + 2);
    const QStringList rows = repeat("79", ticks + 2) + repeat("78", 2);
    for (int i = 0; i < counters.size(); ++i) {
      f->List1->AddItem(counters[i]);
      f->List3->AddItem(rows[i]);
    }
    f->Text11->SetText(QString::fromLatin1(c.pauseFactor));
    const double t0 = now();
    if (c.paused) at(t0 + 0.5, [this] { click(f->Check6); });
    double end = 0;
    at(t0 + 1.0, [&end, &c] {
      end = now();
      if (c.unload) frmsynth::unloadForm();
      else platform::endProgram();
    });
    dev->clear();
    click(f->Check7);
    ASSERT_GT(end, 0);
    EXPECT_LE(now() - end, 0.012 + 0.002);
    for (const platform::midi::MidiCall& call : dev->log) {
      if (call.seconds > end + 1e-9) {
        EXPECT_NE(call.kind, QStringLiteral("msg")) << std::hex << call.msg;
      }
    }
    if (c.unload) {
      EXPECT_FALSE(frmsynth::isLoaded());
      platform::destroyPendingNow();
    } else {
      f->Check6->SetValue(0);
      f->List1->Clear();
      f->List3->Clear();
    }
    platform::resetProgramEnding();
  }
}
