// The sequencer on the virtual clock: what it sends, when, and where it leaves the score state.
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <random>

#include "core/Form1.h"
#include "platform/Clock.h"
#include "platform/Form.h"
#include "platform/Settings.h"
#include "platform/Windowing.h"
#include "recorder/Record.h"
#include "wizard/Wiz.h"
#include "tests/core/play_fixture.h"

using namespace Module1;
using platform::virtualclock::at;
using platform::virtualclock::now;

namespace {
constexpr double T100 = 0.138;  // column period at tempo 100
}

class SequencerTest : public PlayTest {
 protected:
  // Note-ons in order, as (channel, key) pairs.
  std::vector<std::pair<int, int>> noteOns() const {
    std::vector<std::pair<int, int>> out;
    for (uint32_t m : dev->messages())
      if ((m & 0xF0) == 0x90) out.emplace_back(m & 0x0F, (m >> 8) & 0x7F);
    return out;
  }
  // Time of the first note-on of the key on channel 0.
  double onsetOf(int key) const {
    for (const auto& c : dev->log)
      if (c.kind == QLatin1String("msg") && c.msg == on(0, key, 127)) return c.seconds;
    return -1;
  }
  // A selection play from column `from` to the range end `to`, run as the editing toolbar runs it.
  void playSelection(int16_t from, int16_t to) {
    f1->StartMark = from;
    f1->PlayRangeStart = from;
    f1->PlayRangeEnd = to;
    Playing = -1;
    f1->PlaySelection();
    Playing = 0;
  }
  // Each column c holds a one-column note on track 0 whose key is 100 - c.
  static void ladder(int from, int to) {
    for (int c = from; c <= to; ++c) note(0, c, 27 + c);
  }
};

TEST_F(SequencerTest, EmptyScoreEndsAfterTwoPeriodsWithItsEndSteps) {
  f1->StartMark = 7;
  SelectionStart = 2;
  SelectionEnd = 4;
  const double t0 = now();
  f1->PlayAndStop_Click(0);
  EXPECT_NEAR(now() - t0, 2 * T100, 1e-4);
  EXPECT_EQ(f1->SongEnd, 0);
  EXPECT_EQ(dev->lines(), QStringList{"reset"});
  EXPECT_EQ(Playing, 0);
  EXPECT_EQ(f1->StartMark, 0);
  EXPECT_EQ(SelectionStart, -1);
  EXPECT_EQ(SelectionEnd, -1);
  EXPECT_TRUE(f1->MusicBox->isEnabled());
}

TEST_F(SequencerTest, SongEndFollowsTheLastNoteOfTheVisibleTracks) {
  note(0, 3, 60, 8);   // to column 10
  note(1, 9, 60, 3);   // to column 11
  note(2, 40, 60, 1);  // hidden
  f3->TrackHide[2]->SetValue(1);
  f1->FindSongEnd();
  EXPECT_EQ(f1->SongEnd, 12);
  f3->TrackHide[2]->SetValue(0);
  f1->FindSongEnd();
  EXPECT_EQ(f1->SongEnd, 41);
  // A negative cell other than -1 is a rest, not a note.
  f1->ClearNoteArrays();
  NoteArray.set(4, 700, -7);
  f1->FindSongEnd();
  EXPECT_EQ(f1->SongEnd, 0);
}

TEST_F(SequencerTest, ScoreUsingTheLastColumnReleasesItsNoteAtTheEnd) {
  Tempo = 1000;
  note(0, 999, 67, 2);  // columns 999 and 1000
  f1->PlayAndStop_Click(0);
  EXPECT_EQ(f1->SongEnd, 1001);
  // Column 1001 sounds nothing; the end steps release the note, then reset.
  EXPECT_EQ(dev->messages(), (std::vector<uint32_t>{176, 8368, 192, on(0, 60, 127), off(0, 60)}));
  EXPECT_EQ(dev->lines().last(), QStringLiteral("reset"));
}

TEST_F(SequencerTest, TransitionsBetweenCells) {
  // Start, held, new start with another instrument, rest; a held cell after silence stays silent.
  note(0, 0, 67, 2);
  note(0, 2, 65, 1);
  InstrumentArray.set(0, 2, 40);
  NoteArray.set(1, 1, 1060);  // held without a start
  note(1, 3, 60, 1);
  f1->PlayAndStop_Click(0);
  const std::vector<uint32_t> want{176, 8368, 192,  // instrument 0 for the first note
                                   on(0, 60, 127),  off(0, 60), 176, 8368, 192 + 40 * 256, on(0, 62, 127),
                                   off(1, 67),  // the held cell's release, though it never sounded
                                   off(0, 62),      176 + 1,    8368 + 1, 192 + 1,        on(1, 67, 127),
                                   off(1, 67)};
  EXPECT_EQ(dev->messages(), want);
}

TEST_F(SequencerTest, StopAndPauseWhileAColumnIsWaitedFor) {
  ladder(0, 20);
  // Stop during column 5's wait: column 5 sounds, the play ends one period later.
  at(5.5 * T100, [this] { f1->PlayAndStop_Click(1); });
  f1->PlayAndStop_Click(0);
  EXPECT_GT(onsetOf(95), 0);
  EXPECT_LT(onsetOf(94), 0);
  EXPECT_NEAR(now(), 7 * T100, 1e-3);
  EXPECT_EQ(f1->StartMark, 0);

  // Pause during column 5's wait: column 5 is not sounded and becomes the start mark.
  dev->clear();
  const double t0 = now();
  at(t0 + 5.5 * T100, [] { StopRequest = -1; });
  f1->PlayAndStop_Click(0);
  EXPECT_LT(onsetOf(95), 0);
  EXPECT_EQ(f1->StartMark, 5);
  EXPECT_EQ(Playing, 0);
  EXPECT_EQ(StopRequest, -1);
  EXPECT_EQ(dev->lines().last(), QStringLiteral("reset"));

  // Resume at the start mark.
  dev->clear();
  at(now() + 1.5 * T100, [this] { f1->PlayAndStop_Click(1); });
  f1->PlayAndStop_Click(0);
  ASSERT_FALSE(noteOns().empty());
  EXPECT_EQ(noteOns().front(), (std::pair<int, int>{0, 95}));
  EXPECT_EQ(StopRequest, 0);

  // A pause, then "Return to Start": the next play starts at column 0.
  dev->clear();
  at(now() + 3.5 * T100, [] { StopRequest = -1; });
  f1->PlayAndStop_Click(0);
  f1->RewindBut_Click();
  EXPECT_EQ(f1->StartMark, 0);
  dev->clear();
  at(now() + 1.5 * T100, [this] { f1->PlayAndStop_Click(1); });
  f1->PlayAndStop_Click(0);
  ASSERT_FALSE(noteOns().empty());
  EXPECT_EQ(noteOns().front(), (std::pair<int, int>{0, 100}));
}

// The interface thread held up during column 5's wait: the columns due meanwhile go out as soon as
// it runs again, and the columns after keep their places on the grid. Only a stall beyond a second
// starts the grid anew from the late column.
TEST_F(SequencerTest, ColumnsAfterALateOneKeepTheGridUnlessTheStallIsLong) {
  ladder(0, 30);
  struct Case {
    double stall;
    bool gridKept;
  };
  for (const Case c : {Case{0.3, true}, Case{0.9, true}, Case{1.5, false}}) {
    SCOPED_TRACE(c.stall);
    dev->clear();
    const double t0 = now();
    at(t0 + 5.5 * T100, [c] { platform::virtualclock::advance(c.stall); });
    f1->PlayAndStop_Click(0);
    const double back = 5.5 * T100 + c.stall;
    for (int k = 5; k <= 30; ++k) {
      const double grid = (k + 1) * T100;
      const double want = c.gridKept ? std::max(back, grid) : back + (k - 5) * T100;
      EXPECT_NEAR(onsetOf(100 - k) - t0, want, 1e-3) << "column " << k;
    }
  }
}

TEST_F(SequencerTest, LoopStartsOverWithAndWithoutThePositionDisplay) {
  ladder(0, 2);  // song end 3
  LoopPlay = -1;
  ShowPlayPosition = -1;
  at(11.5 * T100, [this] { f1->PlayAndStop_Click(1); });
  f1->PlayAndStop_Click(0);
  // Columns 0..3 per pass: passes start at 0, 4T, 8T.
  const std::vector<std::pair<int, int>> want{{0, 100}, {0, 99}, {0, 98}, {0, 100}, {0, 99},
                                              {0, 98},  {0, 100}, {0, 99}, {0, 98}};
  EXPECT_EQ(noteOns(), want);
  EXPECT_EQ(dev->lines().last(), QStringLiteral("reset"));

  // Position display off, selection 20..30 from the start mark: after column 30 it goes on at 20.
  f1->ClearNoteArrays();
  ladder(20, 30);
  dev->clear();
  ShowPlayPosition = 0;
  f1->StartMark = 20;
  f1->PlayRangeStart = 20;
  f1->PlayRangeEnd = 30;
  const double t0 = now();
  at(t0 + 13.5 * T100, [] { Playing = 0; });
  Playing = -1;
  f1->PlaySelection();
  Playing = 0;
  const std::vector<std::pair<int, int>> sel = noteOns();
  // The stop lands in the wait of the 14th column, which still sounds.
  ASSERT_EQ(sel.size(), 14u);
  EXPECT_EQ(sel[10], (std::pair<int, int>{0, 70}));
  EXPECT_EQ(sel[11], (std::pair<int, int>{0, 80}));
  EXPECT_EQ(sel[12], (std::pair<int, int>{0, 79}));
  EXPECT_EQ(sel[13], (std::pair<int, int>{0, 78}));
  // A selection play leaves the selection state alone.
  EXPECT_EQ(f1->StartMark, 20);
  EXPECT_EQ(f1->PlayRangeEnd, 30);
  EXPECT_EQ(f1->PlayingSelection, 0);
}

TEST_F(SequencerTest, ANoteHeldOverTheRangeEndIsReleasedBeforeTheNextPass) {
  note(0, 2, 60, 6);  // sounds from column 2 to 7, past the range end
  LoopPlay = -1;
  ShowPlayPosition = -1;
  f1->StartMark = 2;
  f1->PlayRangeStart = 2;
  f1->PlayRangeEnd = 4;
  const double t0 = now();
  at(t0 + 5.5 * T100, [] { Playing = 0; });
  Playing = -1;
  f1->PlaySelection();
  Playing = 0;
  // Every note-on of the key is preceded by the release of the one before.
  int sounding = 0;
  for (uint32_t m : dev->messages()) {
    if (m == on(0, 67, 127)) {
      EXPECT_EQ(sounding, 0) << "the key was struck again while still sounding";
      ++sounding;
    } else if (m == off(0, 67)) {
      sounding = 0;
    }
  }
  EXPECT_EQ(noteOns().size(), 2u);
  EXPECT_EQ(sounding, 0);
}

TEST_F(SequencerTest, LoopPassRefusedByANewTempoEndsAfterTheLastColumnsPeriod) {
  // The tempo changes mid-play to one a new pass refuses: the play ends one period after its last
  // column and releases what still sounds, though the refused pass had forgotten it.
  struct Case {
    bool selection;
    int16_t tempo;
    int lastColumn;  // the song's end (empty) or the selection's (key 60 still held)
  };
  for (const Case& c : {Case{false, 1, 3}, Case{true, 0, 5}}) {
    SCOPED_TRACE(c.tempo);
    f1->ClearNoteArrays();
    note(0, 0, 67, c.selection ? 10 : 3);
    dev->clear();
    LoopPlay = -1;
    ShowPlayPosition = -1;
    Tempo = 100;
    const double t0 = now();
    at(t0 + 1.5 * T100, [&] { Tempo = c.tempo; });
    if (c.selection) {
      f1->StartMark = 0;
      f1->PlayRangeStart = 0;
      f1->PlayRangeEnd = static_cast<int16_t>(c.lastColumn);
      Playing = -1;
      f1->PlaySelection();
      Playing = 0;
    } else {
      f1->PlayAndStop_Click(0);
    }
    EXPECT_NEAR(now() - t0, (c.lastColumn + 2) * T100, 1e-3);
    EXPECT_EQ(Playing, 0);
    const std::vector<uint32_t> m = dev->messages();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back(), off(0, 60));
  }
}

TEST_F(SequencerTest, SelectionPlayedDuringAPlayEndsItWithoutFurtherColumns) {
  ladder(0, 60);
  double nestedEnd = -1;
  size_t nestedMessages = 0;
  at(20.5 * T100, [&] {
    f1->StartMark = 3;
    f1->PlayRangeStart = 3;
    f1->PlayRangeEnd = 6;
    Playing = -1;
    f1->PlaySelection();
    Playing = 0;
    nestedEnd = now();
    nestedMessages = dev->messages().size();
  });
  f1->PlayAndStop_Click(0);
  ASSERT_GT(nestedEnd, 0);
  // The selection's four columns sounded on their own period.
  EXPECT_NEAR(nestedEnd - 20.5 * T100, 5 * T100, 1e-3);
  // The interrupted play ends at once, sounding nothing more than its note-offs and the reset.
  EXPECT_NEAR(now(), nestedEnd, 1e-3);
  const std::vector<uint32_t> m = dev->messages();
  for (size_t i = nestedMessages; i < m.size(); ++i) EXPECT_NE(m[i] & 0xF0, 0x90u) << std::hex << m[i];
  EXPECT_EQ(dev->lines().last(), QStringLiteral("reset"));
  EXPECT_EQ(Playing, 0);
}

TEST_F(SequencerTest, TempoWithoutAPlayablePeriodIsRefused) {
  note(0, 0, 67, 1);
  f1->PlayRangeStart = 0;
  f1->PlayRangeEnd = 5;
  for (int16_t tempo : {int16_t(1), int16_t(0), int16_t(-40)}) {
    SCOPED_TRACE(tempo);
    Tempo = tempo;
    const double t0 = now();
    f1->PlayAndStop_Click(0);
    EXPECT_EQ(Playing, 0);
    if (tempo <= 0) {
      Playing = -1;
      f1->PlaySelection();
      Playing = 0;
      EXPECT_EQ(f1->PlayingSelection, 0);
    }
    EXPECT_TRUE(dev->messages().empty());
    EXPECT_EQ(now(), t0);
    EXPECT_TRUE(f1->MusicBox->isEnabled());
  }
  // A selection without a usable range does nothing, even at a good tempo.
  Tempo = 100;
  f1->PlayRangeStart = 5;
  Playing = -1;
  f1->PlaySelection();
  Playing = 0;
  EXPECT_TRUE(dev->lines().isEmpty());
}

TEST_F(SequencerTest, SelectionPlaysFromTheStartMarkToTheRangeEnd) {
  ladder(0, 10);
  f1->StartMark = 3;
  f1->PlayRangeStart = 3;
  f1->PlayRangeEnd = 6;
  StopRequest = -1;  // a pending pause is discarded
  Playing = -1;
  f1->PlaySelection();
  Playing = 0;
  EXPECT_EQ(noteOns(), (std::vector<std::pair<int, int>>{{0, 97}, {0, 96}, {0, 95}, {0, 94}}));
  // Its last note is released, without a device reset.
  EXPECT_EQ(dev->messages().back(), off(0, 94));
  EXPECT_FALSE(dev->lines().contains(QStringLiteral("reset")));
  EXPECT_EQ(StopRequest, 0);
}

TEST_F(SequencerTest, SelectionPauseReleasesItsNotesAndTheControlsComeBack) {
  Wiz* wiz = Wiz::instance();
  ASSERT_EQ(WizardShown, -1);
  note(0, 0, 67, 10);
  PolyArray.set(1, 0, 1);  // a four-note chord held from column 0
  f1->PlayRangeStart = 0;
  f1->PlayRangeEnd = 9;
  bool lockedDuringPlay = false;
  at(2.5 * T100, [&] {
    lockedDuringPlay = !wiz->isEnabled() && !f1->MusicBox->isEnabled();
    StopRequest = -1;
  });
  Playing = -1;
  f1->DisableControls();
  f1->PlaySelection();
  Playing = 0;
  EXPECT_TRUE(lockedDuringPlay);
  EXPECT_TRUE(wiz->isEnabled());
  EXPECT_TRUE(f1->MusicBox->isEnabled());
  EXPECT_EQ(f1->StartMark, 2);
  EXPECT_EQ(f1->PlayingSelection, 0);
  // No device reset, but every key of the chord is released.
  EXPECT_FALSE(dev->lines().contains(QStringLiteral("reset")));
  const std::vector<uint32_t> m = dev->messages();
  ASSERT_GE(m.size(), 4u);
  EXPECT_EQ(std::vector<uint32_t>(m.end() - 4, m.end()),
            (std::vector<uint32_t>{off(0, 60), off(0, 64), off(0, 67), off(0, 72)}));
}

TEST_F(SequencerTest, RecorderProgressAndItsStopAtTheEnd) {
  Record* rec = Record::instance();
  ASSERT_EQ(RecorderShown, -1);
  note(0, 39, 67, 1);
  f1->FindSongEnd();
  ASSERT_EQ(f1->SongEnd, 40);
  const int full = rec->P2->width();
  int bar = -1;
  QString caption;
  at(20.5 * T100, [&] {
    bar = rec->L2->width();
    caption = rec->Status->Caption();
  });
  RecordingPlayback = -1;
  f1->PlayAndStop_Click(0);
  EXPECT_EQ(bar, full / 2);
  EXPECT_EQ(caption, QStringLiteral("50 %"));
  EXPECT_EQ(rec->L2->width(), 1);
  EXPECT_EQ(RecordingPlayback, 0);
  EXPECT_EQ(rec->Erbox->Caption(), QStringLiteral("Recording Stopped!"));  // the stop reports in the status line
  EXPECT_EQ(f1->PlayedColumnCount, 0);
}

// The recorder's progress display through a play's other ends: a pause keeps what it shows, a
// refused play leaves it alone, a selection counts against its range end and is cleared at its end.
TEST_F(SequencerTest, RecorderProgressAfterPauseRefusalAndSelection) {
  Record* rec = Record::instance();
  note(0, 39, 67, 1);
  const int full = rec->P2->width();
  struct Case {
    const char* name;
    int16_t tempo;
    bool selection;
    double pauseAt;        // periods into the play; 0: none
    double lookAt;         // periods into the play at which the display is read
    int barSeen, barAfter;  // pixels
    const char* captionSeen;
    const char* captionAfter;
  };
  const Case cases[] = {
      {"pause", 100, false, 20.5, 19.5, full * 19 / 40, full / 2, "48 %", "50 %"},
      {"refused", 1, false, 0, 0, -1, 37, "", "before"},
      {"selection", 100, true, 0, 10.5, (full * 10 + 15) / 30, 1, "33 %", ""},
  };
  for (const Case& c : cases) {
    Tempo = c.tempo;
    StopRequest = 0;
    f1->PlayedColumnCount = 0;
    rec->L2->resize(37, rec->L2->height());
    rec->Status->SetCaption(QStringLiteral("before"));
    int bar = -1;
    QString caption;
    const double t0 = now();
    if (c.pauseAt > 0) at(t0 + c.pauseAt * T100, [] { StopRequest = -1; });
    if (c.lookAt > 0)
      at(t0 + c.lookAt * T100, [&] {
        bar = rec->L2->width();
        caption = rec->Status->Caption();
      });
    if (c.selection) playSelection(20, 30);
    else f1->PlayAndStop_Click(0);
    EXPECT_EQ(bar, c.barSeen) << c.name;
    EXPECT_EQ(caption, QString::fromLatin1(c.captionSeen)) << c.name;
    EXPECT_EQ(rec->L2->width(), c.barAfter) << c.name;
    EXPECT_EQ(rec->Status->Caption(), QString::fromLatin1(c.captionAfter)) << c.name;
  }
  StopRequest = 0;
}

TEST_F(SequencerTest, RecorderUnloadClosesTheDeviceAndRestoresThePositionDisplay) {
  Record::instance();
  SaveSetting(AppName, Section, QStringLiteral("Playing position"), QStringLiteral("True"));
  ShowPlayPosition = 0;  // as while it records the score
  Record::unloadForm();
  EXPECT_EQ(RecorderShown, 0);
  EXPECT_EQ(ShowPlayPosition, -1);
  EXPECT_EQ(dev->lines(), QStringList{"close"});
}

TEST_F(SequencerTest, NoScoreValueSendsAMalformedMessage) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> any(-32768, 32767);
  for (int c = 0; c <= 60; ++c)
    for (int t = 0; t < TrackCount; ++t) {
      NoteArray.set(t, c, static_cast<int16_t>(c % 3 == 0 ? any(rng) : (c % 3 == 1 ? rng() % 128 : any(rng) % 1200)));
      InstrumentArray.set(t, c, static_cast<int16_t>(any(rng)));
      VolumeArray.set(t, c, static_cast<int16_t>(any(rng)));
      if (t < 9) PolyArray.set(t, c, static_cast<int16_t>(c % 2 ? any(rng) : rng() % 9));
    }
  f3->Ch[3]->SetValue(1);
  Tempo = 1000;
  f1->PlayAndStop_Click(0);
  ASSERT_GT(dev->messages().size(), 50u);
  for (uint32_t m : dev->messages()) {
    EXPECT_GE(m & 0xFF, 0x80u) << std::hex << m;
    EXPECT_LT((m >> 8) & 0xFF, 0x80u) << std::hex << m;
    EXPECT_LT((m >> 16) & 0xFF, 0x80u) << std::hex << m;
    EXPECT_EQ(m >> 24, 0u) << std::hex << m;
  }
}

TEST_F(SequencerTest, ClosingTheMainWindowDuringAPlayEndsTheProgramWithNoWindowBack) {
  ladder(0, 60);
  f3->Show();
  f1->Show();
  for (int i = 0; i < 5; ++i) platform::DoEvents();  // the activations stop all sound: before the play
  QPointer<Form1> first(f1);
  // The title bar's close image, clicked while the song plays.
  at(now() + 5.5 * T100, [this] { QTest::mouseClick(f1->imgTitleClose, Qt::LeftButton); });
  const double t0 = now();
  f1->PlayAndStop_Click(0);
  EXPECT_LT(now() - t0, 10 * T100) << "the play ends with the program";
  EXPECT_TRUE(platform::programEnding());
  EXPECT_FALSE(Form1::isLoaded());
  EXPECT_FALSE(Form3::isLoaded());
  EXPECT_TRUE(platform::loadedForms().empty());
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible()) << w->metaObject()->className() << " is shown";
  // Even asked for by name, no window loads any more; the caller still gets a usable window.
  Form3* late = Form3::instance();
  ASSERT_NE(late, nullptr);
  EXPECT_FALSE(late->isVisible());
  EXPECT_FALSE(Form3::isLoaded());
  EXPECT_FALSE(Form1::isLoaded());
  platform::destroyPendingNow();
  EXPECT_TRUE(first.isNull());
}
