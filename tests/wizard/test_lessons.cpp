// The wizard's seven lessons, clicked step by step on the virtual clock, checked where their
// actions land: the score, the chord and percussion rows, the tempo, the toolbars, the saved
// files and the recorder.
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <set>

#include "core/Form1.h"
#include "core/Module1.h"
#include "core/clsDialog.h"
#include "frame/Form2.h"
#include "frame/Form3.h"
#include "frame/FrmInst.h"
#include "platform/Clock.h"
#include "platform/MidiOut.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingKeys.h"
#include "platform/Settings.h"
#include "platform/Windowing.h"
#include "recorder/Record.h"
#include "tests/testing.h"
#include "tests/wizard/wizard_fixture.h"
#include "wizard/MediaFiles.h"
#include "recorder/modMultimedia.h"
#include "synth/frmsynth.h"
#include "wizard/Wiz.h"
#include "wizard/frminfo.h"

namespace {

using WizLessons::Lesson;

// Runs fn on the window once it shows (a modal dialog the step opened); gives up after a while.
template <class W>
void whenShown(std::function<void(W*)> fn, int tries = 5000) {
  QTimer::singleShot(0, [fn, tries] {
    if (W::isLoaded() && W::instance()->isVisible()) fn(W::instance());
    else if (tries > 0) whenShown<W>(fn, tries - 1);
  });
}

class LessonTest : public WizardFixture {
 protected:
  void SetUp() override {
    WizardFixture::SetUp();
    trace.clear();
    modMultimedia::CommandTrace = &trace;
    w = Wiz::instance();
    w->Show();
    w->Check1->SetValue(0);
  }
  void TearDown() override {
    modMultimedia::CommandTrace = nullptr;
    WizardFixture::TearDown();
  }
  // A user's click on step label k of the lesson.
  void clickStep(Lesson l, int16_t k) {
    platform::Label* label = w->StepLabel(l, k);
    ASSERT_NE(label, nullptr) << k;
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  }
  void clickSteps(Lesson l, std::initializer_list<int16_t> ks) {
    for (int16_t k : ks) clickStep(l, k);
  }
  static std::set<int> noteStarts(int track, int upTo) {
    std::set<int> out;
    for (int c = 0; c <= upTo; ++c)
      if (Module1::IsNoteStart(Module1::NoteArray.get(track, c))) out.insert(c);
    return out;
  }
  static std::vector<int16_t> column(int track, int from, int count) {
    std::vector<int16_t> v;
    for (int c = from; c < from + count; ++c) v.push_back(Module1::NoteArray.get(track, c));
    return v;
  }
  Wiz* w = nullptr;
  QStringList trace;  // the recorder's command strings
};

TEST_F(LessonTest, EveryStepLabelHasItsCaptionAndAStep) {
  struct Case {
    Lesson lesson;
    std::vector<int16_t> indices;
  };
  const Case cases[] = {{WizLessons::Composition, {0, 1, 2, 3, 4, 5, 6, 7}},
                        {WizLessons::Polyphonics, {0, 1, 2, 3, 4, 5, 6, 7}},
                        {WizLessons::Percussion, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                        {WizLessons::Editing, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                        {WizLessons::Recording, {1, 2, 3, 4, 5, 7, 8, 9}},
                        {WizLessons::Midi, {1, 2, 3, 4, 5}},
                        {WizLessons::Setup, {1, 2, 3, 4, 5, 6, 7}}};
  for (const Case& c : cases)
    for (int16_t k : c.indices) {
      SCOPED_TRACE(QStringLiteral("lesson %1 step %2").arg(c.lesson).arg(k).toStdString());
      ASSERT_TRUE(WizLessons::Steps(c.lesson).count(k));
      EXPECT_EQ(w->StepLabel(c.lesson, k)->Caption(), WizLessons::Steps(c.lesson).at(k).caption);
      EXPECT_FALSE(WizLessons::Steps(c.lesson).at(k).tip.isEmpty());
    }
  EXPECT_EQ(w->StepLabel(WizLessons::Recording, 5)->Caption(), QStringLiteral("b. Click \"Record\"......."));
  EXPECT_EQ(w->StepLabel(WizLessons::Polyphonics, 5)->Caption(), QStringLiteral("6. Select chord name - \"Major\"........"));
  EXPECT_FALSE(WizLessons::Steps(WizLessons::Recording).count(6));  // a caption only
}

TEST_F(LessonTest, TipsShowTheLessonsOwnTextsBesideTheirStep) {
  const QString close = QStringLiteral(
      "Close this window to continue. (Double-click on it or click the X button).This step will then be performed "
      "automatically.");
  struct Case {
    Lesson lesson;
    int16_t index;
    QString text;
  };
  const Case cases[] = {
      {WizLessons::Setup, 7,
       QStringLiteral("To play the notes, click button #5 (Play). \r\nThis step will be performed automatically when you "
                      "close this window.")},
      {WizLessons::Editing, 9,
       QStringLiteral("To paste a selection to another location, overwriting any other notes already there, place the "
                      "cursor on the starting point of the new location, and click the left mouse button. A colored "
                      "column shows the new starting point. \r\nNext, click button #4, 'Paste/Overwrtie' to perform the "
                      "function.") + close},
      {WizLessons::Editing, 3,
       QStringLiteral("To delete an individual note, move your cursor into the column space occupied by the note tobe "
                      "deleted.\r\nThen click the right mouse button to delete the note.\r\n") + close},
      {WizLessons::Recording, 8,
       QStringLiteral("First, we'll load a MID file. In the Recording toolbar, click the 'Open File' button, and follow "
                      "the prompts to load a file for recording.") + close},
      {WizLessons::Polyphonics, 2,
       QStringLiteral("Draw a few notes on the staff, on Channel 1.\r\nThis step will be performed automatically when you "
                      "close this window.")},
      {WizLessons::Percussion, 4,
       QStringLiteral("On the Setup toolbar (Button #9 on the main toolbar)\r\nClick Channel 2 in the Percussion group, "
                      "to open it.\r\n") + close},
      {WizLessons::Composition, 2,
       QStringLiteral("Select channels using the Setup toolbar (Button #9 on the main toolbar), which is normally always "
                      "open.\r\nClick Channel 2 in the Instrument group, to open it.\r\n") + close},
      {WizLessons::Midi, 2,
       QStringLiteral("Now save the score in MID format. You will be prompted to enter a file name, then click 'OK'. \r\n"
                      "If you do not wish to save the file, click 'Cancel' ") + close},
  };
  w->Check1->SetValue(1);
  w->Move(3000, 1500);
  // The steps' actions are not what this test is about.
  for (const Case& c : cases) WizLessons::Steps(c.lesson)[c.index].actions = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    QString shown;
    int shownTop = 0;
    whenShown<frminfo>([&](frminfo* f) {
      shown = f->Label1->Caption();
      shownTop = f->Top();
      f->imgTitleClose_Click();
    });
    clickStep(c.lesson, c.index);
    EXPECT_EQ(shown, c.text);
    EXPECT_NEAR(shownTop, 1500 + w->StepLabel(c.lesson, c.index)->y() * 15 + 1500, 14);
  }
}

TEST_F(LessonTest, SetupLessonSetsTempoChannelInstrumentsAndGivesTheSampleThePickedInstrument) {
  Form2::instance()->Show();
  clickStep(WizLessons::Setup, 1);
  ASSERT_TRUE(Form3::isLoaded());
  Form3* f3 = Form3::instance();
  EXPECT_TRUE(f3->isVisible());
  EXPECT_EQ(f3->SSTab1->currentIndex(), 2);
  EXPECT_FALSE(Form2::isLoaded());  // an open editing toolbar is closed

  const float thumb = f3->TempoPtrLeft;
  clickStep(WizLessons::Setup, 2);
  EXPECT_EQ(Module1::Tempo, 70);
  EXPECT_EQ(f3->TempoPtrLeft, thumb);  // the slider's pointer stays

  clickStep(WizLessons::Setup, 3);
  EXPECT_EQ(Module1::CurrentTrack, 1);
  EXPECT_TRUE(f3->TrackSel[1]->Value());
  EXPECT_EQ(f3->SSTab1->currentIndex(), 0);

  whenShown<FrmInst>([](FrmInst* d) {
    d->LstInstruments->SetListIndex(40);
    d->CmdOk_Click();
  });
  clickStep(WizLessons::Setup, 4);
  EXPECT_FALSE(f3->isVisible());
  EXPECT_EQ(f1->TrackInstrument[1], 40);

  whenShown<FrmInst>([](FrmInst* d) {
    d->LstInstruments2->SetListIndex(3);
    d->LstInstruments2_DblClick();
  });
  Module1::CurrentTrack = 8;
  clickStep(WizLessons::Setup, 5);
  EXPECT_EQ(f1->TrackInstrument[8], 131);

  Form2::instance()->Show();
  clickStep(WizLessons::Setup, 6);
  EXPECT_TRUE(Form2::isLoaded());  // this step leaves the editing toolbar open
  EXPECT_EQ(Module1::Tempo, 80);
  EXPECT_EQ(Module1::CurrentTrack, 1);
  EXPECT_EQ(Module1::NoteArray.get(1, 0), 70);
  for (int c = 0; c <= 35; ++c) EXPECT_EQ(Module1::InstrumentArray.get(1, c), 40) << c;
  // Track 7 is melodic: no drum index lands in its instrument cells.
  for (int c = 0; c <= 35; ++c) EXPECT_EQ(Module1::InstrumentArray.get(7, c), 0) << c;
  // The drum line keeps the sample's drums.
  EXPECT_EQ(Module1::InstrumentArray.get(8, 0), 132);

  platform::midi::scripted()->clear();
  clickStep(WizLessons::Setup, 7);
  EXPECT_FALSE(Form2::isLoaded());
  EXPECT_EQ(Module1::Playing, 0);
  int noteOns = 0;
  for (uint32_t m : platform::midi::scripted()->messages())
    if ((m & 0xF0) == 0x90 && ((m >> 16) & 0xFF) > 0) ++noteOns;
  EXPECT_GT(noteOns, 20);  // the sample played through

  // A cancelled pick reads the stored instrument again for the channel.
  platform::saveSetting(platform::keys::Intrumentval, QStringLiteral("33"));
  whenShown<FrmInst>([](FrmInst* d) { d->CmdCancel_Click(); });
  clickStep(WizLessons::Setup, 4);
  EXPECT_EQ(Module1::CurrentTrack, 1);
  EXPECT_EQ(f1->TrackInstrument[1], 33);
}

TEST_F(LessonTest, CompositionLessonInOrderEndsWithTheFullSampleAndSavesIt) {
  Form3::instance()->Hide();
  clickSteps(WizLessons::Composition, {0, 1});
  EXPECT_FALSE(Form3::instance()->isVisible());  // tips off: no toolbar shown
  EXPECT_EQ(Module1::NoteArray.get(0, 0), 60);
  clickSteps(WizLessons::Composition, {2, 3});
  EXPECT_EQ(Module1::CurrentTrack, 1);
  EXPECT_EQ(Module1::NoteArray.get(1, 0), 63);
  clickStep(WizLessons::Composition, 4);
  EXPECT_EQ(f1->Beatbox->height(), 48);
  EXPECT_EQ(Module1::CurrentTrack, 8);
  EXPECT_TRUE(Form3::instance()->TrackSel[8]->Value());
  EXPECT_FALSE(Form3::instance()->TrackSel[1]->Value());
  clickSteps(WizLessons::Composition, {5, 6});
  for (int t : {0, 1, 2, 8}) EXPECT_FALSE(noteStarts(t, 40).empty()) << t;
  EXPECT_EQ(Module1::Playing, 0);

  prompts->fileAnswers.push_back({tempPath(QStringLiteral("mine.sng")), 2});
  clickStep(WizLessons::Composition, 7);
  ASSERT_TRUE(QFileInfo::exists(tempPath(QStringLiteral("mine.sng"))));
  f1->ClearNoteArrays();
  f1->OpenFile(tempPath(QStringLiteral("mine.sng")));
  EXPECT_EQ(Module1::Tempo, 70);
  EXPECT_EQ(Module1::NoteArray.get(2, 0), 67);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);

  // With tips on, step 1 shows the setup toolbar before its tip.
  Form3::instance()->Hide();
  w->Check1->SetValue(1);
  bool toolbarShown = false;
  whenShown<frminfo>([&](frminfo* f) {
    toolbarShown = Form3::isLoaded() && Form3::instance()->isVisible();
    f->Label1_Click();
  });
  clickStep(WizLessons::Composition, 1);
  EXPECT_TRUE(toolbarShown);
}

TEST_F(LessonTest, ChordsLessonMarksAndClearsTheChordRow) {
  clickSteps(WizLessons::Polyphonics, {0, 2});
  EXPECT_EQ(Module1::NoteArray.get(0, 0), 60);
  clickStep(WizLessons::Polyphonics, 3);
  EXPECT_EQ(Form3::instance()->SSTab1->currentIndex(), 1);
  Form3::instance()->Combo3->SetListIndex(2);
  clickStep(WizLessons::Polyphonics, 4);
  EXPECT_EQ(Form3::instance()->Ch[0]->Value(), 1);
  EXPECT_EQ(Module1::PolyArray.get(1, 0), 3);  // the chord list's entry + 1
  EXPECT_EQ(Module1::PolyArray.get(1, Module1::MaxColumn), 3);
  clickStep(WizLessons::Polyphonics, 7);
  EXPECT_EQ(Form3::instance()->Ch[0]->Value(), 0);
  for (int c : {0, 500, int(Module1::MaxColumn)}) EXPECT_EQ(Module1::PolyArray.get(1, c), 0) << c;

  // Step 6 marks the current track Major in every column; a percussion track has no chord row,
  // so the lesson's channel 1 gets the marks.
  struct Case {
    int16_t track;
    int row;
  };
  for (const Case& c : {Case{2, 3}, Case{7, 8}, Case{8, 1}, Case{12, 1}}) {
    SCOPED_TRACE(c.track);
    for (int r = 0; r < Module1::PolyRows; ++r)
      for (int col = 0; col <= Module1::MaxColumn; ++col) Module1::PolyArray.set(r, col, 0);
    f1->Label8_Click(c.track);
    clickStep(WizLessons::Polyphonics, 5);
    EXPECT_EQ(Form3::instance()->Combo3->ListIndex(), 0);
    EXPECT_EQ(Module1::PolyArray.get(c.row, 0), 1);
    EXPECT_EQ(Module1::PolyArray.get(c.row, Module1::MaxColumn), 1);
    EXPECT_EQ(Form3::instance()->Ch[0]->Value(), 0);
  }
}

TEST_F(LessonTest, MidiLessonSavesAMidiFileAndPlaysOnlyMidiFiles) {
  Form3::instance()->Hide();
  clickStep(WizLessons::Midi, 1);
  EXPECT_FALSE(Form3::instance()->isVisible());
  EXPECT_FALSE(noteStarts(8, 40).empty());

  prompts->fileAnswers.push_back({tempPath(QStringLiteral("tune.mid")), 1});
  clickStep(WizLessons::Midi, 2);
  EXPECT_EQ(readFile(tempPath(QStringLiteral("tune.mid"))).left(4), QByteArray("MThd"));
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  clickStep(WizLessons::Midi, 2);  // cancelled: nothing more written, the wizard on top again
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);

  clickStep(WizLessons::Midi, 3);
  ASSERT_TRUE(Record::isLoaded());
  EXPECT_TRUE(Record::instance()->isVisible());
  prompts->fileAnswers.push_back({tempPath(QStringLiteral("tune.mid")), 1});
  clickStep(WizLessons::Midi, 4);
  EXPECT_EQ(prompts->count(platform::PromptRecord::OpenFile), 1);
  EXPECT_EQ(Record::instance()->Text6->Text(), tempPath(QStringLiteral("tune.mid")));

  // The saved sample plays its true length in real time: a one-bar file keeps the cases short.
  f1->ClearNoteArrays();
  Module1::NoteArray.set(0, 0, 67);
  f1->ScorePath = tempPath(QStringLiteral("tune.mid"));
  ASSERT_TRUE(f1->MidiFile());
  struct Case {
    const char* box;
    bool plays;
  };
  for (const Case& c : {Case{"tune.mid", true}, Case{"TUNE.MID", true}, Case{"tune.sng", false}, Case{"", false}}) {
    SCOPED_TRACE(c.box);
    trace.clear();
    Module1::StopRequest = -1;
    const QString box = *c.box ? tempPath(QString::fromLatin1(c.box)) : QString();
    if (c.plays) QFile::copy(tempPath(QStringLiteral("tune.mid")), box);
    Record::instance()->Text6->SetText(box);
    clickStep(WizLessons::Midi, 5);
    // The recorder's player opens and plays the file (to its end on the virtual clock).
    EXPECT_EQ(!trace.filter(QStringLiteral("play audiomp3")).isEmpty(), c.plays) << trace.join(QLatin1Char('|')).toStdString();
    if (!c.plays) {
      EXPECT_EQ(Module1::StopRequest, -1);
    }
  }
}

TEST_F(LessonTest, EditingLessonDrawsErasesCopiesCutsDuplicatesAndInsertsSpaces) {
  clickStep(WizLessons::Editing, 1);
  EXPECT_EQ(f1->Beatbox->height(), 12);
  EXPECT_EQ(Module1::CurrentTrack, 0);
  EXPECT_EQ(noteStarts(0, 20), (std::set<int>{0, 1, 2, 3, 5, 6, 7, 8, 9}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  clickStep(WizLessons::Editing, 3);
  EXPECT_EQ(noteStarts(0, 20), (std::set<int>{0, 1, 2, 3, 5, 6}));
  clickStep(WizLessons::Editing, 4);
  EXPECT_EQ(noteStarts(0, 20), (std::set<int>{0, 1, 2, 3, 5, 6, 7, 8, 9}));
  EXPECT_EQ(Module1::NoteArray.get(0, 7), Module1::NoteArray.get(0, 9));  // one pitch row

  clickStep(WizLessons::Editing, 6);
  ASSERT_TRUE(Form2::isLoaded());
  EXPECT_EQ(Form2::instance()->ToolbarDrawMode, 0);
  EXPECT_EQ(Form2::instance()->x(), 0);
  EXPECT_EQ(f1->EditMode, 0);
  clickStep(WizLessons::Editing, 7);  // already in select mode: it stays there
  EXPECT_EQ(Form2::instance()->ToolbarDrawMode, 0);

  clickStep(WizLessons::Editing, 8);
  EXPECT_EQ(Module1::SelectionStart, 1);
  EXPECT_EQ(Module1::SelectionEnd, 7);
  EXPECT_TRUE(noteStarts(0, 20).count(1));  // a selection, not a note
  EXPECT_EQ(f1->EditMode, 0);

  const std::vector<int16_t> selected = column(0, 1, 7);
  clickStep(WizLessons::Editing, 9);
  EXPECT_EQ(column(0, 12, 7), selected);

  const std::vector<int16_t> beforeCut = column(0, 0, 30);
  clickStep(WizLessons::Editing, 10);
  // Columns 0..6 were cut, the rest moved left, and the cut was put back in at column 11.
  EXPECT_EQ(column(0, 11, 7), std::vector<int16_t>(beforeCut.begin(), beforeCut.begin() + 7));
  EXPECT_EQ(column(0, 0, 4), std::vector<int16_t>(beforeCut.begin() + 7, beforeCut.begin() + 11));

  EXPECT_LT(*noteStarts(0, 1000).rbegin(), 30);
  clickStep(WizLessons::Editing, 11);
  EXPECT_EQ(Module1::DuplicateTotal, 70);
  EXPECT_EQ(Module1::DuplicateCycle, 8);
  EXPECT_EQ(Module1::DuplicatePlayable, 8);
  EXPECT_EQ(Form2::instance()->Text3->Text(), QStringLiteral("70"));
  // The motif is repeated over about 70 columns, not the whole score; the start mark goes back to 0.
  const std::set<int> starts = noteStarts(0, 1000);
  ASSERT_FALSE(starts.empty());
  EXPECT_GE(*starts.rbegin(), 40);
  EXPECT_LT(*starts.rbegin(), 100);
  EXPECT_EQ(f1->StartMark, 0);

  const std::vector<int16_t> beforeInsert = column(0, 0, 40);
  clickStep(WizLessons::Editing, 12);
  EXPECT_FALSE(Form2::isLoaded());
  EXPECT_EQ(column(0, 0, 2), std::vector<int16_t>(beforeInsert.begin(), beforeInsert.begin() + 2));
  EXPECT_EQ(column(0, 2, 10), std::vector<int16_t>(10, -1));
  EXPECT_EQ(column(0, 12, 20), std::vector<int16_t>(beforeInsert.begin() + 2, beforeInsert.begin() + 22));
  EXPECT_EQ(platform::settingText(platform::keys::Notes), QStringLiteral("70"));
  EXPECT_EQ(platform::settingText(platform::keys::Repeat), QStringLiteral("8"));
  EXPECT_EQ(platform::settingText(platform::keys::Spaces), QStringLiteral("10"));
  EXPECT_EQ(f1->EditMode, 0);
}

TEST_F(LessonTest, PercussionLessonBuildsThreeDrumLanesAndDuplicatesThem) {
  auto pickDrum = [](int entry) {
    whenShown<FrmInst>([entry](FrmInst* d) {
      d->LstInstruments2->SetListIndex(entry);
      d->LstInstruments2_DblClick();
    });
  };
  Form2::instance()->Show();
  clickStep(WizLessons::Percussion, 1);
  EXPECT_FALSE(Form2::isLoaded());  // every step closes the editing toolbar
  EXPECT_EQ(f1->Beatbox->height(), 48);
  EXPECT_EQ(Module1::CurrentTrack, 8);
  pickDrum(3);
  clickSteps(WizLessons::Percussion, {2, 3});
  EXPECT_EQ(f1->TrackInstrument[8], 131);
  clickStep(WizLessons::Percussion, 4);
  EXPECT_EQ(Module1::CurrentTrack, 10);
  pickDrum(7);
  clickSteps(WizLessons::Percussion, {5, 6, 7});
  EXPECT_EQ(f1->TrackInstrument[10], 135);
  pickDrum(11);
  clickSteps(WizLessons::Percussion, {8, 9});
  EXPECT_EQ(noteStarts(8, 20), (std::set<int>{1, 2, 4, 5, 7}));
  EXPECT_EQ(noteStarts(10, 20), (std::set<int>{1, 2, 4, 5, 7, 8, 10, 11}));
  EXPECT_EQ(noteStarts(11, 20), (std::set<int>{3, 4, 5, 10, 11, 12, 17, 18}));
  EXPECT_EQ(Module1::InstrumentArray.get(11, 3), 139);

  clickStep(WizLessons::Percussion, 10);
  EXPECT_FALSE(Form2::isLoaded());
  EXPECT_EQ(platform::settingText(platform::keys::Notes), QStringLiteral("63"));
  EXPECT_EQ(platform::settingText(platform::keys::Beats), QStringLiteral("8"));
  for (int t : {8, 10}) {
    EXPECT_EQ(column(t, 8, 8), column(t, 0, 8)) << t;
    EXPECT_EQ(column(t, 48, 8), column(t, 0, 8)) << t;
  }
  EXPECT_EQ(f1->EditMode, 0);  // the toolbar's unload put the tablet back to draw mode
  EXPECT_EQ(f1->Beatbox->height(), 48);

  Module1::ShowPlayPosition = 0;
  clickStep(WizLessons::Percussion, 11);
  EXPECT_EQ(Module1::ShowPlayPosition, -1);
  EXPECT_EQ(Module1::Playing, 0);
}

TEST_F(LessonTest, RecordingLessonSetsUpTheRecorderAndRecordsBothSources) {
  f1->Label8_Click(0);
  w->LoadSampleScore(101);
  clickStep(WizLessons::Recording, 1);
  EXPECT_TRUE(noteStarts(0, 40).empty());
  ASSERT_TRUE(Record::isLoaded());
  Record* r = Record::instance();
  EXPECT_TRUE(r->isVisible());

  r->Check2->SetValue(0);
  r->Check3->SetValue(0);
  r->Check4->SetValue(1);
  clickStep(WizLessons::Recording, 2);
  EXPECT_EQ(r->Check2->Value(), 1);
  EXPECT_EQ(r->Check3->Value(), 1);
  EXPECT_EQ(r->Check4->Value(), 0);
  EXPECT_EQ(r->SSTab1->currentIndex(), 0);

  for (int round = 0; round < 2; ++round) {  // the sample is written again for the second load
    f1->ClearNoteArrays();
    clickStep(WizLessons::Recording, 4);
    EXPECT_EQ(Module1::NoteArray.get(2, 0), 67);
    EXPECT_EQ(r->Text6->Text(), media(QStringLiteral("104.sng")));
    EXPECT_FALSE(QFileInfo::exists(media(QStringLiteral("104.sng"))));
    EXPECT_TRUE(r->Optsourcesng->Value());
  }
  // The recordings go to the names chosen in the save dialog.
  prompts->fileAnswers.push_back({tempPath(QStringLiteral("score.wav")), 1});
  clickStep(WizLessons::Recording, 5);
  EXPECT_TRUE(trace.contains(QStringLiteral("save capture ") + tempPath(QStringLiteral("score.wav"))))
      << trace.join(QLatin1Char('|')).toStdString();
  // Step 2 turned on encoding with the WAV file's deletion: the recording ends as an MP3 file.
  EXPECT_TRUE(QFileInfo::exists(tempPath(QStringLiteral("score.mp3"))));
  EXPECT_FALSE(QFileInfo::exists(tempPath(QStringLiteral("score.wav"))));

  QFile::remove(media(QStringLiteral("333.mid")));
  const std::vector<int16_t> score = column(2, 0, 40);
  clickStep(WizLessons::Recording, 8);
  EXPECT_EQ(r->Text6->Text(), media(QStringLiteral("333.mid")));
  EXPECT_TRUE(QFileInfo::exists(media(QStringLiteral("333.mid"))));
  EXPECT_TRUE(r->Optsourcemid->Value());
  EXPECT_EQ(column(2, 0, 40), score);
  // The sample plays its true length in real time: a one-bar file in its place keeps the test short.
  {
    const auto notes = Module1::NoteArray;
    f1->ClearNoteArrays();
    Module1::NoteArray.set(0, 0, 67);
    f1->ScorePath = media(QStringLiteral("333.mid"));
    ASSERT_TRUE(f1->MidiFile());
    Module1::NoteArray = notes;
  }
  prompts->fileAnswers.push_back({tempPath(QStringLiteral("file.wav")), 1});
  clickStep(WizLessons::Recording, 9);
  EXPECT_TRUE(trace.contains(QStringLiteral("save capture ") + tempPath(QStringLiteral("file.wav"))))
      << trace.join(QLatin1Char('|')).toStdString();
  EXPECT_FALSE(trace.filter(QStringLiteral("open ")).filter(QStringLiteral("333.mid")).isEmpty());
}

TEST_F(LessonTest, AStepIgnoresClicksWhileItRunsAndStopsWhenTheWizardCloses) {
  // A click on another step during step 1's waits is ignored.
  int others = 0;
  WizLessons::Steps(WizLessons::Editing)[2].actions = [&](Wiz&) { ++others; };
  QTimer::singleShot(0, [this] { clickStep(WizLessons::Editing, 2); });
  clickStep(WizLessons::Editing, 1);
  EXPECT_EQ(others, 0);
  EXPECT_EQ(noteStarts(0, 20).size(), 9u);
  clickStep(WizLessons::Editing, 2);
  EXPECT_EQ(others, 1);

  // Closing the wizard in the middle of the step leaves the rest of its clicks undone.
  QTimer::singleShot(0, [this] { QTest::mouseClick(w->imgTitleClose, Qt::LeftButton); });
  clickStep(WizLessons::Editing, 1);
  EXPECT_FALSE(Wiz::isLoaded());
  EXPECT_TRUE(noteStarts(0, 20).empty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // So does the program's end, and nothing loads a window again.
  w = Wiz::instance();
  w->Check1->SetValue(0);
  Module1::DuplicateTotal = 0;
  QTimer::singleShot(0, [] { platform::endProgram(); });
  clickStep(WizLessons::Percussion, 10);
  EXPECT_NE(Module1::DuplicateTotal, 63);
}

// What a window manager does with the activation: it never gives it to a window that refuses the
// focus (the offscreen platform activates every window it shows), and a window that holds it as it
// closes hands it on, not to a tool window such as the wizard, so to the main window, whose
// activation stops all sound.
class ActivationFallback : public QObject {
 public:
  ActivationFallback() { qApp->installEventFilter(this); }
  ~ActivationFallback() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* window = qobject_cast<QWidget*>(o);
    if (!window || !window->isWindow()) return false;
    if (e->type() == QEvent::WindowActivate && !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
      active_ = window;
    // It acts on the closing after the requests the program made before it.
    if (e->type() == QEvent::Hide && active_ == window && window != Form1::instance())
      QTimer::singleShot(0, this, [this, closing = QPointer<QWidget>(window)] {
        if (active_ != closing || !Form1::isLoaded()) return;
        active_ = nullptr;
        Form1::instance()->activateWindow();
      });
    return false;
  }

 private:
  QPointer<QWidget> active_;
};

int noteOns(const std::vector<uint32_t>& messages) {
  int n = 0;
  for (uint32_t m : messages) n += (m & 0xF0) == 0x90 && ((m >> 16) & 0x7F) != 0;
  return n;
}

TEST_F(LessonTest, WithTipsOnEveryPlayAndRecordStepSoundsOnceItsTipIsClosed) {
  ActivationFallback windowManager;
  // Recording steps 5 and 9 record what steps 4 and 8 put in the recorder; the MIDI file plays
  // through the recorder's player, not the device. A one-bar file keeps the real-time play short.
  f1->ClearNoteArrays();
  Module1::NoteArray.set(0, 0, 67);
  f1->ScorePath = tempPath(QStringLiteral("bar.mid"));
  ASSERT_TRUE(f1->MidiFile());
  struct Case {
    Lesson lesson;
    int16_t step;
    bool closeBox;  // else a click on the text
    int16_t prepare = -1;  // a recording step run first, tips off
    bool midiFile = false;
  };
  const Case cases[] = {
      {WizLessons::Setup, 7, true},         {WizLessons::Composition, 6, true},
      {WizLessons::Composition, 6, false},  {WizLessons::Polyphonics, 6, false},
      {WizLessons::Polyphonics, 7, true},   {WizLessons::Percussion, 11, true},
      {WizLessons::Recording, 5, true, 4},  {WizLessons::Recording, 9, false, 8, true},
      {WizLessons::Midi, 5, true, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.lesson) << " step " << c.step);
    f1->Label8_Click(0);
    w->LoadSampleScore(104);
    w->Check1->SetValue(0);
    if (c.prepare >= 0) clickStep(c.lesson, c.prepare);
    if (c.midiFile) {
      Record::instance()->Text6->SetText(tempPath(QStringLiteral("bar.mid")));
      Record::instance()->Optsourcemid->SetValue(true);
      QFile::copy(tempPath(QStringLiteral("bar.mid")), media(QStringLiteral("333.mid")));
    }
    if (c.lesson == WizLessons::Recording) prompts->fileAnswers.push_back({tempPath(QStringLiteral("take.wav")), 1});
    w->Check1->SetValue(1);
    w->activateWindow();
    for (int i = 0; i < 5; ++i) platform::DoEvents();
    trace.clear();
    platform::midi::scripted()->clear();
    bool closed = false;
    whenShown<frminfo>([&](frminfo* f) {
      // The user reads the tip first: the window system has settled.
      for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
      platform::midi::scripted()->clear();
      // A user's press and release on the close image or the text.
      if (c.closeBox) QTest::mouseClick(f->imgTitleClose, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
      else QTest::mouseClick(f->Label1, Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
      closed = !frminfo::isLoaded() || !frminfo::instance()->isVisible();
    });
    clickStep(c.lesson, c.step);
    EXPECT_TRUE(closed);
    if (c.midiFile)
      EXPECT_FALSE(trace.filter(QStringLiteral("play ")).isEmpty()) << trace.join(QLatin1Char('|')).toStdString();
    else
      EXPECT_GT(noteOns(platform::midi::scripted()->messages()), 10);
    EXPECT_EQ(Module1::Playing, 0);
    if (Record::isLoaded()) Record::instance()->Hide();
  }
}

// The scripted answers, each given from a window of its own that shows, takes the activation and
// closes, as a real dialog does; with ActivationFallback the window manager then hands the
// activation on, a moment after the dialog returned.
class DialogWindows : public platform::ScriptedPrompts {
 public:
  int message(const QString& text, int style, const QString& title) override {
    openAndClose();
    return ScriptedPrompts::message(text, style, title);
  }
  std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText) override {
    openAndClose();
    return ScriptedPrompts::input(prompt, title, defaultText);
  }
  platform::FileDialogAnswer fileDialog(const platform::FileDialogRequest& request) override {
    openAndClose();
    return ScriptedPrompts::fileDialog(request);
  }
  int opened = 0;

 private:
  void openAndClose() {
    QDialog box;
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    for (int i = 0; i < 100 && QApplication::activeWindow() != &box; ++i) QCoreApplication::processEvents();
    opened += QApplication::activeWindow() == &box;
    box.hide();
  }
};

// A modal window of ours that takes the activation, closed once it has it.
class ModalProbe : public platform::Form {
 public:
  ModalProbe() { resize(120, 60); }
};

TEST_F(LessonTest, APlayRightAfterADialogOrAShowSoundsToItsEnd) {
  auto owned = std::make_unique<DialogWindows>();
  DialogWindows* dialogs = owned.get();
  platform::setPrompts(std::move(owned));
  prompts = dialogs;
  w->LoadSampleScore(104);
  auto notesPlayed = [] {
    platform::midi::scripted()->clear();
    Form1::instance()->PlayAndStop_Click(0);
    return noteOns(platform::midi::scripted()->messages());
  };
  const int whole = notesPlayed();  // with nothing before it
  ASSERT_GT(whole, 20);

  ActivationFallback windowManager;
  struct Case {
    const char* what;
    std::function<void()> before;
  };
  const Case cases[] = {
      {"message box", [] { (void)MsgBox(QStringLiteral("Ready?"), vbYesNo | vbQuestion); }},
      {"input box", [] { (void)InputBox(QStringLiteral("Name")); }},
      {"open dialog", [] { (void)clsDialog().OpenDialog(Form1::instance(), QStringLiteral("Song(*.sng)|*.sng"), QStringLiteral("Open"), QString()); }},
      {"save dialog", [] { (void)clsDialog().SaveDialog(Form1::instance(), QStringLiteral("Song(*.sng)|*.sng"), QStringLiteral("Save"), QString()); }},
      {"modal window",
       [] {
         ModalProbe probe;
         QTimer close;
         QObject::connect(&close, &QTimer::timeout, [&probe] {
           if (QApplication::activeWindow() == &probe) probe.hide();
         });
         close.start(1);
         probe.ShowModal();
       }},
      {"main window shown again",
       [] {
         Form1::instance()->Hide();
         Form1::instance()->Show();
       }},
      {"\"Composer\" in the keyboard window",
       [] {
         frmsynth::instance()->Show();
         frmsynth::instance()->Cmd2_Click(6);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w->activateWindow();
    for (int i = 0; i < 5; ++i) platform::DoEvents();
    c.before();
    EXPECT_EQ(notesPlayed(), whole);
    EXPECT_EQ(Module1::Playing, 0);
  }
  EXPECT_EQ(dialogs->opened, 4) << "each dialog took the activation";
  // A click of the user's that activates the main window still stops the play.
  bool stopped = false;
  w->activateWindow();
  for (int i = 0; i < 5; ++i) platform::DoEvents();
  QTimer::singleShot(0, [&] {
    Form1::instance()->activateWindow();
    for (int i = 0; i < 5 && Module1::Playing != 0; ++i) QCoreApplication::processEvents();
    stopped = Module1::Playing == 0;
  });
  EXPECT_LT(notesPlayed(), whole);
  EXPECT_TRUE(stopped);
}

// The recording lesson's "Click Record" after its Save As dialog, and after the question that an
// existing take would be overwritten: the take holds the whole score.
TEST_F(LessonTest, RecordStepsAfterTheirDialogsRecordTheWholeScore) {
  auto owned = std::make_unique<DialogWindows>();
  DialogWindows* dialogs = owned.get();
  platform::setPrompts(std::move(owned));
  prompts = dialogs;
  const QString take = tempPath(QStringLiteral("take.wav"));
  auto recordedNotes = [&](bool existing) {
    clickStep(WizLessons::Recording, 4);  // the sample score into the recorder
    if (existing) {
      writeFile(take, "old");
      Record::instance()->Text6->SetText(take);  // the question box, yes to overwrite
    } else {
      QFile::remove(take);
      prompts->fileAnswers.push_back({take, 1});  // the Save As dialog
    }
    platform::midi::scripted()->clear();
    clickStep(WizLessons::Recording, 5);
    return noteOns(platform::midi::scripted()->messages());
  };
  const int whole = recordedNotes(false);  // no window manager: nothing hands the activation on
  ASSERT_GT(whole, 20);
  ActivationFallback windowManager;
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "question box" : "save dialog");
    const int opened = dialogs->opened;
    EXPECT_EQ(recordedNotes(existing), whole);
    EXPECT_GT(dialogs->opened, opened);
    EXPECT_EQ(Module1::Playing, 0);
  }
}

TEST_F(LessonTest, WizardOpensOnTopWithTabsInRowsOfFourAndAStoredPlaceOnScreen) {
  Wiz::unloadForm();
  platform::DoEvents();
  platform::saveSetting(platform::keys::WizLeft, QStringLiteral("99999999999"));
  platform::saveSetting(platform::keys::WizTop, QStringLiteral("-99999999"));
  platform::saveSetting(platform::keys::ShowTips, QStringLiteral("7"));
  w = Wiz::instance();
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);  // before any step
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_NEAR(w->Left(), screen.width() * 15 / 2 - w->Width() / 2, 15);
  EXPECT_NEAR(w->Top(), screen.height() * 15 / 2 - w->Height() / 2, 15);
  EXPECT_EQ(w->Check1->Value(), 1);
  EXPECT_EQ(w->Label2->pos(), QPoint(179, 67));  // 2685, 1005 twips

  // Two rows: the row of the chosen tab stands next to the pages.
  auto rowOf = [this](int tab) { return w->TabButton[static_cast<size_t>(tab)]->y(); };
  EXPECT_EQ(w->SSTab1->currentIndex(), int(WizLessons::Setup));
  EXPECT_EQ(rowOf(4), rowOf(6));
  EXPECT_LT(rowOf(0), rowOf(4));
  EXPECT_EQ(rowOf(0), rowOf(3));
  for (int t = 0; t < WizLessons::LessonCount; ++t)
    EXPECT_EQ(w->TabButton[static_cast<size_t>(t)]->text(), w->SSTab1->tabText(t));
  QTest::mouseClick(w->TabButton[1], Qt::LeftButton);
  EXPECT_EQ(w->SSTab1->currentIndex(), 1);
  EXPECT_GT(rowOf(0), rowOf(4));
  EXPECT_EQ(w->TabButton[1]->x(), w->TabButton[5]->x());
}

}  // namespace

namespace {

// Pictures of the wizard's pages and of a tip over its page, for a person to look at:
// tests/screenshots/wizard.sh
TEST_F(LessonTest, DISABLED_WizardAndTipScreens) {
  const QString dirName = qEnvironmentVariable("MELLORA_SCREENSHOT_DIR");
  if (dirName.isEmpty()) GTEST_SKIP() << "MELLORA_SCREENSHOT_DIR not set";
  auto settle = [] {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  };
  w->Move(6000, 1500);
  for (int tab = 0; tab < WizLessons::LessonCount; ++tab) {
    QTest::mouseClick(w->TabButton[static_cast<size_t>(tab)], Qt::LeftButton);
    settle();
    EXPECT_TRUE(w->grab().save(QStringLiteral("%1/wizard_tab%2.png").arg(dirName).arg(tab)));
  }
  QTest::mouseClick(w->TabButton[WizLessons::Editing], Qt::LeftButton);
  w->Check1->SetValue(1);
  WizLessons::Steps(WizLessons::Editing)[8].actions = nullptr;
  bool saved = false;
  whenShown<frminfo>([&](frminfo* f) {
    settle();
    saved = QGuiApplication::primaryScreen()->grabWindow(0).save(dirName + QStringLiteral("/wizard_tip.png"));
    f->imgTitleClose_Click();
  });
  clickStep(WizLessons::Editing, 8);
  EXPECT_TRUE(saved);
}

}  // namespace
