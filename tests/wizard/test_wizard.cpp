// The tutorial wizard: its sample files, its window and the step mechanism with the tip window.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <functional>
#include <vector>

#include "core/FileHelpers.h"
#include "core/Form1.h"
#include "core/Module1.h"
#include "frame/Form3.h"
#include "platform/Clock.h"
#include "platform/MidiOut.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "tests/testing.h"
#include "tests/wizard/wizard_fixture.h"
#include "wizard/MediaFiles.h"
#include "wizard/Wiz.h"
#include "wizard/frminfo.h"

namespace {

using Cells = std::vector<int>;

// Lays `times` copies of `part` end to end and puts `tail` after them, so a pattern may stop
// partway: {56, -1, -1, 55} nine times plus {56} gives 9 * 4 + 1 = 37 cells, the length of the
// melody tracks.
Cells repeat(const Cells& part, int times, const Cells& tail = {}) {
  Cells out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), part.begin(), part.end());
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// One value for each column. A value of 1000 plus a pitch holds on the note to its left, so 60,
// 1060, 1060 is one note over three columns, while 60, 60 is two notes; -1 is an empty column. The
// three melodies have 37 columns each.
const Cells kT0 = {60, 60, 60, 60, 58, 58, 58, 58, 60, 60, 60, 60, 62, 62, 62, 62, 63, 63, 63,
                   63, 60, 1060, 1060, 58, 1058, 62, 1062, 63, 65, 67, 1067, 1067, 1067, 1067, 1067, 1067, 1067};
const Cells kT1 = {63, 1063, 1063, 1063, 62, 1062, 1062, 1062, 63, 1063, 1063, 1063, 65, 1065, 1065, 1065, 67, 1067, 1067,
                   1067, 65, 1065, 1065, 63, 1063, 67, 1067, 67, 68, 70, 1070, 1070, 1070, 1070, 1070, 1070, 1070};
const Cells kT2 = {67, 1067, 1067, 1067, 65, 1065, 1065, 1065, 67, 1067, 1067, 1067, 68, 1068, 1068, 1068, 70, 1070, 1070,
                   1070, 68, 1068, 1068, 67, 1067, 70, 1070, 72, 74, 75, 1075, 1075, 1075, 1075, 1075, 1075, 1075};
// The parentheses matter: they make 37 cells of 24, where braces would make the two cells 37 and
// 24.
const Cells kI24 = Cells(37, 24);

struct Track {
  int t;
  Cells notes, instruments;
};
struct Sample {
  const char* file;
  std::vector<Track> tracks;
  int tempo;
  Cells trackInstruments;
};

// Expected contents, typed in apart from the stored resources, so that a changed sample shows up
// as a failure. In their notes 101, 102 and 104 build on each other: each adds tracks to the one
// before.
std::vector<Sample> loadedSamples() {
  const Track drums{8, repeat({56, -1, -1, 55}, 9, {56}), repeat({128, 0, 0, 128}, 9, {128})};
  const Cells ti = {128, 24, 24, 0, 0, 0, 0, 0, 128, 0, 128, 0, 0};
  return {
      {"101.sng", {{0, kT0, kI24}}, 70, {24, 24, 24, 0, 0, 0, 0, 0, 128, 0, 128, 0, 0}},
      {"102.sng", {{0, kT0, kI24}, {1, kT1, kI24}}, 70, ti},
      {"104.sng", {{0, kT0, kI24}, {1, kT1, kI24}, {2, kT2, kI24}, drums}, 70, ti},
      {"301.sng",
       {{1, {70, 1070, 69, 1069, 68, 1068, 62, 1062, 1062, 1062, 1062, 1062, 70, 1070, 69, 1069, 67, 1067, 62, 1062, 62, 1062},
         Cells(22, 26)},
        {8, repeat({55, 55, -1, -1}, 5, {55, 55}), repeat({132, 132, 0, 0}, 5, {132, 132})}},
       80,
       {26, 26, 0, 0, 0, 0, 0, 0, 132, 0, 0, 0, 0}},
  };
}

// One line of the score file: {60, 1060} becomes "60,1060" with CR and LF, without a comma at the
// end.
QByteArray join(const Cells& c) {
  QByteArray out;
  for (size_t i = 0; i < c.size(); ++i) {
    if (i) out += ',';
    out += QByteArray::number(c[i]);
  }
  return out + "\r\n";
}

// The plain score layout written out by hand from the sample's data.
QByteArray plainText(const Sample& s) {
  // The text has 13 pairs of lines, notes above instruments, then the tempo and the track
  // instruments, 28 lines in all. An empty track still takes its pair, -1 and 0, because the lines
  // carry no track number.
  QByteArray out;
  for (int t = 0; t < 13; ++t) {
    const Track* tr = nullptr;
    for (const Track& x : s.tracks)
      if (x.t == t) tr = &x;
    out += tr ? join(tr->notes) + join(tr->instruments) : QByteArray("-1\r\n0\r\n");
  }
  out += " " + QByteArray::number(s.tempo) + " \r\n";
  return out + join(s.trackInstruments);
}

// The files ExtractMediaFiles leaves on disk. It also asks for 204 and 205, which have no stored
// sample, so they are not in this list.
const char* const kWritten[] = {"101.sng", "102.sng", "103.sng", "104.sng",  "105.sng",  "201.sng",
                                "202.sng", "203.sng", "104a.sng", "104b.sng", "333.mid", "301.sng"};

class WizardTest : public WizardFixture {
 protected:
  // Once the tip window shows, notes the virtual time and its state, then runs `close` on it.
  void closeTipWhenShown(std::function<void(frminfo*)> close) {
    // A step's click does not return until its tip is closed, so the closing has to be queued
    // before the click. The zero timer fires while events are processed and queues itself again
    // until the tip is visible.
    QTimer::singleShot(0, [this, close] {
      if (frminfo::isLoaded() && frminfo::instance()->isVisible()) {
        // Everything is noted before `close` runs, because closing may unload the form these
        // values come from.
        shownAt = platform::virtualclock::now();
        frminfo* f = frminfo::instance();
        shownText = f->Label1->Caption();
        shownPos = QPoint(f->Left(), f->Top());
        close(f);
      } else {
        closeTipWhenShown(close);
      }
    });
  }

  double shownAt = -1;
  QString shownText;
  QPoint shownPos;
};

TEST_F(WizardTest, ExtractionWritesTheStoredSamplesAndKeepsExistingFiles) {
  QDir().mkpath(Module1::MediaFolder());  // an existing folder is used as it is
  writeFile(media(QStringLiteral("301.sng")), "changed by the user\r\n");
  Module1::ExtractMediaFiles();
  for (const char* n : kWritten) {
    const QString name = QString::fromLatin1(n);
    if (name == QLatin1String("301.sng")) continue;
    SCOPED_TRACE(n);
    // Samples named by a number alone are stored under that number, the others under the full file
    // name: "101.sng" has 7 characters and is asked for as "101", "104a.sng" has 8 and stays
    // whole, and "333.mid" fails on its ending.
    const QString id = name.endsWith(QLatin1String(".sng")) && name.size() == 7 ? name.left(3) : name;
    ASSERT_FALSE(Module1::MediaResource(id).isEmpty());
    EXPECT_EQ(readFile(media(name)), Module1::MediaResource(id));
  }
  EXPECT_EQ(readFile(media(QStringLiteral("301.sng"))), QByteArray("changed by the user\r\n"));
  EXPECT_FALSE(QFileInfo::exists(media(QStringLiteral("204.sng"))));
  EXPECT_FALSE(QFileInfo::exists(media(QStringLiteral("205.sng"))));
  // Resource names match without regard to case; ids without a sample give nothing.
  EXPECT_EQ(Module1::MediaResource(QStringLiteral("104A.SNG")), Module1::MediaResource(QStringLiteral("104a.sng")));
  EXPECT_TRUE(Module1::MediaResource(QStringLiteral("204")).isEmpty());
}

TEST_F(WizardTest, LoadedSamplesHoldTheLessonScoresByteForByteAndReadBack) {
  Module1::ExtractMediaFiles();
  for (const Sample& s : loadedSamples()) {
    SCOPED_TRACE(s.file);
    const QString path = media(QString::fromLatin1(s.file));
    EXPECT_EQ(readFile(path), plainText(s));
    f1->OpenFile(path);
    EXPECT_EQ(Module1::Tempo, s.tempo);
    for (int t = 0; t < 13; ++t) EXPECT_EQ(f1->TrackInstrument[static_cast<size_t>(t)], s.trackInstruments[static_cast<size_t>(t)]) << t;
    for (int t = 0; t < 13; ++t) {
      Cells notes, instruments;
      for (const Track& x : s.tracks)
        if (x.t == t) notes = x.notes, instruments = x.instruments;
      // 40 columns reach three past the longest track of 37, so the check also proves that nothing
      // is left over there from an earlier score. For a track without data `notes` is empty and
      // all 40 must be -1.
      for (int c = 0; c < 40; ++c) {
        const size_t i = static_cast<size_t>(c);
        EXPECT_EQ(Module1::NoteArray.get(t, c), i < notes.size() ? notes[i] : -1) << t << "," << c;
        if (i < instruments.size()) {
          EXPECT_EQ(Module1::InstrumentArray.get(t, c), instruments[i]) << t << "," << c;
        }
      }
    }
  }
}

TEST_F(WizardTest, MidiSampleIsAFormat1FileOf14ChunksEach924TicksLong) {
  const QByteArray d = Module1::MediaResource(QStringLiteral("333.MID"));
  // MIDI numbers are big-endian. Each byte goes through uint8_t first, because a plain char can be
  // negative and would spread its sign over the higher bits.
  auto u16 = [&](int p) { return (static_cast<uint8_t>(d[p]) << 8) | static_cast<uint8_t>(d[p + 1]); };
  auto u32 = [&](int p) { return (u16(p) << 16) | u16(p + 2); };
  ASSERT_GE(d.size(), 14);
  EXPECT_EQ(d.left(4), QByteArray("MThd"));
  EXPECT_EQ(u16(8), 1);
  EXPECT_EQ(u16(10), 14);
  EXPECT_EQ(u16(12), 48);
  int p = 14;
  for (int chunk = 1; chunk <= 14; ++chunk) {
    SCOPED_TRACE(chunk);
    ASSERT_EQ(d.mid(p, 4), QByteArray("MTrk"));
    const QByteArray body = d.mid(p + 8, u32(p + 4));
    // Eight bytes of name and length, then the body. `p` must stand on the next chunk's name, and
    // after the fourteenth on the end of the file.
    p += 8 + body.size();
    if (chunk == 1) {
      // A tempo event of 0x0F4240 = 1,000,000 microseconds to the quarter, 60 beats a minute, and
      // below it a time signature of 4/4.
      EXPECT_TRUE(body.contains(QByteArray::fromHex("ff51030f4240")));
      EXPECT_TRUE(body.contains(QByteArray::fromHex("ff580404021808")));
    }
    // Sum the delta times up to the end event.
    int q = 0, ticks = 0;
    bool ended = false;
    while (q < body.size() && !ended) {
      // A delta time is stored seven bits to a byte, the high bit telling that another byte
      // follows. The bytes 87 1C give 7 * 128 + 28 = 924.
      int v = 0;
      uint8_t b;
      do {
        b = static_cast<uint8_t>(body[q++]);
        v = (v << 7) | (b & 0x7F);
      } while (b & 0x80);
      ticks += v;
      const uint8_t st = static_cast<uint8_t>(body[q]);
      // A meta event is FF, a type, a length and that many bytes, so the tempo event takes 3 + 3 =
      // 6. Type 2F ends the track.
      if (st == 0xFF) {
        ended = static_cast<uint8_t>(body[q + 1]) == 0x2F;
        q += 3 + static_cast<uint8_t>(body[q + 2]);
      } else {
        // Program changes are two bytes long and the rest are taken as three. The walk relies on
        // each event carrying its own status byte; a file using running status would throw it out
        // of step.
        q += (st & 0xF0) == 0xC0 ? 2 : 3;
      }
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(q, body.size());
    if (chunk >= 2) {
      EXPECT_EQ(ticks, 924);
    }
  }
  EXPECT_EQ(p, d.size());
}

TEST_F(WizardTest, DeleteMediaFilesEmptiesTheFolderAndKeepsIt) {
  Module1::DeleteMediaFiles();  // no folder yet: nothing to do
  Module1::ExtractMediaFiles();
  QFile::remove(media(QStringLiteral("102.sng")));
  writeFile(media(QStringLiteral("keep.txt")), "x");
  Module1::DeleteMediaFiles();
  for (const char* n : kWritten) EXPECT_FALSE(QFileInfo::exists(media(QString::fromLatin1(n)))) << n;
  EXPECT_TRUE(QFileInfo(Module1::MediaFolder()).isDir());
  EXPECT_TRUE(QFileInfo::exists(media(QStringLiteral("keep.txt"))));
}

TEST_F(WizardTest, OpeningRewritesTheMainSamplesAndKeepsTheOthers) {
  Module1::ExtractMediaFiles();
  // Three edited samples, of which only 101 is in the range 101 to 105 that the form deletes and
  // writes again when it loads.
  writeFile(media(QStringLiteral("101.sng")), "edited");
  writeFile(media(QStringLiteral("301.sng")), "mine");
  writeFile(media(QStringLiteral("333.mid")), "mine too");
  Wiz* w = Wiz::instance();
  EXPECT_EQ(Module1::WizardShown, -1);
  EXPECT_EQ(readFile(media(QStringLiteral("101.sng"))), Module1::MediaResource(QStringLiteral("101")));
  EXPECT_EQ(readFile(media(QStringLiteral("301.sng"))), QByteArray("mine"));
  EXPECT_EQ(readFile(media(QStringLiteral("333.mid"))), QByteArray("mine too"));
  EXPECT_EQ(w->SSTab1->tabText(w->SSTab1->currentIndex()), QStringLiteral("Setup    "));
  EXPECT_EQ(w->Check1->Value(), 1);
  EXPECT_EQ(w->width(), 340);
  EXPECT_EQ(w->height(), 391);
  Wiz::unloadForm();
  EXPECT_EQ(Module1::WizardShown, 0);
}

TEST_F(WizardTest, PositionAndShowTipsSurviveAReopening) {
  Wiz* w = Wiz::instance();
  // Setting the value from code also reaches the click handler, which stores it.
  w->Check1->SetValue(0);
  EXPECT_EQ(GetSetting(Module1::AppName, Module1::Section, QStringLiteral("Show tips"), QString()), QStringLiteral("0"));
  // Both are multiples of 15 twips, so the place falls on whole pixels, 100 and 200, and reads
  // back unchanged.
  w->Move(1500, 3000);
  Wiz::unloadForm();
  EXPECT_EQ(GetSetting(Module1::AppName, Module1::Section, QStringLiteral("Wiz left"), QString()), QStringLiteral("1500"));
  EXPECT_EQ(GetSetting(Module1::AppName, Module1::Section, QStringLiteral("Wiz top"), QString()), QStringLiteral("3000"));
  platform::DoEvents();
  w = Wiz::instance();
  EXPECT_EQ(w->Left(), 1500);
  EXPECT_EQ(w->Top(), 3000);
  EXPECT_EQ(w->Check1->Value(), 0);
  Wiz::unloadForm();
  // Values that are no numbers keep the design place and state.
  SaveSetting(Module1::AppName, Module1::Section, QStringLiteral("Wiz left"), QStringLiteral("left"));
  SaveSetting(Module1::AppName, Module1::Section, QStringLiteral("Wiz top"), QStringLiteral("?"));
  SaveSetting(Module1::AppName, Module1::Section, QStringLiteral("Show tips"), QStringLiteral("yes"));
  platform::DoEvents();
  w = Wiz::instance();
  EXPECT_EQ(w->Left(), 2700);
  EXPECT_EQ(w->Top(), 3765);
  EXPECT_EQ(w->Check1->Value(), 1);
}

TEST_F(WizardTest, WithoutTipsAStepRunsAtOnceAndAMissingIndexDoesNothing) {
  int runs = 0;
  // The tables are shared by the whole program, and this step holds a reference to the local
  // `runs`. The fixture's TearDown puts the original steps back, so the reference is not used
  // after the test.
  WizLessons::Steps(WizLessons::Setup)[3] = {QStringLiteral("3. Step"), QStringLiteral("Tip"), false, nullptr,
                                             [&](Wiz&) { ++runs; }};
  Wiz* w = Wiz::instance();
  w->Check1->SetValue(0);
  const double t0 = platform::virtualclock::now();
  w->L1S_Click(3);
  w->L1S_Click(3);
  // No step has this index, so runStep returns without a tip or an action.
  w->L1S_Click(9);
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(frminfo::isLoaded());
  EXPECT_EQ(platform::virtualclock::now(), t0);
  EXPECT_EQ(QDir::currentPath(), QDir(platform::programFolder()).absolutePath());
}

TEST_F(WizardTest, TipShowsTextAndPlaceThenTheStepRuns) {
  const QString closing = QStringLiteral(
      "Close this window to continue. (Double-click on it or click the X button).This step will then be performed automatically.");
  struct Case {
    WizLessons::Lesson lesson;
    int16_t index;
    bool afterBreak;
    QString closing;
  };
  const Case cases[] = {
      {WizLessons::Setup, 2, false, QStringLiteral("This step will be performed automatically when you close this window.")},
      {WizLessons::Composition, 1, true, closing},
      {WizLessons::Editing, 12, false, closing},  // a label past index 8 places its tip level with it
  };
  Wiz* w = Wiz::instance();
  w->Move(3000, 1500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    bool ran = false, tipGoneWhenRun = false;
    WizLessons::Steps(c.lesson)[c.index] = {QStringLiteral("step"), QStringLiteral("First line.\r\nSecond."), c.afterBreak,
                                            nullptr, [&](Wiz&) {
                                              ran = true;
                                              tipGoneWhenRun = !frminfo::isLoaded();
                                            }};
    closeTipWhenShown([](frminfo* f) { f->Label1_Click(); });
    const double t0 = platform::virtualclock::now();
    w->StepLabel(c.lesson, c.index)->Click();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(tipGoneWhenRun);
    EXPECT_EQ(shownText, QStringLiteral("First line.\r\nSecond.") + (c.afterBreak ? QStringLiteral("\r\n") : QString()) + c.closing);
    // Twips land on whole pixels (15 twips each).
    EXPECT_NEAR(shownPos.x(), 3000 - 500, 14);
    // For example, Setup step 2 lies at 660 twips, so its tip goes to 1500 + 660 + 1500 = 3660,
    // exactly 244 pixels. The left side, 2500, is no multiple of 15, hence the tolerance.
    EXPECT_NEAR(shownPos.y(), 1500 + w->StepLabel(c.lesson, c.index)->y() * 15 + 1500, 14);
    EXPECT_GE(shownAt - t0, 1.0);  // a freshly loaded tip waits a second first
  }
  EXPECT_EQ(w->StepLabel(WizLessons::Editing, 12)->y() * 15, 3015);
}

TEST_F(WizardTest, BackgroundClickOnlyHidesSoTheNextTipComesAtOnce) {
  int runs = 0;
  WizLessons::Steps(WizLessons::Midi)[1] = {QStringLiteral("1."), QStringLiteral("Tip"), false, nullptr, [&](Wiz&) { ++runs; }};
  Wiz* w = Wiz::instance();
  closeTipWhenShown([](frminfo* f) { f->Form_Click(); });
  w->L1M_Click(1);
  EXPECT_EQ(runs, 1);
  // Hidden but still loaded: this is what spares the next tip its waiting second.
  ASSERT_TRUE(frminfo::isLoaded());
  EXPECT_FALSE(frminfo::instance()->isVisible());
  closeTipWhenShown([](frminfo* f) { f->imgTitleClose_Click(); });
  const double t0 = platform::virtualclock::now();
  w->L1M_Click(1);
  EXPECT_LT(shownAt - t0, 0.5);
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(frminfo::isLoaded());
}

TEST_F(WizardTest, TipGrowsWithItsTextAndKeepsItsWidth) {
  frminfo* f = frminfo::instance();
  f->Label1->SetCaption(QStringLiteral("Short."));
  const int shortHeight = f->height();
  // The form is kept 10 pixels taller than its text label, for short and long texts alike.
  EXPECT_EQ(shortHeight, f->Label1->height() + 10);
  QString longText;
  for (int i = 0; i < 30; ++i) longText += QStringLiteral("A long explanation of a step. ");
  f->Label1->SetCaption(longText);
  EXPECT_GT(f->height(), shortHeight * 3);
  EXPECT_EQ(f->height(), f->Label1->height() + 10);
  EXPECT_EQ(f->width(), 361);
  EXPECT_EQ(f->Shape1->geometry(), QRect(0, 0, 360, f->height() - 1));
  // The main toolbar closes the tip before its commands.
  f1->Cmd2_MouseDown(4, 1, 0, 0, 0);
  EXPECT_FALSE(frminfo::isLoaded());
}

TEST_F(WizardTest, LoadSampleScoreLoadsDeletesAndRewritesOnTheNextLoad) {
  Wiz* w = Wiz::instance();
  // The second round proves the rewriting: the first load deletes its file, so the next one can
  // only work if the sample is extracted again.
  for (int round = 0; round < 2; ++round) {
    Module1::NoteArray.set(0, 0, -1);
    w->LoadSampleScore(101);
    EXPECT_EQ(w->MediaFilePath, media(QStringLiteral("101.sng")));
    EXPECT_EQ(Module1::NoteArray.get(0, 0), 60);
    // Column 36 is the last of the 37, still holding on the 67 begun in column 29.
    EXPECT_EQ(Module1::NoteArray.get(0, 36), 1067);
    EXPECT_EQ(Module1::Tempo, 70);
    EXPECT_FALSE(QFileInfo::exists(w->MediaFilePath));
  }
}

// A sample grown beyond any score is not read: the message names it, the score stays, and the
// next load writes the sample afresh.
TEST_F(WizardTest, LoadSampleScoreRefusesAHugeFileAndWritesItAfreshNextTime) {
  Wiz* w = Wiz::instance();
  Module1::ExtractMediaFiles();
  const QString sample = media(QStringLiteral("101.sng"));
  // 2 GiB. The file exists, so the load does not extract a new one and has to face this size.
  writeSparseFile(sample, 2LL << 30);
  Module1::NoteArray.set(0, 0, 5);
  w->LoadSampleScore(101);
  ASSERT_EQ(prompts->count(platform::PromptRecord::Message), 1);
  EXPECT_TRUE(prompts->log.back().text.contains(QLatin1Char('"') + sample + QLatin1Char('"')));
  EXPECT_EQ(Module1::NoteArray.get(0, 0), 5);
  // The refused load deleted the file all the same, so this one finds none and extracts it.
  w->LoadSampleScore(101);
  EXPECT_EQ(Module1::NoteArray.get(0, 0), 60);
}

TEST_F(WizardTest, PauseAndDragWaitOnTheClockAndDrawThroughTheTablet) {
  Wiz* w = Wiz::instance();
  double t0 = platform::virtualclock::now();
  w->pause1();
  EXPECT_NEAR(platform::virtualclock::now() - t0, 0.5, 1e-6);
  f1->ClearNoteArrays();
  Module1::CurrentTrack = 0;
  t0 = platform::virtualclock::now();
  w->DragTablet(1, 20, 40, 20);  // columns 0 to 3 on one row
  EXPECT_GE(platform::virtualclock::now() - t0, 0.5);
  // The pitch under y = 20 is not fixed here; only the shape counts, a start and three cells of
  // that value plus 1000.
  const int16_t start = Module1::NoteArray.get(0, 0);
  EXPECT_TRUE(Module1::IsNoteStart(start));
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(Module1::NoteArray.get(0, c), start + 1000) << c;
  w->ClickTablet(1, 20, 2);  // a right click erases the note that covers the column
  EXPECT_EQ(Module1::NoteArray.get(0, 0), -1);
}

TEST_F(WizardTest, HighlightFollowsThePointerAndClearsOnThePage) {
  Wiz* w = Wiz::instance();
  for (int l : {int(WizLessons::Editing), int(WizLessons::Midi)}) {
    const auto lesson = static_cast<WizLessons::Lesson>(l);
    const int16_t a = lesson == WizLessons::Editing ? 9 : 5, b = lesson == WizLessons::Editing ? 12 : 1;
    // Pressing highlights at once; moving onto another step also takes the highlight off the rest
    // of the page.
    w->StepLabel(lesson, a)->MouseDown(1, 0, 1, 1);
    EXPECT_TRUE(w->IsHighlighted(lesson, a));
    w->StepLabel(lesson, b)->MouseMove(0, 0, 1, 1);
    EXPECT_FALSE(w->IsHighlighted(lesson, a));
    EXPECT_TRUE(w->IsHighlighted(lesson, b));
    w->LessonTitle[static_cast<size_t>(l)]->MouseMove(0, 0, 1, 1);
    EXPECT_FALSE(w->IsHighlighted(lesson, b));
    w->StepLabel(lesson, a)->MouseMove(0, 0, 1, 1);
    w->PagePicture[static_cast<size_t>(l)]->MouseMove(0, 0, 1, 1);
    EXPECT_FALSE(w->IsHighlighted(lesson, a));
  }
  // The hint of the Percussion page clears; the Setup page's hint does not.
  w->StepLabel(WizLessons::Percussion, 3)->MouseMove(0, 0, 1, 1);
  w->HintLabel[WizLessons::Percussion]->MouseMove(0, 0, 1, 1);
  EXPECT_FALSE(w->IsHighlighted(WizLessons::Percussion, 3));
  w->StepLabel(WizLessons::Setup, 2)->MouseMove(0, 0, 1, 1);
  // MouseMove holds a function or nothing; false here means that this hint has no handler at all.
  EXPECT_FALSE(w->HintLabel[WizLessons::Setup]->MouseMove);
  EXPECT_TRUE(w->IsHighlighted(WizLessons::Setup, 2));
}

}  // namespace
