// The polynote strip: its picture, marking and clearing with the mouse, the release's extension.
#include <QCoreApplication>
#include <QFocusEvent>
#include <vector>

#include "platform/MidiOut.h"
#include "tests/editor/tablet_fixture.h"

using Module1::NoteArray;
using Module1::PolyArray;

namespace {

constexpr int32_t Red = 0x000000FF;   // channel 1's label
constexpr int32_t Blue = 0x00FF0000;  // channel 2's label

void note(int t, int c, int row, int len) {
  for (int k = 0; k < len; ++k) NoteArray.set(t, c + k, static_cast<int16_t>(k == 0 ? row : row + 1000));
}

std::vector<int16_t> marks(int t, int from, int to) {
  std::vector<int16_t> v;
  for (int c = from; c <= to; ++c) v.push_back(PolyArray.get(t + 1, c));
  return v;
}

}  // namespace

class PolynoteTest : public TabletTest {
 protected:
  void SetUp() override {
    TabletTest::SetUp();
    platform::midi::installScripted({QStringLiteral("Synth A")});
    f->ChordTracksUsed = 0;
    f->TracksUsed = 1;
    chordEntry(0);
  }
  static void chordEntry(int k) { Form3::instance()->Combo3->SetListIndex(k); }
  int32_t strip(int x, int y) const { return at(f->Pic3, x, y); }
  void click(float x, int button = 1) {
    f->Pic3_MouseDown(button, 0, x, 5);
    f->Pic3_MouseUp(button, 0, x, 5);
  }
};

TEST_F(PolynoteTest, StripShowsGridBarMarksAndTheCurrentTracksMarks) {
  PolyArray.set(1, 2, 1);
  PolyArray.set(1, 45, 1);  // right of the view's last column
  PolyArray.set(2, 3, 2);
  f->ViewStart = 0;
  f->DrawPolynoteStrip();
  EXPECT_EQ(f->Pic3->width(), f->Pic2->width());
  for (int x : {0, 96, 192, 288, 384}) EXPECT_EQ(strip(x, 5), colours::Bar) << x;
  for (int x : {12, 24, 108}) EXPECT_EQ(strip(x, 5), colours::Grid) << x;
  EXPECT_EQ(strip(25, 0), Red);
  EXPECT_EQ(strip(35, 9), Red);
  EXPECT_EQ(strip(30, 10), colours::Black);
  EXPECT_EQ(strip(40, 5), colours::Black);   // track 1's mark is not shown
  EXPECT_EQ(strip(545, 5), colours::Black);  // column 45 lies outside the view

  // Scrolled: bar marks follow the absolute column.
  f->ViewStart = 100;
  f->DrawPolynoteStrip();
  EXPECT_EQ(strip(48, 5), colours::Bar);
  EXPECT_EQ(strip(0, 5), colours::Grid);
  EXPECT_EQ(strip(30, 5), colours::Black);

  // The channel switch and the horizontal scroll repaint it.
  f->ViewStart = 0;
  f->Label8_Click(1);
  EXPECT_EQ(strip(40, 5), Blue);
  EXPECT_EQ(strip(30, 5), colours::Black);
  f->Label8_Click(0);
  PolyArray.set(1, 10, 1);
  ASSERT_TRUE(f->HScroll1->SetValue(f->HScrollOffset + 8));
  EXPECT_EQ(f->ViewStart, 8);
  EXPECT_EQ(strip(30, 5), Red);  // column 10
  EXPECT_EQ(strip(0, 5), colours::Bar);

  // A percussion track has no chord row: grid and bar marks alone.
  Module1::CurrentTrack = 8;
  f->DrawPolynoteStrip();
  EXPECT_EQ(strip(30, 5), colours::Black);
}

TEST_F(PolynoteTest, APressMarksTheColumnUnderThePointer) {
  struct Case {
    int16_t viewStart;
    float x;
    int button;
    int entry;
    int column;
    int16_t type;
    int boxLeft;
  };
  const Case cases[] = {
      {100, 30, 1, 2, 102, 3, 25},  // major 7th
      {100, 30, 2, 2, 102, 3, 25},  // a right press sets a mark too
      {0, 5, 1, 0, 0, 1, 1},        // left of the second column: column ViewStart
      {0, 11.9f, 1, 1, 0, 2, 1},
      {0, 12, 1, 6, 1, 7, 13},
  };
  for (const Case& k : cases) {
    PolyArray.fill(0);
    f->ViewStart = k.viewStart;
    f->DrawPolynoteStrip();
    chordEntry(k.entry);
    f->Pic3_MouseDown(k.button, 0, k.x, 5);
    EXPECT_EQ(PolyArray.get(1, k.column), k.type) << k.x;
    EXPECT_EQ(strip(k.boxLeft, 5), Red) << k.x;
    EXPECT_EQ(strip(k.boxLeft + 10, 11), Red) << k.x;
    EXPECT_NE(strip(k.boxLeft - 1, 5), Red) << k.x;
    EXPECT_NE(strip(k.boxLeft + 11, 5), Red) << k.x;
  }
  EXPECT_EQ(f->ChordTracksUsed, 1);
  Module1::CurrentTrack = 3;
  f->Pic3_MouseDown(1, 0, 30, 5);
  EXPECT_EQ(f->ChordTracksUsed, 4);
  EXPECT_EQ(f->TracksUsed, 4);
}

TEST_F(PolynoteTest, DraggingMarksAndARightDragClears) {
  f->ViewStart = 0;
  f->DrawPolynoteStrip();
  chordEntry(3);
  f->Pic3_MouseDown(1, 0, 14, 5);
  for (float x : {16.0f, 30.0f, 40.0f, 50.0f}) f->Pic3_MouseMove(1, 0, x, 5);
  EXPECT_EQ(marks(0, 0, 5), (std::vector<int16_t>{0, 4, 4, 4, 4, 0}));
  f->Pic3_MouseMove(2, 0, 26, 5);
  f->Pic3_MouseMove(2, 0, 38, 5);
  f->Pic3_MouseMove(0, 0, 50, 5);  // no button: nothing
  f->Pic3_MouseMove(3, 0, 50, 5);  // both buttons: nothing
  EXPECT_EQ(marks(0, 0, 5), (std::vector<int16_t>{0, 4, 0, 0, 4, 0}));
  EXPECT_EQ(strip(30, 5), colours::Black);
  EXPECT_EQ(strip(50, 5), Red);
  // Dragging back over a column marks it again.
  f->Pic3_MouseMove(1, 0, 26, 5);
  EXPECT_EQ(PolyArray.get(1, 2), 4);
}

TEST_F(PolynoteTest, ReleaseExtendsTheMarkOverTheNotesHeldColumns) {
  struct Case {
    const char* what;
    int16_t viewStart;
    int entry;            // chord list entry, −1 none
    int noteStart, noteLen, noteRow;
    std::vector<int> pre;  // columns marked with type 5 beforehand
    std::vector<float> path;  // press at the first x, moves, release at the last
    int from;
    std::vector<int16_t> expected;  // marks from column `from`
  };
  const Case cases[] = {
      {"drag over all four", 0, 1, 10, 4, 60, {}, {120, 132, 144, 156}, 10, {2, 2, 2, 2, 0}},
      {"click on the start", 0, 0, 10, 4, 60, {10, 11, 12, 13}, {125}, 10, {1, 1, 1, 1, 0}},
      {"no chord selected", 0, -1, 10, 4, 60, {10, 11, 12, 13}, {125}, 10, {0, 0, 0, 0, 0}},
      {"one-column note", 0, 0, 10, 1, 60, {11}, {125}, 10, {1, 5, 0, 0}},
      {"top pitch row", 0, 0, 10, 3, 0, {11}, {125}, 10, {1, 1, 1, 0}},
      // Scrolled right, released over a held column: the note is extended from its start.
      {"held column, scrolled", 100, 0, 104, 4, 60, {105}, {72}, 104, {0, 1, 1, 1, 0}},
  };
  for (const Case& k : cases) {
    NoteArray.fill(-1);
    PolyArray.fill(0);
    note(0, 2, 50, 4);  // an older marked note left of every release
    PolyArray.set(1, 3, 5);
    note(0, k.noteStart, k.noteRow, k.noteLen);
    for (int c : k.pre) PolyArray.set(1, c, 5);
    f->ViewStart = k.viewStart;
    f->ViewEnd = static_cast<int16_t>(k.viewStart + f->ViewColumns);
    f->DrawPolynoteStrip();
    chordEntry(k.entry);
    f->Pic3_MouseDown(1, 0, k.path.front(), 5);
    for (size_t i = 1; i < k.path.size(); ++i) f->Pic3_MouseMove(1, 0, k.path[i], 5);
    f->Pic3_MouseUp(1, 0, k.path.back(), 5);
    EXPECT_EQ(marks(0, k.from, k.from + static_cast<int>(k.expected.size()) - 1), k.expected) << k.what;
    EXPECT_EQ(marks(0, 2, 5), (std::vector<int16_t>{0, 5, 0, 0})) << k.what;  // not examined
  }
}

TEST_F(PolynoteTest, APercussionTrackStoresNothing) {
  Module1::CurrentTrack = 8;
  note(8, 2, 60, 3);
  f->ViewStart = 0;
  f->DrawPolynoteStrip();
  click(30);
  f->Pic3_MouseMove(1, 0, 40, 5);
  for (int r = 0; r <= 8; ++r) EXPECT_EQ(marks(r - 1, 0, 5), std::vector<int16_t>(6, 0)) << r;
  EXPECT_EQ(f->ChordTracksUsed, 0);
  EXPECT_EQ(strip(30, 5), colours::Black);
}

TEST_F(PolynoteTest, LeavingTheStripRepaintsTheTablet) {
  f->DrawNoteArray();
  const QImage before = f->MusicBox->Image().copy();
  note(0, 2, 60, 3);  // not drawn yet
  EXPECT_EQ(f->MusicBox->Image(), before);
  QFocusEvent out(QEvent::FocusOut);
  QCoreApplication::sendEvent(f->Pic3, &out);
  EXPECT_NE(f->MusicBox->Image(), before);
}
