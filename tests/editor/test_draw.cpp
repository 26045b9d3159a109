// The tablet, the tableau and the bar numbers, read back from the boxes' persistent images.
#include <QRandomGenerator>
#include <cstdlib>

#include "tests/editor/tablet_fixture.h"

using namespace colours;
using Module1::NoteArray;
using Module1::PolyArray;

namespace {
// A note on track t from column a to b (inclusive) on pitch row r.
void note(int t, int a, int b, int r) {
  NoteArray.set(t, a, static_cast<int16_t>(r));
  for (int c = a + 1; c <= b; ++c) NoteArray.set(t, c, static_cast<int16_t>(r + Module1::HoldOffset));
}
// Source-over at constant alpha 100.
int32_t tint(int32_t dst, int32_t src) {
  int32_t out = 0;
  for (int sh = 0; sh < 24; sh += 8) {
    const int v = (((src >> sh) & 0xFF) * 100 + ((dst >> sh) & 0xFF) * 155 + 127) / 255;
    out |= v << sh;
  }
  return out;
}
bool near(int32_t got, int32_t want, int tol) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(((got >> s) & 0xFF) - ((want >> s) & 0xFF)) > tol) return false;
  return true;
}
}  // namespace

TEST_F(TabletTest, PaleColoursAndSelectionBlendAreTheFixedOnes) {
  const std::array<int32_t, 13> pale{0x00FFC0C0, 0x00FFC0FF, 0x00C0C0FF, 0x00C0FFC0, 0x00FFFFC0,
                                     0x00FFC0C0, 0x00FFC0FF, 0x00AACCEE, 0x00C0C0FF, 0x00C0FFFF,
                                     0x00D2FAB8, 0x00FFFFC0, 0x00FFFFC0};
  EXPECT_EQ(f->PaleColours, pale);
  EXPECT_EQ(f->SelectionBlend, 0x00640000);
}

TEST_F(TabletTest, EmptyScoreShowsBandsGridBarLinesAndStaff) {
  f->DrawNoteArray();
  const int y = plainY();
  // Bar lines on columns 0, 8, 16 of the score; a grid line on every other column.
  EXPECT_EQ(tab(0, y), Bar);
  EXPECT_EQ(tab(12, y), Grid);
  EXPECT_EQ(tab(96, y), Bar);
  EXPECT_EQ(tab(108, y), Grid);
  EXPECT_EQ(tab(5, y), White);

  // Sharp bands: outline rows y+3 and y+7, filled between, with the grid crossing them.
  int sharp = -1;
  for (int i = 0; i <= f->ViewRows && sharp < 0; ++i)
    if (Module1::SharpRows[static_cast<size_t>(i)]) sharp = i;
  ASSERT_GE(sharp, 0);
  const int by = sharp * Module1::LineHeight;
  EXPECT_EQ(tab(5, by + 3), BandOutline);
  EXPECT_EQ(tab(5, by + 5), BandFill);
  EXPECT_EQ(tab(5, by + 7), BandOutline);
  EXPECT_EQ(tab(12, by + 5), Grid);
  EXPECT_EQ(tab(5, by + 2), White);

  // The treble staff: rows 6F 6D 5B 5G 5E (pitch rows 50, 53, 56, 60, 63), two pixels each.
  const int staffRows[5] = {50, 53, 56, 60, 63};
  for (int k = 0; k < 5; ++k) {
    const int sy = rowY(staffRows[k]) + 5;
    EXPECT_EQ(f->StaffLineY[static_cast<size_t>(k)], sy) << k;
    EXPECT_EQ(tab(5, sy), Bar);
    EXPECT_EQ(tab(5, sy + 1), Bar);
    EXPECT_EQ(tab(30, sy + 1), Bar);  // over the grid line too
  }

  // Scrolled by three columns: the bar lines stay on absolute columns 8, 16, ...
  ASSERT_TRUE(f->HScroll1->SetValue(f->HScrollOffset + 3));
  EXPECT_EQ(f->ViewStart, 3);
  EXPECT_EQ(tab(0, y), Grid);
  EXPECT_EQ(tab(60, y), Bar);
  EXPECT_EQ(tab(156, y), Bar);
  EXPECT_EQ(tab(96, y), Grid);
}

TEST_F(TabletTest, CurrentTrackLiesOverThePaleOnes) {
  for (int t = 0; t < 8; ++t) Module1::TrackShown[static_cast<size_t>(t)] = -1;
  for (int t = 0; t < 8; ++t) note(t, 2, 3, 58);
  note(0, 6, 6, 58);  // only track 0 here
  const int x = 2 * 12, y = rowY(58);
  for (int current : {2, 5, 0}) {
    Module1::CurrentTrack = static_cast<int16_t>(current);
    f->DrawNoteArray();
    EXPECT_EQ(tab(x + 16, y + 5), f->TrackColours[static_cast<size_t>(current)]) << current;  // bar
    EXPECT_EQ(tab(x + 5, y + 5), f->TrackColours[static_cast<size_t>(current)]) << current;   // head
  }
  Module1::CurrentTrack = 2;
  f->DrawNoteArray();
  EXPECT_EQ(tab(6 * 12 + 8, y + 5), static_cast<int32_t>(0x00FFC0C0));  // pale colour of track 0

  // Current track 10 (percussion): melodic tracks in order, the last one (7) on top, pale.
  Module1::CurrentTrack = 10;
  f->DrawNoteArray();
  EXPECT_EQ(tab(x + 16, y + 5), static_cast<int32_t>(0x00AACCEE));
}

TEST_F(TabletTest, NoteShapesAndTracksThatLeaveNoMark) {
  Module1::TrackShown[2] = 0;  // never selected
  note(0, 3, 4, 58);
  note(1, 10, 11, 58);
  note(2, 14, 15, 58);
  note(0, 20, 23, 62);
  NoteArray.set(0, 30, 58 + Module1::HoldOffset);  // held cell without its start
  PolyArray.set(1, 20, 2);                         // chord mark on the note at column 20
  Form3::instance()->TrackHide[1]->SetValue(1);
  f->DrawNoteArray();

  const int32_t red = f->TrackColours[0];
  const int x = 3 * 12, y = rowY(58);
  EXPECT_EQ(tab(x + 5, y + 5), red);       // head filled
  EXPECT_EQ(tab(x + 5, y), Black);         // head outline, top
  EXPECT_EQ(tab(x, y + 5), Black);         // head outline, left (radius 5)
  EXPECT_EQ(tab(x + 2, y + 3), White);     // highlight ring
  EXPECT_EQ(tab(x + 3, y + 3), red);       // highlight centre keeps the fill
  EXPECT_EQ(tab(x + 23, y + 4), red);      // bar reaches the last column's pixel 11
  EXPECT_EQ(tab(x + 23, y + 7), red);
  EXPECT_NE(tab(x + 23, y + 8), red);
  EXPECT_NE(tab(x + 24 + 1, y + 5), red);
  EXPECT_NE(tab(x - 2, y + 5), red);       // no chord ring here

  // Hidden track 1 and never-shown track 2 leave the tablet as it was.
  EXPECT_EQ(tab(10 * 12 + 8, y + 5), White);
  EXPECT_EQ(tab(14 * 12 + 8, y + 5), White);

  // Chord ring: radius 7 around the head, two pixels left of the column.
  const int cx = 20 * 12, cy = rowY(62);
  EXPECT_EQ(tab(cx - 2, cy + 5), red);
  EXPECT_EQ(tab(cx + 5, cy - 2), red);
  EXPECT_EQ(tab(cx - 3, cy + 5), White);
}

TEST_F(TabletTest, HeldRunWithoutStartHasNoHead) {
  note(0, 0, 6, 58);
  ASSERT_TRUE(f->HScroll1->SetValue(f->HScrollOffset + 2));  // note began left of the view
  const int y = rowY(58);
  EXPECT_EQ(tab(5, y + 5), f->TrackColours[0]);  // the bar
  EXPECT_EQ(tab(5, y), White);                    // no head
  EXPECT_EQ(tab(5 + 4 * 12, y + 5), f->TrackColours[0]);
  EXPECT_EQ(tab(5 + 5 * 12, y + 5), White);  // the note ends at absolute column 6
  // Its chord ring only when the first visible column itself carries the mark.
  PolyArray.set(1, 0, 1);
  f->DrawNoteArray();
  EXPECT_NE(tab(5, y - 2), f->TrackColours[0]);
  PolyArray.set(1, 2, 1);
  f->DrawNoteArray();
  EXPECT_EQ(tab(5, y - 2), f->TrackColours[0]);
}

TEST_F(TabletTest, SelectionTintAndStartStripe) {
  const int y = plainY();
  Module1::SelectionStart = 5;
  Module1::SelectionEnd = 7;
  f->StartMark = 12;
  f->DrawNoteArray();
  // Blue at alpha 100 over white: (155, 155, 255); from column 5's left edge to column 7's.
  const int32_t blue = 0x00FF0000;
  const int32_t tintedWhite = tint(White, blue);
  ASSERT_TRUE(near(tintedWhite, platform::RGB(155, 155, 255), 1));
  EXPECT_TRUE(near(tab(61, y), tintedWhite, 2)) << std::hex << tab(61, y);
  EXPECT_TRUE(near(tab(84, y), tint(Grid, blue), 2)) << std::hex << tab(84, y);
  EXPECT_EQ(tab(59, y), White);
  EXPECT_EQ(tab(85, y), White);
  // The stripe: three pixels just left of the start column, red at alpha 100.
  const int32_t tintedRed = tint(White, 0x000000FF);
  for (int x = 141; x <= 143; ++x) EXPECT_TRUE(near(tab(x, y), tintedRed, 2)) << x;
  EXPECT_EQ(tab(140, y), White);
  EXPECT_EQ(tab(144, y), Grid);
  // A start mark on the view's first column puts its stripe left of the tablet.
  f->StartMark = f->ViewStart;
  f->DrawNoteArray();
  EXPECT_EQ(tab(0, y), Bar);
  EXPECT_EQ(tab(1, y), White);

  // A selection reaching past the view tints to the right edge; one of a single column tints
  // one pixel.
  Module1::SelectionEnd = 2000;
  f->StartMark = -100;
  f->DrawNoteArray();
  const int right = f->MusicBox->width() - 1;
  const int32_t under = right % 12 == 0 ? Grid : White;
  EXPECT_TRUE(near(tab(right, y), tint(under, blue), 2));
  Module1::SelectionEnd = 5;
  f->DrawNoteArray();
  EXPECT_TRUE(near(tab(60, y), tint(Grid, blue), 2));
  EXPECT_EQ(tab(61, y), White);
}

TEST_F(TabletTest, TableauHasBarLinesNoGridAndClampsLanes) {
  f->Beatbox->resize(f->Beatbox->width(), 48);  // four lanes
  Module1::CurrentTrack = 10;
  note(10, 2, 3, f->ViewTop + 1);   // lane 1
  note(8, 6, 6, f->ViewTop + 10);   // lane 10: below the tableau, drawn in the last lane
  note(0, 12, 12, 58);              // melodic: not on the tableau
  f->DrawBeatArray();
  auto beat = [&](int x, int y) { return at(f->Beatbox, x, y); };
  EXPECT_EQ(beat(0, 40), Bar);
  EXPECT_EQ(beat(96, 40), Bar);
  EXPECT_EQ(beat(12, 40), TableauGreen);  // no grid
  EXPECT_EQ(beat(2 * 12 + 16, 12 + 5), f->TrackColours[10]);
  EXPECT_EQ(beat(2 * 12 + 5, 12), Black);
  EXPECT_EQ(beat(6 * 12 + 5, 36 + 5), static_cast<int32_t>(0x00C0C0FF));  // track 8, pale
  EXPECT_EQ(beat(12 * 12 + 5, 5), TableauGreen);

  // After ViewTop grows by one row the drum note moves up a lane.
  ASSERT_TRUE(f->VScroll1->SetValue(f->VScroll1->Value() + 1));
  f->DrawBeatArray();
  EXPECT_EQ(beat(2 * 12 + 16, 5), f->TrackColours[10]);
}

TEST_F(TabletTest, BarNumbersFollowTheView) {
  // 621 pixels: columns 0..44, bars at 0, 8, ..., 40.
  EXPECT_EQ(f->TopBar[0]->Caption(), QStringLiteral("1"));
  EXPECT_EQ(f->TopBar[0]->x(), 32);
  EXPECT_EQ(f->TopBar[1]->Caption(), QStringLiteral("9"));
  EXPECT_EQ(f->TopBar[1]->x(), 96 + 32);
  EXPECT_EQ(f->TopBar[5]->Caption(), QStringLiteral("41"));
  EXPECT_FALSE(f->TopBar[5]->isHidden());
  EXPECT_TRUE(f->TopBar[6]->isHidden());
  ASSERT_TRUE(f->HScroll1->SetValue(f->HScrollOffset + 16));
  EXPECT_EQ(f->TopBar[0]->Caption(), QStringLiteral("17"));
  EXPECT_EQ(f->TopBar[0]->x(), 32);
  ASSERT_TRUE(f->HScroll1->SetValue(f->HScrollOffset + 3));
  EXPECT_EQ(f->TopBar[0]->Caption(), QStringLiteral("9"));
  EXPECT_EQ(f->TopBar[0]->x(), 5 * 12 + 32);
  // A wide view numbers every bar.
  layout(1920, 1080);
  int shown = 0;
  for (auto* l : f->TopBar) shown += l->isHidden() ? 0 : 1;
  EXPECT_EQ(shown, (f->ViewStart + f->ViewColumns) / 8 - (f->ViewStart + 7) / 8 + 1);
}

TEST_F(TabletTest, PlayCursorStripIsSavedAndPutBack) {
  note(0, 4, 5, 58);
  f->DrawNoteArray();
  const QImage before = f->MusicBox->Image().copy();
  f->GetColumn(4);
  f->DrawPlayCursor(4);
  EXPECT_EQ(tab(48, 0), static_cast<int32_t>(0x00C0C0FF));
  EXPECT_EQ(tab(51, f->MusicBox->height() - 1), static_cast<int32_t>(0x00C0C0FF));
  EXPECT_NE(tab(52, 0), static_cast<int32_t>(0x00C0C0FF));
  f->PutColumn(4);
  EXPECT_EQ(f->MusicBox->Image(), before);
  // Columns beyond the tablet are clipped, not written.
  f->GetColumn(-3);
  f->PutColumn(2000);
  f->DrawPlayCursor(-1);
  f->DrawPlayCursor(30000);
  EXPECT_EQ(f->MusicBox->Image(), before);
}

// Whatever a file may put into the score and whatever size the window has, a repaint stays in
// bounds and never draws a pitch row outside 0..127.
TEST_F(TabletTest, AnyCellValueAndWindowSizeIsSafe) {
  QRandomGenerator rng(5);
  const int16_t special[] = {-32768, -2, -1, 0, 127, 128, 999, 1000, 1127, 1128, 2005, 32767};
  for (int t = 0; t < 13; ++t)
    for (int c = 0; c <= 1000; ++c) {
      const int16_t v = (c % 3 == 0) ? special[rng.bounded(12)] : static_cast<int16_t>(rng.bounded(65536) - 32768);
      NoteArray.set(t, c, v);
      if (t < 9) PolyArray.set(t, c, static_cast<int16_t>(rng.bounded(65536) - 32768));
    }
  for (int t = 0; t < 13; ++t) Module1::TrackShown[static_cast<size_t>(t)] = -1;
  const int sizes[][2] = {{57, 90}, {1, 1}, {100, 100}, {621, 435}, {3000, 1800}, {800, 4000}};
  const int16_t marks[][3] = {{-32768, 32767, 32767}, {999, -5, 1000}, {0, 999, -1}};
  int i = 0;
  for (const auto& s : sizes)
    for (int lh : {4, 16}) {
      setLineHeight(lh);
      const auto& m = marks[i++ % 3];
      Module1::SelectionStart = m[0];
      Module1::SelectionEnd = m[1];
      f->StartMark = m[2];
      Module1::CurrentTrack = static_cast<int16_t>(i % 13);
      f->ViewStart = 990;
      f->ViewTop = 127;
      layout(s[0], s[1]);
      EXPECT_GE(f->ViewStart, 0);
      EXPECT_LE(f->ViewEnd, 999);
      EXPECT_GE(f->ViewTop, 0);
      EXPECT_LE(f->ViewBottom, 127);
      EXPECT_LE(f->ViewRows, 127);
      f->GetColumn(f->ViewColumns);
      f->PutColumn(f->ViewColumns);
      f->HScroll1->SetValue(f->HScroll1->Min());
      f->VScroll1->SetValue(f->VScroll1->Max());
    }

  // Rows 128 and beyond are not drawn, started or held.
  NoteArray.fill(Module1::EmptyCell);
  setLineHeight(4);
  Module1::SelectionStart = Module1::SelectionEnd = -1;
  Module1::CurrentTrack = 0;
  f->ViewTop = 0;
  layout(621, 2000);
  ASSERT_EQ(f->ViewRows, 127);
  ASSERT_EQ(f->ViewTop, 0);
  ASSERT_GT(f->MusicBox->height(), 140 * 4);
  NoteArray.set(0, 3, 128);
  NoteArray.set(0, 6, 1128);
  NoteArray.set(0, 9, 127);
  f->DrawNoteArray();
  EXPECT_NE(tab(3 * 12 + 5, 128 * 4 + 5), f->TrackColours[0]);
  EXPECT_NE(tab(6 * 12 + 5, 128 * 4 + 5), f->TrackColours[0]);
  EXPECT_EQ(tab(9 * 12 + 5, 127 * 4 + 5), f->TrackColours[0]);
}
