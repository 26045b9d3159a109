// Mouse editing on the music tablet, driven through its handlers with made-up coordinates.
#include <QFocusEvent>
#include <QMouseEvent>

#include "tests/editor/mouse_fixture.h"

using Module1::InstrumentArray;
using Module1::NoteArray;
using Module1::PolyArray;

namespace {
// View row r of the default view (top pitch row 42) sounds MIDI note 85 - r.
constexpr int key(int viewRow) { return 85 - viewRow; }

void note(int t, int a, int b, int row) {
  NoteArray.set(t, a, static_cast<int16_t>(row));
  for (int c = a + 1; c <= b; ++c) NoteArray.set(t, c, static_cast<int16_t>(row + 1000));
}

bool wellFormed() {
  for (int t = 0; t < Module1::TrackCount; ++t)
    for (int c = 0; c <= Module1::MaxColumn; ++c) {
      const int16_t v = NoteArray.get(t, c, Module1::EmptyCell);
      if (v != -1 && !Module1::IsNoteStart(v) && !Module1::IsNoteHeld(v)) return false;
    }
  return true;
}
}  // namespace

TEST_F(MouseTest, PressAndReleaseWriteOneNoteFromThePressRow) {
  struct Case {
    int pressCol, pressRow, releaseCol, releaseRow, last;
    int16_t storedVelocity, audition;
  };
  // Same column; release left of the press; release past the last view column (44); velocity
  // from the pressed column's slot, 127 when that slot holds 0.
  const Case cases[] = {{3, 2, 3, 2, 3, 127, 127}, {5, 1, 2, 4, 5, 90, 90}, {40, 3, 60, 0, 44, 0, 127}};
  for (const Case& k : cases) {
    NoteArray.fill(Module1::EmptyCell);
    InstrumentArray.fill(0);
    Module1::VolumeArray.set(0, k.pressCol + 1, k.storedVelocity);
    f->MusicBox_MouseDown(1, 0, k.pressCol * 12 + 5.f, k.pressRow * 8 + 3.f);
    EXPECT_EQ(take(), std::vector<uint32_t>{on(0, key(k.pressRow), k.audition)}) << k.pressCol;
    f->MusicBox_MouseUp(1, 0, k.releaseCol * 12 + 5.f, k.releaseRow * 8 + 3.f);
    const QStringList log = dev->lines();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(dev->messages().front(), off(0, key(k.pressRow)));
    EXPECT_EQ(log.back(), QStringLiteral("reset"));
    dev->clear();
    std::vector<int16_t> want(static_cast<size_t>(k.last - k.pressCol + 3), -1);
    want[1] = static_cast<int16_t>(42 + k.pressRow);
    for (size_t i = 2; i + 1 < want.size(); ++i) want[i] = static_cast<int16_t>(1042 + k.pressRow);
    EXPECT_EQ(cells(0, k.pressCol - 1, k.last + 1), want) << k.pressCol;
    for (int c = k.pressCol; c <= k.last; ++c) EXPECT_EQ(InstrumentArray.get(0, c), 24) << c;
    EXPECT_EQ(f->MousePressed, 0);
  }
  EXPECT_EQ(f->TracksUsed, 1);
}

TEST_F(MouseTest, DrawingOverAnOlderNoteReheadsItsRemainder) {
  note(0, 2, 10, 50);
  drag(4, 1, 6);
  const std::vector<int16_t> want{50, 1050, 43, 1043, 1043, 50, 1050, 1050, 1050, -1};
  EXPECT_EQ(cells(0, 2, 11), want);
}

TEST_F(MouseTest, DragFeedbackRestoresTheRowAndSkipsTheSameColumn) {
  f->CurrentColour = platform::RGB(255, 0, 0);
  const int y = 3 * 8 + 5;
  const int32_t background = tab(6 * 12 + 6, y);
  f->MusicBox_MouseDown(1, 0, 2 * 12 + 5.f, 3 * 8 + 3.f);
  EXPECT_EQ(tab(2 * 12 + 5, 3 * 8 + 5), colours::BandFill);  // the head takes the repaint's last fill colour
  EXPECT_EQ(tab(2 * 12 + 5, 3 * 8), colours::Black);  // its outline
  f->MusicBox_MouseMove(1, 0, 6 * 12 + 5.f, 3 * 8 + 3.f);
  EXPECT_EQ(tab(6 * 12 + 6, y), f->CurrentColour);
  f->MusicBox_MouseMove(1, 0, 4 * 12 + 5.f, 3 * 8 + 3.f);  // back left: the row strip is put back first
  EXPECT_EQ(tab(6 * 12 + 6, y), background);
  EXPECT_EQ(tab(4 * 12 + 6, y), f->CurrentColour);
  f->MusicBox_MouseMove(1, 0, 1 * 12 + 5.f, 3 * 8 + 3.f);  // left of the press: a bar to the head only
  EXPECT_EQ(tab(4 * 12 + 6, y), background);
  f->MusicBox_MouseUp(1, 0, 1 * 12 + 5.f, 3 * 8 + 3.f);
  EXPECT_EQ(cells(0, 2, 3), (std::vector<int16_t>{45, -1}));
  // The next drag's first move in the column where the last one ended draws nothing.
  f->MusicBox_MouseDown(1, 0, 0 * 12 + 5.f, 6 * 8 + 3.f);
  f->MusicBox_MouseMove(1, 0, 1 * 12 + 5.f, 6 * 8 + 3.f);
  EXPECT_NE(tab(1 * 12 + 6, 6 * 8 + 5), f->CurrentColour);
  f->MusicBox_MouseMove(1, 0, 2 * 12 + 5.f, 6 * 8 + 3.f);
  EXPECT_EQ(tab(1 * 12 + 6, 6 * 8 + 5), f->CurrentColour);
}

TEST_F(MouseTest, RightClickErasesTheWholeNoteFromAnyRow) {
  note(0, 3, 7, 50);
  note(0, 8, 9, 44);  // the next note, right after it
  note(1, 3, 7, 50);  // another track's note stays
  PolyArray.set(1, 3, 2);
  PolyArray.set(1, 5, 2);
  Module1::VolumeArray.set(0, 5, 33);
  click(2, 5, 0);
  EXPECT_EQ(cells(0, 3, 9), (std::vector<int16_t>{-1, -1, -1, -1, -1, 44, 1044}));
  EXPECT_EQ(cells(1, 3, 4), (std::vector<int16_t>{50, 1050}));
  EXPECT_EQ(PolyArray.get(1, 3), 0);
  EXPECT_EQ(PolyArray.get(1, 5), 0);
  EXPECT_EQ(InstrumentArray.get(0, 5), 0);
  EXPECT_EQ(Module1::VolumeArray.get(0, 5), 33);

  // An empty column without a chord mark: nothing changes, not even the picture.
  f->MusicBox->PSet(20 * 12 + 6, 9, 0x00123456);
  click(2, 20, 1);
  EXPECT_EQ(tab(20 * 12 + 6, 9), 0x00123456);

  // A right drag erases every note it crosses.
  note(0, 20, 21, 45);
  note(0, 23, 23, 46);
  note(0, 26, 28, 47);
  f->MusicBox_MouseDown(2, 0, 20 * 12 + 5.f, 3.f);
  for (int c = 20; c <= 27; ++c) f->MusicBox_MouseMove(2, 0, c * 12 + 5.f, 3.f);
  f->MusicBox_MouseUp(2, 0, 27 * 12 + 5.f, 3.f);
  EXPECT_EQ(cells(0, 20, 28), std::vector<int16_t>(9, -1));
}

TEST_F(MouseTest, ChordModeMarksTheNoteStart) {
  Module1::RightClickMode = 2;
  f3->Combo3->SetListIndex(3);  // chord type 4
  note(2, 10, 14, 60);
  PolyArray.set(3, 12, 5);
  Module1::CurrentTrack = 2;
  click(2, 13, 0);
  EXPECT_EQ(PolyArray.get(3, 10), 4);
  for (int c = 11; c <= 13; ++c) EXPECT_EQ(PolyArray.get(3, c), 0) << c;
  EXPECT_EQ(cells(2, 10, 11), (std::vector<int16_t>{60, 1060}));  // the note stays
  EXPECT_EQ(f->ChordTracksUsed, 2);
  // An empty column with a mark takes the selected type.
  PolyArray.set(3, 30, 1);
  click(2, 30, 0);
  EXPECT_EQ(PolyArray.get(3, 30), 4);
}

TEST_F(MouseTest, StartMarkAndSelectionModes) {
  f->ViewStart = 100;
  f->FunctionBut_Click(1);
  EXPECT_EQ(f->EditMode, 1);
  EXPECT_EQ(f->MusicBox->cursor().shape(), Qt::CrossCursor);
  click(1, 7, 2);
  EXPECT_EQ(f->StartMark, 107);
  EXPECT_EQ(cells(0, 100, 110), std::vector<int16_t>(11, -1));

  f->FunctionBut_Click(2);
  struct Step {
    int press, release;
    int16_t start, end, mark;
  };
  // A press left of the selection moves its start; one at or right of it moves the start there
  // and keeps the old end; a release never ends left of the press.
  const Step steps[] = {{10, 14, 110, 114, 110}, {12, 12, 112, 112, 112}, {8, 3, 108, 108, 108}};
  for (const Step& s : steps) {
    f->MusicBox_MouseDown(1, 0, s.press * 12 + 5.f, 3.f);
    EXPECT_EQ(Module1::SelectionStart, s.start);
    EXPECT_EQ(f->StartMark, s.mark);
    EXPECT_EQ(f->PlayRangeStart, 100);
    f->MusicBox_MouseUp(1, 0, s.release * 12 + 5.f, 3.f);
    EXPECT_EQ(Module1::SelectionEnd, s.end) << s.press;
    EXPECT_EQ(f->PlayRangeEnd, s.end);
  }
  // The selection drag: one press, moves, release.
  f->MusicBox_MouseDown(1, 0, 2 * 12 + 5.f, 3.f);
  for (int c = 2; c <= 9; ++c) f->MusicBox_MouseMove(1, 0, c * 12 + 5.f, 3.f);
  f->MusicBox_MouseUp(1, 0, 9 * 12 + 5.f, 3.f);
  EXPECT_EQ(Module1::SelectionStart, 102);
  EXPECT_EQ(Module1::SelectionEnd, 109);

  // A draw-mode press clears the selection and the start mark.
  f->FunctionBut_Click(0);
  EXPECT_EQ(f->MusicBox->cursor().shape(), Qt::ArrowCursor);
  click(1, 1, 1);
  EXPECT_EQ(Module1::SelectionStart, -1);
  EXPECT_EQ(Module1::SelectionEnd, -1);
  EXPECT_EQ(f->StartMark, 0);
}

TEST_F(MouseTest, RightPressesPopTheirMenus) {
  std::vector<int>* popped = recordPopups();
  Module1::RightClickMode = 1;
  note(0, 4, 4, 50);
  click(2, 4, 0);  // the menu instead of erasing
  EXPECT_EQ(NoteArray.get(0, 4), 50);
  f->FunctionBut_Click(1);
  click(2, 4, 0);
  f->FunctionBut_Click(2);
  Module1::SelectionStart = 3;
  Module1::SelectionEnd = 5;
  click(2, 4, 0);
  EXPECT_EQ(*popped, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(Module1::SelectionStart, -1);
  EXPECT_EQ(Module1::SelectionEnd, -1);
}

TEST_F(MouseTest, PlayingIgnoresTheMouseButSwitchesFromPercussion) {
  f->Label8_Click(10);
  dev->clear();
  Module1::Playing = -1;
  click(1, 3, 3);
  f->MusicBox_MouseMove(1, 0, 4 * 12 + 5.f, 27.f);
  EXPECT_EQ(Module1::CurrentTrack, 0);
  EXPECT_TRUE(f3->TrackSel[0]->Value());
  EXPECT_FALSE(f3->TrackHidePicture(0).isNull());
  EXPECT_EQ(f->MousePressed, 0);
  EXPECT_EQ(cells(0, 0, 50), std::vector<int16_t>(51, -1));
  for (uint32_t m : take()) EXPECT_NE(m & 0xF0u, 0x90u) << std::hex << m;  // no audition
  Module1::Playing = 0;
}

TEST_F(MouseTest, AHiddenTrackIsWrittenButNotAuditioned) {
  f3->TrackHide[0]->SetValue(1);
  dev->clear();
  f->MusicBox_MouseDown(1, 0, 17.f, 19.f);
  EXPECT_TRUE(take().empty());
  f->MusicBox_MouseUp(1, 0, 17.f, 19.f);
  EXPECT_EQ(NoteArray.get(0, 1), 44);
}

TEST_F(MouseTest, RightEdgeScrollsWhileDrawing) {
  const int W = f->MusicBox->width();
  const int v0 = f->HScroll1->Value();
  f->MusicBox_MouseDown(1, 0, 30 * 12 + 5.f, 19.f);
  f->MusicBox_MouseMove(1, 0, W - 10.f, 19.f);  // writes the note to the edge, then scrolls
  EXPECT_EQ(f->HScroll1->Value(), v0 + 1);
  EXPECT_EQ(f->ViewStart, 1);
  const int last = std::min((W - 10) / 12, static_cast<int>(f->ViewColumns));
  EXPECT_EQ(NoteArray.get(0, 30), 44);
  for (int c = 31; c <= last; ++c) EXPECT_EQ(NoteArray.get(0, c), 1044) << c;
  EXPECT_EQ(NoteArray.get(0, last + 1), -1);
  EXPECT_EQ(f->MusicBox->toolTip(), QStringLiteral("Scroll ahead "));
  f->MusicBox_MouseMove(1, 0, W - 10.f, 19.f);  // no press pending: it only scrolls
  EXPECT_EQ(f->ViewStart, 2);
  f->MusicBox_MouseMove(2, 0, W - 10.f, 19.f);
  EXPECT_EQ(f->ViewStart, 7);
  EXPECT_EQ(f->MusicBox->toolTip(), QStringLiteral("Scroll to next page"));
  Module1::Playing = -1;  // it scrolls while the score plays too
  f->MusicBox_MouseMove(2, 0, W - 10.f, 19.f);
  Module1::Playing = 0;
  EXPECT_EQ(f->ViewStart, 12);
  // A selection drag into the zone scrolls one column per move and goes on selecting.
  f->FunctionBut_Click(2);
  f->MusicBox_MouseDown(1, 0, 3 * 12 + 5.f, 19.f);
  f->MusicBox_MouseMove(1, 0, W - 10.f, 19.f);
  EXPECT_EQ(f->ViewStart, 13);
  f->MusicBox_MouseUp(1, 0, W - 10.f, 19.f);
  EXPECT_EQ(Module1::SelectionStart, 15);
  EXPECT_EQ(Module1::SelectionEnd, 13 + last);
}

TEST_F(MouseTest, TooltipNamesTheNoteUnderThePointer) {
  note(0, 5, 8, 67);
  InstrumentArray.set(0, 7, 40);
  const QString violin = FrmInst::instance()->LstInstruments->List(40);
  ASSERT_FALSE(violin.isEmpty());
  f->MouseRow = 2;
  f->MusicBox_MouseMove(0, 0, 7 * 12 + 11.9f, 3.f);
  EXPECT_EQ(f->MusicBox->toolTip(), QStringLiteral("C -  ") + violin);
  f->MusicBox_MouseMove(0, 0, 9 * 12 + 1.f, 3.f);
  EXPECT_EQ(f->MusicBox->toolTip(), QString());
  f->MouseRow = 0;  // a last press on view row 0 leaves the text as it is
  f->MusicBox->setToolTip(QStringLiteral("old"));
  f->MusicBox_MouseMove(0, 0, 6 * 12 + 1.f, 3.f);
  EXPECT_EQ(f->MusicBox->toolTip(), QStringLiteral("old"));

  struct Letter {
    int16_t cell;
    const char* letter;
  };
  const Letter letters[] = {{0, "G"}, {7, "C"}, {8, "B"}, {1067, "C"}, {127, "C"}, {66, "C#"}};
  for (const Letter& l : letters) {
    f->GetNoteLetter(l.cell);
    EXPECT_EQ(f->PointerNoteLetter, QString::fromLatin1(l.letter)) << l.cell;
  }
  f->GetNoteLetter(500);  // no such row: the letter stays
  EXPECT_EQ(f->PointerNoteLetter, QStringLiteral("C#"));
}

TEST_F(MouseTest, FocusReselectsTheMelodicChannel) {
  f->Label8_Click(3);
  f->MusicBox->setToolTip(QStringLiteral("tip"));
  f3->SetTrackHidePicture(3, QImage());
  dev->clear();
  QFocusEvent in(QEvent::FocusIn);
  QCoreApplication::sendEvent(f->MusicBox, &in);
  EXPECT_EQ(f->MusicBox->toolTip(), QString());
  EXPECT_EQ(Module1::CurrentTrack, 3);
  EXPECT_FALSE(f3->TrackHidePicture(3).isNull());
  EXPECT_FALSE(take().empty());  // the program change is sent again
}

TEST_F(MouseTest, RightDragDuringTheEraseWalkLeavesTheWalkOnItsOwnNote) {
  // A long note, then two notes side by side further right; a right press erases from any row.
  const int row = 1;
  note(0, 2, 15, 50);
  note(0, 20, 22, 50);  // crossed by the drag
  note(0, 23, 25, 44);  // never crossed
  const QPointF onLong(12 * 12 + 5, row * Module1::LineHeight + 3);  // column 12: a long walk back
  const QPointF onNext(21 * 12 + 5, row * Module1::LineHeight + 3);
  // The drag's move is already queued when the press comes: the walk's pumping handles it.
  QCoreApplication::postEvent(f->MusicBox, new QMouseEvent(QEvent::MouseMove, onNext, f->MusicBox->mapToGlobal(onNext),
                                                          Qt::NoButton, Qt::RightButton, Qt::NoModifier));
  QMouseEvent press(QEvent::MouseButtonPress, onLong, f->MusicBox->mapToGlobal(onLong), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(f->MusicBox, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, onNext, f->MusicBox->mapToGlobal(onNext), Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(f->MusicBox, &release);
  EXPECT_EQ(cells(0, 2, 15), std::vector<int16_t>(14, Module1::EmptyCell)) << "the clicked note";
  EXPECT_EQ(cells(0, 20, 22), std::vector<int16_t>(3, Module1::EmptyCell)) << "the note the drag crossed";
  EXPECT_EQ(cells(0, 23, 25), (std::vector<int16_t>{44, 1044, 1044})) << "the note next to it";
}

TEST_F(MouseTest, WildCoordinatesAndTinySizesNeverEscapeTheScore) {
  const float xs[] = {-1e9f, -30.f, -6.f, 0.f, 5.f, 600.f, 13000.f, 1e9f};
  const float ys[] = {-1e9f, -20.f, 0.f, 1000.f, 5000.f, 1e9f};
  auto storm = [&] {
    for (int16_t mode : {0, 1, 2})
      for (int button : {1, 2})
        for (float x : xs)
          for (float y : ys) {
            f->EditMode = mode;
            f->MusicBox_MouseDown(button, 0, x, y);
            f->MusicBox_MouseMove(button, 0, x + 40, y);
            f->MusicBox_MouseMove(0, 0, x, y);
            f->MusicBox_MouseUp(button, 0, x + 40, y);
          }
  };
  storm();
  EXPECT_TRUE(wellFormed());
  EXPECT_GE(f->StartMark, 0);
  EXPECT_LE(f->StartMark, Module1::MaxColumn);
  // A row below pitch row 127 is refused.
  f->EditMode = 0;
  f->ViewStart = 0;
  f->ViewTop = 120;
  NoteArray.fill(Module1::EmptyCell);
  click(1, 2, 10);
  EXPECT_EQ(cells(0, 2, 2), std::vector<int16_t>{-1});
  click(1, 2, 7);
  EXPECT_EQ(cells(0, 2, 2), std::vector<int16_t>{127});
  // The view moved down during the press: nothing is written, and the older note stays whole.
  note(0, 4, 8, 60);
  f->MusicBox_MouseDown(1, 0, 5 * 12 + 5.f, 7 * 8 + 3.f);
  f->ViewTop = 125;
  f->MusicBox_MouseUp(1, 0, 5 * 12 + 5.f, 7 * 8 + 3.f);
  EXPECT_EQ(cells(0, 4, 7), (std::vector<int16_t>{60, 1060, 1060, 1060}));
  f->ViewTop = 42;
  // The far end of the score and a tablet squeezed to almost nothing.
  f->ViewStart = 990;
  drag(5, 1, 40);
  EXPECT_EQ(NoteArray.get(0, 995), 43);
  EXPECT_EQ(NoteArray.get(0, 1000), 1043);
  layout(40, 60);
  storm();
  EXPECT_TRUE(wellFormed());
}
