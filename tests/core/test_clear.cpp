/*
 * Checks what clearing the score and starting a new one reset and what they leave alone. Three of
 * the tests first spoil the shared score arrays, globals and toolbar boxes with values that differ
 * from the defaults, then run one command and compare. Clearing resets toolbar boxes and tempo
 * only while the toolbar is shown, and New keeps velocities, selection and tempo. The last test
 * reloads the toolbar and drives it through its interface alone.
 */
#include "tests/frame/setup_fixture.h"

#include "core/SetupToolbar.h"

#include <QTabWidget>

using namespace Module1;

namespace {
// A score with notes, instruments, chords, velocities and a selection, on channel 4.
void messUp(Form1* f1, Form3* f3) {
  f1->Label8_Click(3);
  NoteArray.set(3, 10, 60);
  InstrumentArray.set(3, 10, 40);
  NoteArray.set(10, 20, 5);
  InstrumentArray.set(10, 20, 150);
  f3->Ch[2]->SetValue(1);
  f3->Chkstrum[5]->SetValue(1);
  // Chord rows sit one above their track: row 1 belongs to track 0, column 7.
  PolyArray.set(1, 7, 3);
  VolumeArray.set(4, 30, 50);
  SelectionStart = 3;
  SelectionEnd = 12;
  f1->StartMark = 9;
  f1->TracksUsed = 5;
  f1->ChordTracksUsed = 4;
  f3->SSTab1->setCurrentIndex(2);
  Tempo = 150;
  f1->HScroll1->SetValue(500);
}

// Velocities are left out because New keeps them. An ASSERT failure here leaves only this helper,
// so the calling test still runs its own checks.
void expectEmptyScore() {
  for (int t = 0; t <= 12; ++t)
    for (int c = 0; c <= MaxColumn; ++c) {
      ASSERT_EQ(NoteArray.get(t, c), -1) << t << "," << c;
      ASSERT_EQ(InstrumentArray.get(t, c), 0) << t << "," << c;
      if (t <= 7) {
        // Tracks 0 to 7 map to chord rows 1 to 8; row 0 is not checked.
        ASSERT_EQ(PolyArray.get(t + 1, c), 0) << t << "," << c;
      }
    }
}
}  // namespace

TEST_F(SetupTest, ClearAllWithTheToolbarShownResetsIt) {
  f3->Show();
  f3->Form_Activate();
  // Spoiling the score after the activation makes the resets below the work of ClearAll.
  messUp(f1, f3);
  f1->ClearAll();
  expectEmptyScore();
  for (int t = 0; t <= 12; ++t)
    for (int i = 0; i <= MaxColumn; ++i) ASSERT_EQ(VolumeArray.get(t, i), 127);
  EXPECT_EQ(SelectionStart, -1);
  EXPECT_EQ(SelectionEnd, -1);
  EXPECT_EQ(f1->StartMark, 0);
  EXPECT_EQ(f1->TracksUsed, 1);
  EXPECT_EQ(f1->ChordTracksUsed, 0);
  EXPECT_EQ(f1->Busy, 0);
  EXPECT_EQ(f1->HScroll1->Value(), f1->HScroll1->Min());
  EXPECT_EQ(CurrentTrack, 0);
  EXPECT_TRUE(f3->TrackSel[0]->Value());
  EXPECT_FALSE(f3->TrackSel[3]->Value());
  EXPECT_FALSE(f3->TrackHidePicture(0).isNull());
  for (size_t k = 0; k < 8; ++k) {
    EXPECT_EQ(f3->Ch[k]->Value(), 0) << k;
    EXPECT_EQ(f3->Chkstrum[k]->Value(), 0) << k;
  }
  EXPECT_EQ(f3->SSTab1->currentIndex(), 0);
  EXPECT_EQ(Tempo, 100);
  EXPECT_EQ(f1->NoteTrack, 0);
  EXPECT_EQ(f1->CurrentColour, f1->TrackColours[0]);
}

TEST_F(SetupTest, ClearAllWithTheToolbarHiddenKeepsIt) {
  messUp(f1, f3);
  f3->Hide();
  SetupToolbarShown = 0;
  // Drops the messages sent so far, so the last take() sees only those of ClearAll.
  take();
  f1->ClearAll();
  expectEmptyScore();
  EXPECT_EQ(VolumeArray.get(4, 30), 127);
  EXPECT_EQ(SelectionStart, -1);
  EXPECT_EQ(f1->HScroll1->Value(), f1->HScroll1->Min());
  EXPECT_EQ(f3->Ch[2]->Value(), 1);
  EXPECT_EQ(f3->Chkstrum[5]->Value(), 1);
  EXPECT_TRUE(f3->TrackSel[3]->Value());
  EXPECT_EQ(f3->SSTab1->currentIndex(), 2);
  EXPECT_EQ(Tempo, 150);
  EXPECT_EQ(f1->TracksUsed, 1);
  EXPECT_TRUE(take().empty());  // nothing is sent

  // A view wider than the score inverts the bar: its start is still its Min.
  f1->HScroll1->SetMin(5);
  f1->HScroll1->SetMax(2);
  // 3 lies between the two ends, so ending at 5 shows a move to Min; picking the smaller end would
  // give 2.
  f1->HScroll1->SetValue(3);
  f1->ClearAll();
  EXPECT_EQ(f1->HScroll1->Value(), 5);
}

TEST_F(SetupTest, NewScoreKeepsVelocitiesTempoAndChordBoxes) {
  messUp(f1, f3);
  f3->TrackHide[6]->SetValue(1);
  f3->TrackHide[11]->SetValue(1);
  f1->TrackInstrument[6] = 70;
  take();
  f1->mNew_Click();
  expectEmptyScore();
  for (int t = 0; t <= 12; ++t) {
    EXPECT_EQ(f3->TrackHide[static_cast<size_t>(t)]->Value(), 0) << t;
    // Only the box of track 0, the current track again, is disabled.
    EXPECT_EQ(f3->TrackHide[static_cast<size_t>(t)]->isEnabled(), t != 0) << t;
  }
  EXPECT_TRUE(f3->TrackSel[6]->isEnabled());
  EXPECT_EQ(f1->TrackInstrument[6], 0);
  EXPECT_EQ(CurrentTrack, 0);
  EXPECT_EQ(f1->NoteTrack, 0);
  // The channel takes the current melody instrument, then program 0 goes out on channel 1; the
  // tablet, given the focus from elsewhere, re-selects channel 1 and so its instrument.
  std::vector<uint32_t> expected = triple(0, MelodyInstrument);
  for (uint32_t m : triple(0, 0)) expected.push_back(m);
  const std::vector<uint32_t> sent = take();
  // More than the six messages of two triples must be there, which keeps both iterator ranges
  // valid and the last three from being just the second triple. What lies between is not checked.
  ASSERT_GT(sent.size(), expected.size());
  EXPECT_EQ(std::vector<uint32_t>(sent.begin(), sent.begin() + 6), expected);
  EXPECT_EQ(std::vector<uint32_t>(sent.end() - 3, sent.end()), triple(0, MelodyInstrument));
  EXPECT_EQ(VolumeArray.get(4, 30), 50);
  EXPECT_EQ(SelectionStart, 3);
  EXPECT_EQ(SelectionEnd, 12);
  EXPECT_EQ(Tempo, 150);
  EXPECT_EQ(f1->TracksUsed, 5);
  EXPECT_EQ(f1->ChordTracksUsed, 4);
  EXPECT_EQ(f3->Ch[2]->Value(), 1);
  EXPECT_EQ(f3->Chkstrum[5]->Value(), 1);
  EXPECT_EQ(f1->StartMark, 0);
  EXPECT_EQ(f1->HScroll1->Value(), f1->HScroll1->Min());
  EXPECT_EQ(f1->Busy, 0);
}

// The score reads and sets the toolbar only through SetupToolbar: the first use loads it hidden,
// with its load handler, and each question reads its own box.
TEST_F(SetupTest, TheScoreSeesTheToolbarThroughItsInterface) {
  // Drops the loaded toolbar so that get() below is a first use. From here the test goes through
  // setup, not the fixture's f3.
  Form3::unloadForm();
  ASSERT_FALSE(SetupToolbar::loaded());
  SetupToolbar& toolbar = SetupToolbar::get();
  ASSERT_TRUE(SetupToolbar::loaded());
  Form3* setup = Form3::instance();
  EXPECT_EQ(&toolbar, static_cast<SetupToolbar*>(setup));
  EXPECT_FALSE(setup->isVisible());
  EXPECT_EQ(setup->Combo2->ListCount(), 3);  // the load handler listed the devices

  // One box of each kind on a different track, so a question that read the wrong kind of box would
  // show up.
  setup->Ch[2]->SetValue(1);
  setup->Chkstrum[5]->SetValue(1);
  setup->TrackHide[11]->SetValue(1);
  struct Case {
    int track;
    bool chord, strum, hidden;
  };
  // Track 8 is the first without chord and strum boxes; -1 and 13 lie just outside the tracks and
  // must answer false.
  for (const Case& c : {Case{-1, false, false, false}, Case{2, true, false, false}, Case{5, false, true, false},
                        Case{8, false, false, false}, Case{11, false, false, true}, Case{13, false, false, false}}) {
    EXPECT_EQ(toolbar.ChordChecked(c.track), c.chord) << c.track;
    EXPECT_EQ(toolbar.StrumChecked(c.track), c.strum) << c.track;
    EXPECT_EQ(toolbar.TrackHidden(c.track), c.hidden) << c.track;
    if (c.track >= 0 && c.track <= 12) {
      EXPECT_EQ(toolbar.HiddenTracks()[static_cast<size_t>(c.track)], c.hidden) << c.track;
    }
  }
  for (int t = 0; t <= 12; ++t) EXPECT_EQ(toolbar.TrackColour(t), Form3::ChannelColors[static_cast<size_t>(t)]) << t;

  // Chord type 3 through the list's handler; types outside the list change nothing.
  toolbar.SelectChordType(3);
  // Types count from 1 and list entries from 0, so type 3 is entry 2.
  EXPECT_EQ(setup->Combo3->ListIndex(), 2);
  EXPECT_EQ(ChordInterval1, Form3::ChordIntervals[2][0]);
  EXPECT_EQ(ChordInterval3, Form3::ChordIntervals[2][2]);
  // Row 3 is track 2, whose chord box was checked above.
  EXPECT_EQ(PolyArray.get(3, 0), 3);  // the checked chord box's row is rewritten
  // These would be entries -1 and 7, so the selection must stay at 2.
  for (int16_t type : {0, 8}) {
    toolbar.SelectChordType(type);
    EXPECT_EQ(setup->Combo3->ListIndex(), 2) << type;
  }
  toolbar.ShowTempo(250);
  EXPECT_EQ(Tempo, 250);
  EXPECT_EQ(setup->TempoLabel->Caption(), QString("250"));
}
