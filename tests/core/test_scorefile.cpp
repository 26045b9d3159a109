// Score files: the writer's exact bytes, the readers' number rules and their tolerance of bad files.
#include <QDir>
#include <QFile>

#include "core/Form1.h"
#include "core/ScoreFile.h"
#include "core/modGeneral.h"
#include "frame/Form3.h"
#include "tests/testing.h"

using namespace Module1;

namespace {
// Checks that the bytes end in CRLF and drops that last one before splitting. Otherwise split()
// would return an empty string after the final line, and the counts of 52 below would come out as
// 53.
QStringList linesOf(const QByteArray& bytes) {
  QString s = QString::fromLatin1(bytes);
  EXPECT_TRUE(s.endsWith("\r\n"));
  s.chop(2);
  return s.split("\r\n");
}

// Puts the shared score globals into a known state. The velocities and the tempo are set by hand
// because ClearNoteArrays leaves velocities alone, and a read can leave both as they were, so
// values from an earlier test would otherwise show through.
void resetScore() {
  MaxColumn = 1000;
  DimScoreArrays();
  ScoreFile::ClearNoteArrays();
  VolumeArray.fill(127);
  Tempo = 100;
}
}  // namespace

class ScoreFileTest : public StudioTest {
 protected:
  void SetUp() override {
    StudioTest::SetUp();
    resetScore();
  }
  // Value-initialised, so a test that never sets it writes thirteen zeros as the track instrument
  // line.
  ScoreFile::TrackInstruments ti{};
};

TEST_F(ScoreFileTest, EmptyScoreIsWrittenAs52Lines) {
  const QStringList l = linesOf(ScoreFile::Write(ti));
  ASSERT_EQ(l.size(), 52);
  for (int t = 0; t < 13; ++t) {
    EXPECT_EQ(l[2 * t], "-1");
    EXPECT_EQ(l[2 * t + 1], "0");
  }
  EXPECT_EQ(l[26], " 100 ");
  EXPECT_EQ(l[27], "0,0,0,0,0,0,0,0,0,0,0,0,0");
  EXPECT_EQ(l[28], "Polyphonics");
  for (int p = 0; p < 9; ++p) EXPECT_EQ(l[29 + p], "0,0");
  EXPECT_EQ(l[38], "Volume");
  for (int t = 0; t < 13; ++t) EXPECT_EQ(l[39 + t], "127");
}

TEST_F(ScoreFileTest, RowLengthsFollowTheLastUsedColumn) {
  struct Case {
    int column;           // start of a three-column note on track 2
    int noteValues;       // values in track 2's rows
    int chordValues, velocityValues;
  };
  // A note from column 5 ends in column 7, so its rows hold columns 0 to 7, which is 8 values,
  // with 9 chord values and 8 velocities. From column 998 it ends in column 1000: 1001 values, but
  // the chord rows stop at 1001 instead of 1002 and the velocity rows at 1000 instead of 1001.
  for (const Case& c : {Case{5, 8, 9, 8}, Case{998, 1001, 1001, 1000}}) {
    resetScore();
    NoteArray.set(2, c.column, 60);
    NoteArray.set(2, c.column + 1, 1060);
    NoteArray.set(2, c.column + 2, 1060);
    InstrumentArray.set(2, c.column, 24);
    const QStringList l = linesOf(ScoreFile::Write(ti));
    ASSERT_EQ(l.size(), 52);
    EXPECT_EQ(l[4].split(',').size(), c.noteValues) << c.column;
    EXPECT_EQ(l[5].split(',').size(), c.noteValues);
    EXPECT_EQ(l[0], "-1");
    EXPECT_EQ(l[29].split(',').size(), c.chordValues);
    EXPECT_EQ(l[39].split(',').size(), c.velocityValues);
    EXPECT_TRUE(l[4].endsWith("60,1060,1060")) << c.column;
  }
  // A note at column 1000 itself.
  resetScore();
  NoteArray.set(0, 1000, 5);
  const QStringList l = linesOf(ScoreFile::Write(ti));
  EXPECT_EQ(l[0].split(',').size(), 1001);
  EXPECT_EQ(l[29].split(',').size(), 1001);
  EXPECT_EQ(l[39].split(',').size(), 1000);
}

// A tempo that is not negative has a blank where the minus sign would stand, and a blank follows
// the number in either case.
TEST_F(ScoreFileTest, TempoLineKeepsThePrintersBlanks) {
  Tempo = -5;
  EXPECT_EQ(linesOf(ScoreFile::Write(ti))[26], "-5 ");
  Tempo = 80;
  EXPECT_EQ(linesOf(ScoreFile::Write(ti))[26], " 80 ");
}

TEST_F(ScoreFileTest, RoundTripRestoresTheScore) {
  NoteArray.set(0, 0, 67);
  NoteArray.set(0, 1, 1067);
  InstrumentArray.set(0, 0, 24);
  InstrumentArray.set(0, 1, 24);
  NoteArray.set(8, 3, 40);
  InstrumentArray.set(8, 3, 130);
  PolyArray.set(1, 0, 3);
  PolyArray.set(0, 2, 9);  // row 0 is written and read too
  VolumeArray.set(0, 1, 90);
  VolumeArray.set(8, 4, 55);
  // The last used column is 3, from the note on track 8, so the velocity rows end long before this
  // cell.
  VolumeArray.set(5, 900, 11);  // beyond M: stays in memory, not in the file
  Tempo = 240;
  ti = {24, 1, 2, 3, 4, 5, 6, 7, 128, 0, 130, 131, 132};
  const QByteArray bytes = ScoreFile::Write(ti);

  // Copies, because the reset and the read below both overwrite the global arrays.
  const ScoreArray notes = NoteArray, instruments = InstrumentArray, polys = PolyArray, vols = VolumeArray;
  resetScore();
  // The file does not carry this velocity, so it is put back by hand. Without it the comparison at
  // track 5, column 900 would find the 127 from the reset instead of 11.
  VolumeArray.set(5, 900, 11);
  ScoreFile::TrackInstruments back{};
  const auto outcome = ScoreFile::Read(bytes, true, back);
  EXPECT_TRUE(outcome.percussionShown);
  EXPECT_EQ(back, ti);
  EXPECT_EQ(Tempo, 240);
  for (int t = 0; t < 13; ++t)
    for (int c = 0; c <= 1000; ++c) {
      ASSERT_EQ(NoteArray.get(t, c), notes.get(t, c)) << t << "," << c;
      ASSERT_EQ(InstrumentArray.get(t, c), instruments.get(t, c));
      ASSERT_EQ(VolumeArray.get(t, c), vols.get(t, c));
    }
  for (int p = 0; p < 9; ++p)
    for (int c = 0; c <= 1000; ++c) ASSERT_EQ(PolyArray.get(p, c), polys.get(p, c));
}

// The cases pin down these rules: halves round to the even neighbour (2.5 gives 2, 3.5 gives 4),
// blanks inside a number are skipped, reading stops at the first character that does not fit, and
// a field with no number gives 0. The range check comes after rounding, so 32767.5 becomes 32768
// and is refused.
TEST_F(ScoreFileTest, NumberFieldsReadLikeTypedNumbers) {
  struct Case {
    const char* field;
    int16_t expected;  // what NoteArray(0, 1) holds after reading; 77 = left as it was
  };
  const Case cases[] = {{"1e2", 100}, {"2.5", 2},    {"3.5", 4},   {"", 0},      {" 7 ", 7},   {"40000", 77},
                        {"-3", -3},   {"12abc", 12}, {"abc", 0},   {"-32768", -32768}, {"32767.5", 77},
                        {"1 2", 12},  {"+4", 4},     {"1e", 1},    {"1e999", 77}};
  for (const Case& c : cases) {
    resetScore();
    const QByteArray text = QByteArray("-1,77\r\n0\r\n");
    ScoreFile::TrackInstruments back{};
    // Puts 77 into the cell first. If the second read failed to clear the score, a refused field
    // would leave 77 there instead of EmptyCell.
    ScoreFile::Read(text, true, back);
    ASSERT_EQ(NoteArray.get(0, 1), 77);
    ScoreFile::Read(QByteArray("-1,") + c.field + ",5\r\n0\r\n", true, back);
    // A field that does not fit leaves the cell as the clear left it.
    const int16_t expected = c.expected == 77 ? EmptyCell : c.expected;
    EXPECT_EQ(NoteArray.get(0, 1), expected) << "field '" << c.field << "'";
    // Whatever the field before it held, the next one must still land in its own column.
    EXPECT_EQ(NoteArray.get(0, 2), 5);
  }
}

// Differs from the rule for cells: text without a number, which gives 0 in a cell, leaves the
// tempo at 123, as does a value too large for 16 bits. 450 is cut to 400, while zero and negative
// tempos are taken as they are.
TEST_F(ScoreFileTest, TempoRules) {
  struct Case {
    const char* line;
    int16_t expected;
  };
  const Case cases[] = {{" 80 ", 80}, {" 450 ", 400}, {"0", 0}, {"-20", -20}, {"x", 123}, {"99999", 123}, {"", 123}};
  for (const Case& c : cases) {
    resetScore();
    Tempo = 123;
    QByteArray text;
    // Thirteen pairs of note and instrument rows, so that the case's line is the 27th, where the
    // tempo is read.
    for (int i = 0; i < 26; ++i) text += i % 2 ? "0\r\n" : "-1\r\n";
    text += QByteArray(c.line) + "\r\n";
    ScoreFile::TrackInstruments back{};
    ScoreFile::Read(text, false, back);
    EXPECT_EQ(Tempo, c.expected) << "tempo line '" << c.line << "'";
  }
}

TEST_F(ScoreFileTest, PlainFilesAndTheirEndOfFileBranches) {
  // 26 lines only: tempo unchanged, track instruments from column 0.
  QByteArray text;
  // Track t's instrument row starts with t + 10. With no track instrument line in the file, that
  // first value becomes the track's instrument: 10 for track 0 and 22 for track 12.
  for (int t = 0; t < 13; ++t) text += "-1,60\r\n" + QByteArray::number(t + 10) + ",3\r\n";
  Tempo = 77;
  ScoreFile::TrackInstruments back{};
  ScoreFile::Read(text, true, back);
  EXPECT_EQ(Tempo, 77);
  EXPECT_EQ(back[0], 10);
  EXPECT_EQ(back[12], 22);

  // A plain file with stray bytes after its last line: chord marks stay cleared and the old
  // velocities stay in memory, for both readers.
  resetScore();
  VolumeArray.set(0, 1, 33);
  QByteArray plain;
  for (int t = 0; t < 13; ++t) plain += "-1,64\r\n0,5\r\n";
  plain += " 90 \r\n1,2,3\r\n";
  // The length is given because the text contains zero bytes; without it the array would end at
  // the first of them, after one byte.
  plain += QByteArray("\x1a\x00\x00garbage,1,2\r\n3,4\r\n", 21);
  // Set to a nonzero mark so that the 0 expected after the read can only come from clearing.
  PolyArray.set(1, 0, 4);
  back = {};
  ScoreFile::Read(plain, true, back);
  EXPECT_EQ(PolyArray.get(1, 0), 0);
  EXPECT_EQ(VolumeArray.get(0, 1), 33);
  EXPECT_EQ(NoteArray.get(4, 1), 64);
  EXPECT_EQ(back[2], 3);
  EXPECT_EQ(back[3], 0);  // a missing field leaves the value as it was
  EXPECT_EQ(Tempo, 90);
}

// One nonzero instrument in a percussion row is enough, in column 0 or later, as "0,1" on track 12
// shows. Track 7 lies just below these rows, so its 5 does not count.
TEST_F(ScoreFileTest, PercussionRowsShowTheTableau) {
  struct Case {
    int track;
    const char* instruments;
    bool shown;
  };
  const Case cases[] = {{8, "128", true}, {8, "0,0", false}, {12, "0,1", true}, {7, "5", false}, {9, "2", true}};
  for (const Case& c : cases) {
    resetScore();
    QByteArray text;
    for (int t = 0; t < 13; ++t) text += "-1\r\n" + (t == c.track ? QByteArray(c.instruments) : QByteArray("0")) + "\r\n";
    ScoreFile::TrackInstruments back{};
    EXPECT_EQ(ScoreFile::Read(text, false, back).percussionShown, c.shown) << c.track << " " << c.instruments;
  }
}

TEST_F(ScoreFileTest, KeyboardComposerVariantIsRead) {
  const int n = 4;
  QByteArray text = "60,1060,-1,-1\r\n24,24,0,0\r\n";
  for (int t = 1; t < 13; ++t) text += "-1\r\n24\r\n";
  text += " 120 \r\n";
  text += "24,24,24,24,24,24,24,24,24,24,24,24,24\r\nPolyphonics\r\n";
  // Six chord values and five velocities for four note columns: each row is one value longer than
  // the writer would make it for the same notes.
  for (int p = 0; p < 9; ++p) text += "0,0,0,0,0,0\r\n";
  text += "Volume\r\n";
  for (int t = 0; t < 13; ++t) text += "127,127,127,127,127\r\n";
  // These blocks hold 64 so that a value read into the velocities by mistake would differ from the
  // 127 expected there.
  for (const char* block : {"Modulation_Change", "Pan_Change", "Reverb_Change", "Chorus_Change"}) {
    text += QByteArray(block) + "\r\n";
    for (int t = 0; t < 13; ++t) text += "64,64,64,64,64\r\n";
  }
  ScoreFile::TrackInstruments back{};
  ScoreFile::Read(text, true, back);
  EXPECT_EQ(NoteArray.get(0, 1), 1060);
  EXPECT_EQ(NoteArray.get(0, n - 1), EmptyCell);
  EXPECT_EQ(InstrumentArray.get(5, 0), 24);
  EXPECT_EQ(Tempo, 120);
  EXPECT_EQ(back[12], 24);
  EXPECT_EQ(VolumeArray.get(3, 5), 127);
  EXPECT_EQ(VolumeArray.get(3, 6), 127);  // untouched by the later blocks
}

// Nothing is asserted about the resulting score. The inputs cover a number far out of range, rows
// of 5000 fields where a track has 1001 columns, empty fields and signs without digits, and both
// reading modes must return from each.
TEST_F(ScoreFileTest, BadFilesNeverCrashTheReaders) {
  QByteArray huge(300000, '9');
  QByteArray many;
  for (int i = 0; i < 5000; ++i) many += "1,";
  QByteArray binary;
  // Since 37 is odd, 256 steps run through all byte values once, so zero bytes, commas and line
  // ends turn up among the rest.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37) & 0xFF);
  const QByteArray inputs[] = {QByteArray(), "\r\n\r\n\r\n", huge, many + "\r\n" + many, binary,
                               "1,2,3\n4,5\n6", QByteArray(2000, ','), "-,+,.,e,E5,--1"};
  for (const QByteArray& in : inputs) {
    resetScore();
    ScoreFile::TrackInstruments back{};
    ScoreFile::Read(in, true, back);
    ScoreFile::Read(in, false, back);
  }
  // Lone LF line ends are read as lines too.
  resetScore();
  ScoreFile::TrackInstruments back{};
  ScoreFile::Read("-1,5\n0,9\n-1,6\n", true, back);
  EXPECT_EQ(NoteArray.get(0, 1), 5);
  EXPECT_EQ(InstrumentArray.get(0, 1), 9);
  EXPECT_EQ(NoteArray.get(1, 1), 6);
}

class Form1FilesTest : public StudioTest {
 protected:
  void SetUp() override {
    StudioTest::SetUp();
    // The form is loaded before the reset, so the tests start from the reset's values whatever
    // loading has set.
    Form1::instance();
    resetScore();
  }
};

TEST_F(Form1FilesTest, SavedScoreOpensAgainWithItsTempoInEffect) {
  Form1* f = Form1::instance();
  f->ScorePath = tempPath("song one.sng");
  NoteArray.set(1, 2, 70);
  Tempo = 250;
  ASSERT_TRUE(f->SaveScore());
  EXPECT_EQ(readFile(f->ScorePath), ScoreFile::Write(f->TrackInstrument));

  resetScore();
  Form3::unloadForm();  // the reader has to load it
  f->StartMark = 9;
  f->OpenPoliFile(tempPath("song one.sng"));
  EXPECT_EQ(Tempo, 250);  // loading the toolbar on the way does not reset it
  EXPECT_EQ(Form3::instance()->TempoLabel->Caption(), QString("250"));
  EXPECT_EQ(NoteArray.get(1, 2), 70);
  EXPECT_EQ(f->StartMark, 0);
  EXPECT_EQ(f->ViewStart, 0);

  f->OpenFile(tempPath("song one.sng"));
  // Only OpenFile sets the melody instrument to 24; OpenPoliFile leaves it alone, as the fixture
  // test at the end checks.
  EXPECT_EQ(MelodyInstrument, 24);
  EXPECT_EQ(NoteArray.get(1, 2), 70);
}

TEST_F(Form1FilesTest, AFailedSaveKeepsTheOldFileAndSaysWhy) {
  Form1* f = Form1::instance();
  const QString path = tempPath("keep.sng");
  writeFile(path, "old contents\r\n");
  // A target that cannot be written: its folder is a plain file.
  writeFile(tempPath("notafolder"), "x");
  f->ScorePath = tempPath("notafolder/new.sng");
  EXPECT_FALSE(f->SaveScore());
  // Fatal on a mismatch, because the next line reads the first log entry, which must exist.
  ASSERT_EQ(prompts->count(platform::PromptRecord::Message), 1);
  EXPECT_TRUE(prompts->log[0].text.contains("new.sng"));

  f->ScorePath = tempPath("");  // a folder, not a file
  EXPECT_FALSE(f->SaveScore());
  EXPECT_EQ(readFile(path), QByteArray("old contents\r\n"));

  // Replacing works and leaves no temporary file behind.
  f->ScorePath = path;
  EXPECT_TRUE(f->SaveScore());
  EXPECT_TRUE(readFile(path).startsWith("-1\r\n"));
  // The two files are keep.sng and the plain file notafolder; a temporary file left by a save
  // would be a third.
  EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files).size(), 2);
}

// The score is cleared even though there is nothing to read, so the old notes do not survive a
// failed open. The tempo does, since no tempo line was read.
TEST_F(Form1FilesTest, MissingFileLeavesAClearedScore) {
  Form1* f = Form1::instance();
  NoteArray.set(0, 0, 60);
  Tempo = 140;
  f->TrackInstrument[3] = 9;
  f->OpenFile(tempPath("missing.sng"));
  EXPECT_EQ(NoteArray.get(0, 0), EmptyCell);
  EXPECT_EQ(Tempo, 140);
  EXPECT_EQ(f->TrackInstrument[3], 0);  // taken from the cleared instrument rows
  EXPECT_EQ(MelodyInstrument, 24);
  f->OpenPoliFile(dir->path());  // a folder
  EXPECT_EQ(NoteArray.get(0, 0), EmptyCell);
}

TEST(ScoreModel, NoteNamesAndClear) {
  BuildNoteNames();
  // The index runs against pitch: the key is 127 minus the index, and the number in the name is
  // the key divided by 12. Index 67 is key 60, so "5C"; index 0 is key 127, which is 10 times 12
  // plus 7, so "10G".
  EXPECT_EQ(NoteNames[67], "5C");
  EXPECT_EQ(NoteNames[66], "5C#");
  EXPECT_EQ(NoteNames[0], "10G");
  EXPECT_EQ(NoteNames[127], "0C");

  MaxColumn = 1000;
  DimScoreArrays();
  NoteArray.fill(5);
  InstrumentArray.fill(5);
  PolyArray.fill(5);
  VolumeArray.fill(99);
  ScoreFile::ClearNoteArrays();
  for (int c = 0; c <= 1000; ++c) {
    for (int t = 0; t < 13; ++t) {
      ASSERT_EQ(NoteArray.get(t, c), EmptyCell);
      ASSERT_EQ(InstrumentArray.get(t, c), 0);
      ASSERT_EQ(VolumeArray.get(t, c), 99);
    }
    ASSERT_EQ(PolyArray.get(0, c), 5);  // row 0 is not a chord row
    for (int p = 1; p < 9; ++p) ASSERT_EQ(PolyArray.get(p, c), 0);
  }
  // Column 1000 has no velocity slot.
  EXPECT_FALSE(VolumeArray.inRange(0, 1001));
  VolumeArray.set(0, 1001, 1);  // dropped
  // The third argument is what get() returns for a cell outside the array.
  EXPECT_EQ(VolumeArray.get(0, 1001, -7), -7);
}

TEST_F(Form1FilesTest, FixturesReadTheSameNotesThroughBothReaders) {
  Form1* f = Form1::instance();
  MelodyInstrument = 40;
  f->OpenPoliFile(dataPath("plain_with_tail.sng"));
  EXPECT_EQ(MelodyInstrument, 40);
  // A copy, since the second reader overwrites NoteArray.
  const ScoreArray viaPoli = NoteArray;
  f->OpenFile(dataPath("plain_with_tail.sng"));
  EXPECT_EQ(MelodyInstrument, 24);
  for (int t = 0; t < 13; ++t)
    for (int c = 0; c <= 10; ++c) EXPECT_EQ(NoteArray.get(t, c), viaPoli.get(t, c));
  EXPECT_EQ(NoteArray.get(0, 2), 1067);
  EXPECT_EQ(Tempo, 120);
  EXPECT_EQ(f->TrackInstrument[8], 130);

  f->OpenPoliFile(dataPath("small_full.sng"));
  EXPECT_EQ(PolyArray.get(1, 4), 1);
  EXPECT_EQ(VolumeArray.get(0, 1), 100);
  EXPECT_EQ(f->Beatbox->height(), 36);
  f->ScorePath = tempPath("again.sng");
  ASSERT_TRUE(f->SaveScore());
  // Byte equality after reading and saving holds only while the fixture itself is in the writer's
  // exact form, including row lengths and the blanks around the tempo. Keep to that form when
  // editing it.
  EXPECT_EQ(readFile(f->ScorePath), readFile(dataPath("small_full.sng")));
}
