// Column commands: copy, cut, paste over and insert, insert spaces, duplicate notes.
#include <vector>

#include "frame/Form2.h"
#include "tests/editor/tablet_fixture.h"

using Module1::ClipNoteArray;
using Module1::ClipPolyArray;
using Module1::InstrumentArray;
using Module1::NoteArray;
using Module1::PolyArray;
using Module1::VolumeArray;

namespace {

// A note of len columns on pitch row `row` from column c, with an instrument.
void note(int t, int c, int row, int len, int inst = 5) {
  for (int k = 0; k < len; ++k) {
    NoteArray.set(t, c + k, static_cast<int16_t>(k == 0 ? row : row + 1000));
    InstrumentArray.set(t, c + k, static_cast<int16_t>(inst));
  }
}

std::vector<int16_t> cells(const ScoreArray& a, int t, int from, int to) {
  std::vector<int16_t> v;
  for (int c = from; c <= to; ++c) v.push_back(a.get(t, c, -999));
  return v;
}

}  // namespace

class ColumnsTest : public TabletTest {
 protected:
  void SetUp() override {
    TabletTest::SetUp();
    Module1::CopyOneTrack = 0;
    Module1::VolumeArray.fill(127);
    Module1::DuplicatePlayable = Module1::DuplicateCycle = Module1::DuplicateTotal = 0;
    f->StartMark = 0;
    // The tablet has the focus, as after the drag that made the selection: the commands' own
    // focus request then runs no focus handler.
    platform::SetFocus(f->MusicBox);
  }
  void select(int a, int b) {
    Module1::SelectionStart = static_cast<int16_t>(a);
    Module1::SelectionEnd = static_cast<int16_t>(b);
  }
  void hide(int t) { Form3::instance()->TrackHide[static_cast<size_t>(t)]->SetValue(1); }
};

TEST_F(ColumnsTest, CopyAndCutNeedAUsableSelection) {
  note(0, 3, 60, 4);
  const std::vector<int16_t> before = cells(NoteArray, 0, 0, 10);
  struct Case {
    int start, end;
  };
  for (const Case& k : {Case{-1, -1}, Case{-1, 5}, Case{6, 2}, Case{1001, 1002}}) {
    f->ClipLastColumn = 7;
    select(k.start, k.end);
    f->copyIt();
    f->CutBut_Click();
    EXPECT_EQ(cells(NoteArray, 0, 0, 10), before) << k.start;
    EXPECT_EQ(f->ClipLastColumn, 7) << k.start;
    EXPECT_EQ(Module1::SelectionStart, k.start);
  }
}

TEST_F(ColumnsTest, CopyReHeadsTheClipAndPasteOverWritesAtTheStartMark) {
  note(0, 3, 60, 5, 7);   // 3..7
  PolyArray.set(1, 5, 4);
  note(1, 21, 40, 2);     // overwritten by the paste's rests
  note(0, 22, 50, 6, 9);  // 22..27: the paste ends inside it
  select(5, 9);
  f->copyIt();
  EXPECT_EQ(Module1::SelectionStart, -1);
  EXPECT_EQ(f->ClipLastColumn, 4);
  EXPECT_EQ(cells(ClipNoteArray, 0, 0, 4), (std::vector<int16_t>{60, 1060, 1060, -1, -1}));
  EXPECT_EQ(ClipPolyArray.get(1, 0), 4);
  EXPECT_EQ(ClipNoteArray.rows(), 13);

  f->StartMark = 20;
  f->PasteBut_Click();
  EXPECT_EQ(cells(NoteArray, 0, 19, 27), (std::vector<int16_t>{-1, 60, 1060, 1060, -1, -1, 50, 1050, 1050}));
  EXPECT_EQ(cells(InstrumentArray, 0, 20, 25), (std::vector<int16_t>{7, 7, 7, 0, 0, 9}));
  EXPECT_EQ(PolyArray.get(1, 20), 4);
  EXPECT_EQ(cells(NoteArray, 1, 20, 24), std::vector<int16_t>(5, -1));
  EXPECT_EQ(f->StartMark, 20);
  // The source is untouched, and velocities never move.
  EXPECT_EQ(cells(NoteArray, 0, 3, 7), (std::vector<int16_t>{60, 1060, 1060, 1060, 1060}));
  EXPECT_EQ(VolumeArray.get(0, 21), 127);
}

TEST_F(ColumnsTest, CutClosesTheGapAndLeavesChordMarksAndVelocities) {
  note(0, 12, 30, 6);  // 12..17
  note(0, 1000, 31, 1);
  note(2, 14, 20, 1);
  PolyArray.set(1, 11, 2);
  VolumeArray.set(0, 12, 90);
  select(10, 14);
  f->CutBut_Click();
  EXPECT_EQ(cells(NoteArray, 0, 9, 14), (std::vector<int16_t>{-1, 30, 1030, 1030, -1, -1}));
  EXPECT_EQ(NoteArray.get(0, 995), 31);
  EXPECT_EQ(cells(NoteArray, 0, 996, 1000), std::vector<int16_t>(5, -1));
  EXPECT_EQ(cells(InstrumentArray, 0, 996, 1000), std::vector<int16_t>(5, 0));
  EXPECT_EQ(NoteArray.get(2, 10), -1);  // cut away, now in the clip
  EXPECT_EQ(ClipNoteArray.get(2, 4), 20);
  EXPECT_EQ(ClipNoteArray.get(0, 2), 30);
  EXPECT_EQ(PolyArray.get(1, 11), 2);
  EXPECT_EQ(VolumeArray.get(0, 12), 90);
  EXPECT_EQ(Module1::SelectionStart, -1);
}

TEST_F(ColumnsTest, PasteOverNearTheEndDropsTheRestOfTheClip) {
  for (int c = 0; c < 10; ++c) note(0, c, c, 1);
  select(0, 9);
  f->copyIt();
  note(0, 990, 70, 11);  // 990..1000, held through the end
  f->StartMark = 995;
  f->PasteBut_Click();
  EXPECT_EQ(cells(NoteArray, 0, 994, 1000), (std::vector<int16_t>{1070, 0, 1, 2, 3, 4, 5}));
}

TEST_F(ColumnsTest, OneTrackModeCopiesOneTrackIntoTheCurrentOne) {
  note(2, 4, 33, 3, 11);
  PolyArray.set(3, 4, 5);
  note(0, 4, 44, 3);
  Module1::CopyOneTrack = -1;
  Module1::CurrentTrack = 2;
  select(4, 6);
  f->copyIt();
  EXPECT_EQ(f->ClipTrack, 2);
  struct Case {
    int16_t target;
    int16_t chord;  // mark expected at the start: only between melodic tracks
  };
  for (const Case& k : {Case{5, 5}, Case{8, 0}}) {
    Module1::CurrentTrack = k.target;
    f->StartMark = 20;
    f->PasteBut_Click();
    EXPECT_EQ(cells(NoteArray, k.target, 20, 22), (std::vector<int16_t>{33, 1033, 1033})) << k.target;
    EXPECT_EQ(InstrumentArray.get(k.target, 20), 11);
    EXPECT_EQ(PolyArray.get(k.target + 1, 20), k.chord);
  }
  // Only the current track changed: track 0's copy of the same columns never pasted.
  EXPECT_EQ(NoteArray.get(0, 20), -1);
  EXPECT_EQ(PolyArray.get(1, 20), 0);

  // An all-tracks paste of a one-track clip writes that track's row only.
  Module1::CopyOneTrack = 0;
  note(1, 40, 12, 2);
  f->StartMark = 40;
  f->PasteBut_Click();
  EXPECT_EQ(NoteArray.get(2, 40), 33);
  EXPECT_EQ(cells(NoteArray, 1, 40, 41), (std::vector<int16_t>{12, 1012}));
}

TEST_F(ColumnsTest, HiddenTracksKeepTheirCellsThroughEveryCommand) {
  for (int c = 0; c <= 1000; c += 7) note(1, c, 9, 1, 3);
  note(0, 990, 40, 2);
  const std::vector<int16_t> hidden = cells(NoteArray, 1, 0, 1000);
  hide(1);
  select(5, 20);
  f->CutBut_Click();
  f->StartMark = 3;
  f->PasteIntoBut_Click();
  f->PasteBut_Click();
  f->InsertColumnBut_Click(QStringLiteral("4"));
  Module1::DuplicatePlayable = 4;
  Module1::DuplicateCycle = 4;
  Module1::DuplicateTotal = 20;
  f->StartMark = 50;
  f->CopyNotes(0, 12);
  EXPECT_EQ(cells(NoteArray, 1, 0, 1000), hidden);
  EXPECT_EQ(InstrumentArray.get(1, 7), 3);
  EXPECT_EQ(NoteArray.get(0, 994), 40);  // the shown track moved: 990 - 16 + 16 + 4
}

// One rule for a hidden track in every part that skips one: the column commands, the song's
// end and the export all follow the box's checked state; a greyed box (which only code can set)
// hides nothing anywhere.
TEST_F(ColumnsTest, EveryPartTakesTheSameHiddenRule) {
  struct Case {
    int16_t box;
    bool hidden;
  };
  for (const Case& k : {Case{0, false}, Case{1, true}, Case{2, false}}) {
    NoteArray.fill(Module1::EmptyCell);
    note(2, 10, 60, 2);
    Form3::instance()->TrackHide[2]->SetValue(k.box);
    EXPECT_EQ(Form3::trackHidden(2), k.hidden) << k.box;
    f->FindSongEnd();
    EXPECT_EQ(f->SongEnd, k.hidden ? 0 : 12) << k.box;
    f->BuildMidiFile();
    EXPECT_EQ(f->MidiBytes().size() > 197, !k.hidden) << "an empty score's file is 197 bytes; box " << k.box;
    select(0, 4);
    f->CutBut_Click();
    EXPECT_EQ(NoteArray.get(2, 5), k.hidden ? Module1::EmptyCell : 60) << k.box;
    Form3::instance()->TrackHide[2]->SetValue(0);
  }
  for (int t : {-1, 13, 32767}) EXPECT_FALSE(Form3::trackHidden(t)) << t;
}

// One-track mode with a current track that names no track edits nothing.
TEST_F(ColumnsTest, OneTrackModeWithoutATrackEditsNothing) {
  note(0, 3, 60, 4);
  note(12, 3, 20, 4);
  Module1::CopyOneTrack = -1;
  const ScoreArray before = NoteArray;
  for (int16_t current : {-1, 13, 9999}) {
    Module1::CurrentTrack = current;
    select(0, 8);
    f->copyIt();
    select(0, 8);
    f->CutBut_Click();
    f->StartMark = 1;
    f->PasteBut_Click();
    f->InsertColumnBut_Click(QStringLiteral("3"));
    for (int t = 0; t < 13; ++t) EXPECT_EQ(cells(NoteArray, t, 0, 20), cells(before, t, 0, 20)) << current;
  }
}

TEST_F(ColumnsTest, InsertSpacesTakesTheTypedCount) {
  struct Case {
    const char* typed;
    std::vector<int16_t> expected;  // track 0, columns 9..15
  };
  const Case cases[] = {
      {"3", {60, -1, -1, -1, 60, 1060, 1060}},  // the note across the mark is split
      {"2.5", {60, -1, -1, 60, 1060, 1060, -1}},
      {"0", {60, 60, 1060, 1060, -1, -1, -1}},  // moves nothing, only re-heads the mark
      {"abc", {60, 60, 1060, 1060, -1, -1, -1}},
      {"-5", {60, 1060, 1060, 1060, -1, -1, -1}},  // refused
  };
  for (const Case& k : cases) {
    NoteArray.fill(-1);
    note(0, 9, 60, 4);
    PolyArray.set(1, 10, 3);
    f->StartMark = 10;
    f->InsertColumnBut_Click(QString::fromLatin1(k.typed));
    EXPECT_EQ(cells(NoteArray, 0, 9, 15), k.expected) << k.typed;
    EXPECT_EQ(PolyArray.get(1, 10), 3) << k.typed;  // chord marks stay
    EXPECT_EQ(f->StartMark, 10);
  }
  // The toolbar's spaces box gives the count.
  NoteArray.fill(-1);
  note(0, 10, 61, 1);
  Form2::instance()->Text1->SetText(QStringLiteral("3"));
  f->InsertColumnBut_Click();
  EXPECT_EQ(cells(NoteArray, 0, 10, 13), (std::vector<int16_t>{-1, -1, -1, 61}));
}

TEST_F(ColumnsTest, AShiftThatWouldPushNotesPastTheEndIsRefused) {
  note(0, 998, 60, 2);  // the last two columns
  note(0, 10, 61, 1);
  for (int c = 0; c < 3; ++c) note(0, 100 + c, c, 1);
  select(100, 102);
  f->copyIt();
  const std::vector<int16_t> before = cells(NoteArray, 0, 0, 1000);
  f->StartMark = 5;
  for (const char* typed : {"2", "40000"}) {
    f->InsertColumnBut_Click(QString::fromLatin1(typed));
    EXPECT_EQ(cells(NoteArray, 0, 0, 1000), before) << typed;
  }
  f->PasteIntoBut_Click();  // neither the gap nor a paste over
  EXPECT_EQ(cells(NoteArray, 0, 0, 1000), before);
  // Room at the end of the shown tracks: the insert goes through; a hidden track's note at the
  // end neither blocks it nor moves.
  NoteArray.set(0, 998, -1);
  NoteArray.set(0, 999, -1);
  note(1, 1000, 62, 1);
  hide(1);
  f->InsertColumnBut_Click(QStringLiteral("2"));
  EXPECT_EQ(NoteArray.get(0, 12), 61);
  EXPECT_EQ(NoteArray.get(1, 1000), 62);
}

TEST_F(ColumnsTest, PasteInsertOpensAGapAndFillsIt) {
  note(0, 0, 20, 3, 4);  // 0..2
  PolyArray.set(1, 0, 6);
  note(0, 9, 50, 3);  // 9..11, runs across the mark
  PolyArray.set(1, 12, 1);
  select(0, 2);
  f->copyIt();
  f->StartMark = 10;
  f->PasteIntoBut_Click();
  EXPECT_EQ(cells(NoteArray, 0, 9, 15), (std::vector<int16_t>{50, 20, 1020, 1020, 50, 1050, -1}));
  EXPECT_EQ(cells(InstrumentArray, 0, 10, 12), (std::vector<int16_t>{4, 4, 4}));
  EXPECT_EQ(PolyArray.get(1, 10), 6);
  EXPECT_EQ(PolyArray.get(1, 12), 0);  // the gap's marks come from the clip; later ones do not move
  EXPECT_EQ(PolyArray.get(1, 13), 0);
}

TEST_F(ColumnsTest, DuplicateNotesRepeatsThePattern) {
  // One-column notes on rows 10..26 in columns 0..16 of tracks 0 and 12, chord marks on 0..11.
  for (int c = 0; c <= 16; ++c) {
    note(0, c, 10 + c, 1, c);
    note(12, c, 10 + c, 1, 128);
  }
  for (int c = 0; c <= 11; ++c) PolyArray.set(1, c, static_cast<int16_t>(1 + c % 7));
  NoteArray.set(0, 177, 1033);  // held cell right after the last pass
  Module1::DuplicatePlayable = 12;
  Module1::DuplicateCycle = 12;
  Module1::DuplicateTotal = 60;
  f->StartMark = 100;
  select(3, 4);
  f->CopyNotes(0, 70);  // a range past track 12 acts on 0..12
  for (int t : {0, 12}) {
    for (int c = 100; c <= 176; ++c) {
      const int k = c - 100;
      const int src = k < 60 ? k % 12 : k - 60;
      ASSERT_EQ(NoteArray.get(t, c), 10 + src) << t << " " << c;
    }
  }
  EXPECT_EQ(InstrumentArray.get(0, 170), 10);
  EXPECT_EQ(NoteArray.get(0, 177), 33);
  for (int c = 100; c <= 111; ++c) EXPECT_EQ(PolyArray.get(1, c), 1 + (c - 100) % 7) << c;
  EXPECT_EQ(PolyArray.get(1, 112), 0);
  EXPECT_EQ(f->StartMark, 0);
  EXPECT_EQ(Module1::SelectionStart, -1);
  EXPECT_EQ(f->ClipLastColumn, 16);
  EXPECT_EQ(ClipNoteArray.rows(), 16);
  // The cycle clip stays for a later paste.
  f->StartMark = 500;
  f->PasteBut_Click();
  EXPECT_EQ(cells(NoteArray, 12, 500, 516), cells(NoteArray, 12, 0, 16));
}

TEST_F(ColumnsTest, DuplicateNotesEdgeCases) {
  struct Case {
    const char* what;
    int16_t first, last, playable, cycle, total;
    std::vector<int16_t> expected;  // track 0, columns 199..205
  };
  const Case cases[] = {
      // Neither melody nor percussion: the pattern is pasted once, nothing more.
      {"empty range", 8, 7, 2, 2, 60, {1040, 10, 11, 40, 1040, 1040, 1040}},
      // Nothing playable: no paste, but the mark is re-headed; the cycle clip still spans 0..16.
      {"nothing playable", 0, 12, 0, 20, -1, {1040, 40, 1040, 1040, 1040, 1040, 1040}},
      // A cycle of 0 never advances: no repeat.
      {"cycle 0", 0, 12, 2, 0, 60, {1040, 10, 11, 40, 1040, 1040, 1040}},
      // Backwards: passes at 200 and 198.
      {"backwards", 0, 12, 2, -2, -2, {11, 12, 13, 14, 15, 16, 17}},
  };
  for (const Case& k : cases) {
    NoteArray.fill(-1);
    for (int c = 0; c <= 20; ++c) note(0, c, 10 + c, 1);
    note(0, 195, 40, 20);  // 195..214
    Module1::DuplicatePlayable = k.playable;
    Module1::DuplicateCycle = k.cycle;
    Module1::DuplicateTotal = k.total;
    f->StartMark = 200;
    f->CopyNotes(k.first, k.last);
    EXPECT_EQ(cells(NoteArray, 0, 199, 205), k.expected) << k.what;
    EXPECT_EQ(f->StartMark, 0) << k.what;
  }
  EXPECT_EQ(f->ClipLastColumn, 16);
}

TEST_F(ColumnsTest, DuplicateNotesInOneTrackModeRepeatsTheCurrentTrackOnly) {
  for (int c = 0; c <= 16; ++c) {
    note(0, c, 10 + c, 1);
    note(3, c, 30 + c, 1);
  }
  Module1::CopyOneTrack = -1;
  Module1::CurrentTrack = 3;
  Module1::DuplicatePlayable = 2;
  Module1::DuplicateCycle = 2;
  Module1::DuplicateTotal = 4;
  f->StartMark = 100;
  f->CopyNotes(0, 7);
  // Passes at 100, 102 and 104; the last one writes columns 0..16 at 104..120.
  EXPECT_EQ(cells(NoteArray, 3, 100, 106), (std::vector<int16_t>{30, 31, 30, 31, 30, 31, 32}));
  EXPECT_EQ(NoteArray.get(3, 120), 46);
  EXPECT_EQ(NoteArray.get(3, 121), -1);
  EXPECT_EQ(cells(NoteArray, 0, 100, 121), std::vector<int16_t>(22, -1));
  EXPECT_EQ(f->ClipTrack, 3);
}
