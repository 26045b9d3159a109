// Mouse editing on the percussion tableau, driven through its handlers with made-up coordinates.
#include <QFocusEvent>

#include "tests/editor/mouse_fixture.h"

using Module1::InstrumentArray;
using Module1::NoteArray;

namespace {
class BeatTest : public MouseTest {
 protected:
  void SetUp() override {
    MouseTest::SetUp();
    Module1::PercussionInstrument = 140;  // key 47
    Module1::PercussionInstrumentName = QStringLiteral("Low-Mid Tom");
    f->Beatbox->resize(f->MusicBox->width(), 48);
    f->DrawBeatArray();
    dev->clear();
  }
  void TearDown() override {
    Module1::PercussionInstrumentName.clear();
    MouseTest::TearDown();
  }
  void hit(int button, float x, float y) {
    f->Beatbox_MouseDown(button, 0, x, y);
    f->Beatbox_MouseUp(button, 0, x, y);
  }
  int32_t strip(int x, int y) const { return at(f->Beatbox, x, y); }
};

void note(int t, int a, int b, int row) {
  NoteArray.set(t, a, static_cast<int16_t>(row));
  for (int c = a + 1; c <= b; ++c) NoteArray.set(t, c, static_cast<int16_t>(row + 1000));
}
}  // namespace

TEST_F(BeatTest, APressWithAMelodicTrackCurrentDrawsOnChannelNine) {
  hit(1, 12, 12);  // lane 1, view column 1, as the tutorial enters drums
  EXPECT_EQ(Module1::CurrentTrack, 8);
  EXPECT_TRUE(f3->TrackSel[8]->Value());
  EXPECT_FALSE(f3->TrackHidePicture(8).isNull());
  EXPECT_EQ(f->TrackInstrument[8], 140);
  EXPECT_NE(f->DrumTrack[8], 0);
  EXPECT_EQ(f->TrackNumber, 9);
  EXPECT_EQ(cells(8, 0, 2), (std::vector<int16_t>{-1, 43, -1}));
  EXPECT_EQ(InstrumentArray.get(8, 1), 140);
  EXPECT_EQ(f->TracksUsed, 8);
  const std::vector<uint32_t> sent = dev->messages();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], on(9, 47, 127));
  EXPECT_EQ(sent[1], off(9, 47));
  EXPECT_EQ(dev->lines().back(), QStringLiteral("reset"));

  // A drag on lane 2 of track 11 makes one longer drum note with the same drum.
  f->Label8_Click(11);
  f->Beatbox_MouseDown(1, 0, 2 * 12 + 5.f, 2 * 12 + 5.f);
  for (int c = 2; c <= 5; ++c) f->Beatbox_MouseMove(1, 0, c * 12 + 5.f, 2 * 12 + 5.f);
  EXPECT_EQ(strip(5 * 12 + 8, 2 * 12 + 5), f->CurrentColour);  // the drag's bar
  f->Beatbox_MouseUp(1, 0, 5 * 12 + 5.f, 30.f);
  EXPECT_EQ(cells(11, 1, 6), (std::vector<int16_t>{-1, 44, 1044, 1044, 1044, -1}));
  for (int c = 2; c <= 5; ++c) EXPECT_EQ(InstrumentArray.get(11, c), 140) << c;
  EXPECT_EQ(f->TracksUsed, 11);
}

TEST_F(BeatTest, WithoutAnAppliedDrumAPressOnlyMakesADrumTrack) {
  f->Label8_Click(10);
  f->ActiveDrum = 0;
  Module1::PercussionInstrument = 150;
  f->DrumTrack[10] = 0;
  dev->clear();
  hit(1, 12, 12);
  EXPECT_NE(f->DrumTrack[10], 0);
  EXPECT_EQ(f->TrackInstrument[10], 150);
  EXPECT_EQ(f->ActiveInstrument, 0);
  EXPECT_EQ(f->MousePressed, 0);
  EXPECT_EQ(cells(10, 0, 3), std::vector<int16_t>(4, -1));
  EXPECT_TRUE(dev->messages().empty());

  // While the score plays the switch and the drum still happen, nothing else.
  f->Label8_Click(0);
  f->ActiveDrum = 140;
  Module1::Playing = -1;
  hit(1, 12, 12);
  Module1::Playing = 0;
  EXPECT_EQ(Module1::CurrentTrack, 8);
  EXPECT_EQ(f->TrackInstrument[8], 150);
  EXPECT_NE(f->DrumTrack[8], 0);
  EXPECT_EQ(cells(8, 0, 3), std::vector<int16_t>(4, -1));
}

TEST_F(BeatTest, RightReleaseErasesAndSetsTheStripHeight) {
  f->Label8_Click(8);
  struct Case {
    int16_t mode;
    float y;
    int height;
  };
  // Erase and chord modes both erase; a negative height is refused.
  const Case cases[] = {{0, 30.f, 42}, {2, 5.f, 17}, {0, -50.f, 17}};
  for (const Case& k : cases) {
    Module1::RightClickMode = k.mode;
    note(8, 3, 6, 43);
    note(8, 7, 7, 45);
    hit(2, 5 * 12 + 5.f, k.y);
    EXPECT_EQ(cells(8, 3, 7), (std::vector<int16_t>{-1, -1, -1, -1, 45})) << k.mode;
    EXPECT_EQ(InstrumentArray.get(8, 4), 0);
    EXPECT_EQ(f->Beatbox->height(), k.height) << k.y;
  }
  // Without a note under it, a right release still resizes.
  hit(2, 20 * 12 + 5.f, 40.f);
  EXPECT_EQ(f->Beatbox->height(), 52);
  // While the score plays, or with a melodic track current, the release leaves the strip alone.
  Module1::Playing = -1;
  f->Beatbox_MouseUp(2, 0, 5.f, 100.f);
  Module1::Playing = 0;
  EXPECT_EQ(f->Beatbox->height(), 52);
  f->Label8_Click(0);
  f->Beatbox_MouseUp(2, 0, 5.f, 100.f);
  EXPECT_EQ(f->Beatbox->height(), 52);
}

TEST_F(BeatTest, SelectAndStartMarkModesLeaveTheOtherAlone) {
  f->Label8_Click(8);
  f->StartMark = 7;
  f->FunctionBut_Click(2);
  struct Step {
    int press, release;
    int16_t start, end;
  };
  // A press at or right of the first column keeps it; the release never ends left of the press.
  const Step steps[] = {{4, 8, 4, 8}, {6, 2, 4, 6}, {1, 1, 1, 1}};
  for (const Step& s : steps) {
    f->Beatbox_MouseDown(1, 0, s.press * 12 + 5.f, 5.f);
    f->Beatbox_MouseUp(1, 0, s.release * 12 + 5.f, 5.f);
    EXPECT_EQ(Module1::SelectionStart, s.start) << s.press;
    EXPECT_EQ(Module1::SelectionEnd, s.end) << s.press;
  }
  EXPECT_EQ(f->StartMark, 7);
  f->Beatbox_MouseDown(2, 0, 5.f, 5.f);
  EXPECT_EQ(Module1::SelectionStart, -1);
  EXPECT_EQ(Module1::SelectionEnd, -1);

  f->FunctionBut_Click(1);
  Module1::SelectionStart = 2;
  hit(2, 9 * 12 + 5.f, 5.f);  // any button, and no menu
  EXPECT_EQ(f->StartMark, 9);
  EXPECT_EQ(Module1::SelectionStart, 2);
  EXPECT_EQ(cells(8, 0, 12), std::vector<int16_t>(13, -1));
}

TEST_F(BeatTest, TooltipNamesTheDrumAndFocusClearsIt) {
  EXPECT_EQ(f->Beatbox->toolTip(), QStringLiteral("Percussion Tableau"));
  f->Label8_Click(8);
  note(8, 4, 5, 43);
  InstrumentArray.set(8, 5, 140);
  const QString tom = FrmInst::instance()->LstInstruments2->List(12);
  ASSERT_FALSE(tom.isEmpty());
  f->Beatbox_MouseMove(0, 0, 5 * 12 + 11.9f, 5.f);
  EXPECT_EQ(f->Beatbox->toolTip(), tom);
  f->Beatbox_MouseMove(0, 0, 7 * 12.f, 5.f);
  EXPECT_EQ(f->Beatbox->toolTip(), QString());
  platform::SetFocus(f->Beatbox);
  f->Beatbox->setToolTip(QStringLiteral("x"));
  QFocusEvent out(QEvent::FocusOut);
  QCoreApplication::sendEvent(f->Beatbox, &out);
  EXPECT_EQ(f->Beatbox->toolTip(), QString());

  // Gaining the focus with a percussion track current re-selects its channel.
  f->Label8_Click(12);
  f3->SetTrackHidePicture(12, QImage());
  f->MusicBox->setToolTip(QStringLiteral("tablet"));
  QFocusEvent in(QEvent::FocusIn);
  QCoreApplication::sendEvent(f->Beatbox, &in);
  EXPECT_EQ(Module1::CurrentTrack, 12);
  EXPECT_TRUE(f3->TrackSel[12]->Value());
  EXPECT_FALSE(f3->TrackHidePicture(12).isNull());
  EXPECT_EQ(f->MusicBox->toolTip(), QString());
}

TEST_F(BeatTest, WildCoordinatesNeverEscapeTheScore) {
  const float xs[] = {-1e9f, -30.f, 0.f, 5.f, 600.f, 13000.f, 1e9f};
  const float ys[] = {-1e9f, -30.f, 0.f, 13.f, 2000.f, 1e9f};
  f->Label8_Click(8);
  for (int16_t mode : {0, 1, 2})
    for (int button : {1, 2})
      for (float x : xs)
        for (float y : ys) {
          f->EditMode = mode;
          f->Beatbox_MouseDown(button, 0, x, y);
          f->Beatbox_MouseMove(button, 0, x + 40, y);
          f->Beatbox_MouseUp(button, 0, x + 40, y);
        }
  for (int t = 0; t < Module1::TrackCount; ++t)
    for (int c = 0; c <= Module1::MaxColumn; ++c) {
      const int16_t v = NoteArray.get(t, c, -1);
      EXPECT_TRUE(v == -1 || Module1::IsNoteStart(v) || Module1::IsNoteHeld(v)) << t << "," << c << ": " << v;
    }
  EXPECT_GE(f->Beatbox->height(), 0);
  // A lane whose value would pass pitch row 127 is refused.
  f->EditMode = 0;
  f->ViewTop = 125;
  NoteArray.fill(Module1::EmptyCell);
  hit(1, 17, 3 * 12 + 5.f);
  EXPECT_EQ(NoteArray.get(8, 1), -1);
  hit(1, 17, 2 * 12 + 5.f);
  EXPECT_EQ(NoteArray.get(8, 1), 127);
}
