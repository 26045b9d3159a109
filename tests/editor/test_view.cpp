// Layout of the tablet area, the scroll bars and the note ruler.
#include "platform/Settings.h"
#include "tests/editor/tablet_fixture.h"

namespace {
struct LayoutCase {
  int w, h, lineHeight;
  int columns, rows;  // ViewColumns, ViewRows
};
}  // namespace

TEST_F(TabletTest, LayoutSizesTheViewAndTheScrollRanges) {
  // Inner height 415 leaves the tablet area 320 pixels high.
  const LayoutCase cases[] = {
      {621, 415, 8, 44, 42},     // (621 − 70) \ 12 − 1; 320 / 10.667 + 12
      {621, 415, 4, 44, 72},     // 320 / 5.333 + 12
      {621, 415, 16, 44, 27},    // 320 / 21.333 + 12
      {1920, 1080, 8, 153, 104}, // 985 / 10.667 + 12 = 104.3
      {621, 3000, 4, 44, 127},   // more rows than the score has: all 128 of them
      {57, 90, 8, 0, -1},        // smallest window: one column; the area keeps its last size
  };
  for (const auto& c : cases) {
    setLineHeight(c.lineHeight);
    layout(c.w, c.h);
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " lh " << c.lineHeight);
    EXPECT_EQ(f->ViewColumns, c.columns);
    if (c.rows >= 0) {
      EXPECT_EQ(f->ViewRows, c.rows);
    }
    EXPECT_EQ(f->HScrollOffset, (c.columns + 1) / 2);
    EXPECT_EQ(f->VScrollOffset, (f->ViewRows + 1) / 2);
    EXPECT_EQ(f->HScroll1->Min(), f->HScrollOffset);
    EXPECT_EQ(f->HScroll1->Max(), 999 - (f->ViewColumns - f->HScrollOffset));
    EXPECT_EQ(f->HScroll1->pageStep(), f->ViewColumns + 1);
    EXPECT_EQ(f->HScroll1->Value(), f->ViewStart + f->HScrollOffset);
    EXPECT_EQ(f->VScroll1->Min(), f->VScrollOffset);
    EXPECT_EQ(f->VScroll1->Max(), 127 - (f->ViewRows - f->VScrollOffset));
    EXPECT_EQ(f->VScroll1->Value(), f->ViewTop + f->VScrollOffset);
    EXPECT_EQ(f->ViewEnd, f->ViewStart + f->ViewColumns);
    EXPECT_EQ(f->ViewBottom, f->ViewTop + f->ViewRows);
    EXPECT_GE(f->ViewTop, 0);
    EXPECT_LE(f->ViewBottom, 127);
  }
  // The 320-pixel case in detail: the bar's maximum shows pitch rows 85 to 127.
  setLineHeight(8);
  layout(621, 415);
  EXPECT_EQ(f->VScroll1->Min(), 21);
  EXPECT_EQ(f->VScroll1->Max(), 106);
  ASSERT_TRUE(f->VScroll1->SetValue(106));
  EXPECT_EQ(f->ViewTop, 85);
  EXPECT_EQ(f->ViewBottom, 127);
  // Boxes: the tablet inside the area, the strip and the tableau as wide as the tablet.
  EXPECT_EQ(f->MusicBox->width(), 570 - 31 - 13 - 4);
  EXPECT_EQ(f->MusicBox->height(), 320 - 22 - 12 - 5);
  EXPECT_EQ(f->Beatbox->width(), f->MusicBox->width());
  EXPECT_EQ(f->Pic3->width(), 570);
  EXPECT_EQ(f->HScroll1->geometry(), QRect(32, 22 + 281 + 1, 522, 12));
  EXPECT_EQ(f->VScroll1->geometry(), QRect(31 + 522 + 1, 22, 13, 281 - 38));
  EXPECT_EQ(f->PicX->geometry(), QRect(1, 22, 30, 280));
  EXPECT_EQ(f->Picmain->geometry(), QRect(26, f->TitleBarHeight + 40, 570, 320));
  EXPECT_EQ(f->Pic2->geometry(), QRect(0, 22 + 281 + 1 - 38, 570, 38));  // over the tablet's bottom
  EXPECT_EQ(f->L7->geometry(), QRect(0, f->HScroll1->y(), 570, 36));
  EXPECT_EQ(f->MusicBox->Image().size(), f->MusicBox->size());
}

TEST_F(TabletTest, LayoutClampsTheViewIntoTheScore) {
  f->ViewStart = 990;
  f->ViewTop = 120;
  layout(621, 415);
  EXPECT_EQ(f->ViewEnd, 999);
  EXPECT_EQ(f->ViewStart, 955);
  EXPECT_EQ(f->ViewBottom, 127);
  EXPECT_EQ(f->ViewTop, 85);
  EXPECT_EQ(f->HScroll1->Value(), f->HScroll1->Max());
}

TEST_F(TabletTest, ScrollBarsMoveTheViewWithinTheirGuards) {
  layout(621, 415);
  // A value outside the range is refused and moves nothing.
  EXPECT_FALSE(f->HScroll1->SetValue(f->HScroll1->Max() + 1));
  EXPECT_FALSE(f->VScroll1->SetValue(f->VScroll1->Min() - 1));
  EXPECT_EQ(f->ViewStart, 0);
  EXPECT_EQ(f->ViewTop, 42);

  ASSERT_TRUE(f->HScroll1->SetValue(f->HScroll1->Max()));
  EXPECT_EQ(f->ViewStart, 955);
  EXPECT_EQ(f->ViewEnd, 999);
  EXPECT_EQ(f->TopBar[0]->Caption(), QStringLiteral("961"));

  // One step down moves the ruler and the tablet by one row.
  const auto before = f->RulerTexts;
  const int16_t staff = f->StaffLineY[0];
  ASSERT_TRUE(f->VScroll1->SetValue(f->VScroll1->Value() + 1));
  EXPECT_EQ(f->ViewTop, 43);
  EXPECT_EQ(f->ViewBottom, 43 + f->ViewRows);
  EXPECT_EQ(f->RulerTexts[0], before[1]);
  EXPECT_EQ(f->StaffLineY[0], staff - 8);

  // Busy: the vertical bar's events are ignored.
  f->Busy = -1;
  ASSERT_TRUE(f->VScroll1->SetValue(f->VScroll1->Value() + 1));
  EXPECT_EQ(f->ViewTop, 43);
  f->Busy = 0;

  // Resizing: both are ignored.
  f->Resizing = -1;
  ASSERT_TRUE(f->HScroll1->SetValue(f->HScroll1->Min()));
  EXPECT_EQ(f->ViewStart, 955);
  f->Resizing = 0;

  // SuppressScrollRedraw: the view moves, the picture stays until the next repaint.
  f->DrawNoteArray();
  const QImage picture = f->MusicBox->Image().copy();
  f->SuppressScrollRedraw = -1;
  f->ViewMoved = 0;
  ASSERT_TRUE(f->HScroll1->SetValue(f->HScroll1->Min() + 3));
  f->SuppressScrollRedraw = 0;
  EXPECT_EQ(f->ViewStart, 3);
  EXPECT_EQ(f->ViewMoved, -1);
  EXPECT_EQ(f->MusicBox->Image(), picture);
  EXPECT_EQ(f->TopBar[0]->Caption(), QStringLiteral("9"));
}

TEST_F(TabletTest, RulerTextsFollowTheRowHeight) {
  auto textOf = [&](const char* name) {
    for (int i = 0; i <= f->ViewRows; ++i)
      if (Module1::NoteNames[static_cast<size_t>(f->ViewTop + i)] == QLatin1String(name))
        return f->RulerTexts[static_cast<size_t>(i)];
    return QStringLiteral("<not in view>");
  };
  struct Case {
    int lineHeight;
    const char *natural, *sharp, *staff;  // texts of 5C, 5D#, 5E
  };
  const Case cases[] = {
      {8, "  5   C", "       D#", "  5   E"},
      {6, "  5   C", "       D#", "  5   E"},
      {5, "  5   C", "", "  5   E"},
      {4, "", "", "  5   E"},
  };
  for (const auto& c : cases) {
    SaveSetting(Module1::AppName, Module1::Section, QStringLiteral("Line_Height"), QString::number(c.lineHeight));
    f->DrawNoteRuler();
    SCOPED_TRACE(c.lineHeight);
    EXPECT_EQ(Module1::LineHeight, c.lineHeight);
    EXPECT_EQ(textOf("5C"), QLatin1String(c.natural));
    EXPECT_EQ(textOf("5D#"), QLatin1String(c.sharp));
    EXPECT_EQ(textOf("5E"), QLatin1String(c.staff));
    EXPECT_EQ(f->StaffLineY[4], (63 - f->ViewTop) * c.lineHeight + 5);
  }
  // The top octave: 10D and 10D#.
  SaveSetting(Module1::AppName, Module1::Section, QStringLiteral("Line_Height"), QStringLiteral("8"));
  f->ViewTop = 0;
  layout(621, 415);
  EXPECT_EQ(textOf("10D"), QStringLiteral("  1   0D"));
  EXPECT_EQ(textOf("10D#"), QStringLiteral("       0D"));
  EXPECT_EQ(Module1::SharpRows[static_cast<size_t>(127 - 123)], -1);  // row 4 is 10D#
  EXPECT_TRUE(f->PicX->isVisibleTo(f));
  // Rows past the score's last pitch row are not sharp (a direct call with such a view).
  f->ViewTop = 120;
  Module1::SharpRows[10] = -1;
  f->DrawNoteRuler();
  EXPECT_EQ(Module1::SharpRows[10], 0);
  EXPECT_EQ(f->RulerTexts[10], QString());
  f->ViewTop = 0;
  // A stored height the staff box would not allow is ignored.
  SaveSetting(Module1::AppName, Module1::Section, QStringLiteral("Line_Height"), QStringLiteral("0"));
  f->DrawNoteRuler();
  EXPECT_EQ(Module1::LineHeight, 8);
}

TEST_F(TabletTest, MinimizedResizeChangesNothing) {
  layout(621, 415);
  const QRect tablet = f->MusicBox->geometry();
  const int16_t cols = f->ViewColumns, rows = f->ViewRows, start = f->ViewStart;
  const int hmax = f->HScroll1->Max();
  f->setWindowState(Qt::WindowMinimized);
  f->resize(1500, 900);
  f->Form_Resize();
  EXPECT_EQ(f->MusicBox->geometry(), tablet);
  EXPECT_EQ(f->ViewColumns, cols);
  EXPECT_EQ(f->ViewRows, rows);
  EXPECT_EQ(f->ViewStart, start);
  EXPECT_EQ(f->HScroll1->Max(), hmax);
  EXPECT_EQ(f->Resizing, 0);
}
