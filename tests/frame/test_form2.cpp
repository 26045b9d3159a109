// The editing toolbar: its settings, its boxes, its switches and the commands its buttons reach.
#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <QFile>

#include "frame/Form2.h"
#include "frame/Form3.h"
#include "platform/Settings.h"
#include "platform/Windowing.h"
#include "tests/core/play_fixture.h"
#include "tests/frame/scroll_click.h"

using namespace Module1;
using platform::virtualclock::at;
using platform::virtualclock::now;

namespace {
QString stored(const char* key) {
  return GetSetting(AppName, Section, QString::fromLatin1(key), QStringLiteral("<none>"));
}
// Has to run before load(), because the toolbar reads its settings while it is being built; a
// value stored later is seen only after an unload and a new load.
void store(const char* key, const char* value) {
  SaveSetting(AppName, Section, QString::fromLatin1(key), QString::fromLatin1(value));
}
}  // namespace

// Puts the toolbar on top of the play fixture, which supplies the main window f1, the MIDI device
// dev, note() and take(). The tests mostly call the click handlers directly, and use real mouse
// events only where enabling, focus or the style's drawing matter.
class EditingToolbarTest : public PlayTest {
 protected:
  // The base set-up runs first, then the state the toolbar shares with the rest of the program is
  // reset, since it lives outside the window and would carry over from an earlier test.
  void SetUp() override {
    PlayTest::SetUp();
    CopyOneTrack = 0;
    // Zero differs from the defaults 12, 12 and 60, so finding those after a load proves that the
    // load itself set them.
    DuplicateTotal = DuplicateCycle = DuplicatePlayable = 0;
    EditingToolbarShown = EditingToolbarLastActive = 0;
  }
  // Builds the toolbar if it is not loaded and drops the MIDI messages sent so far, so that a
  // later take() holds only what the test caused. After an unload the pointer has to be fetched
  // again through here.
  Form2* load() {
    Form2* f2 = Form2::instance();
    dev->clear();
    return f2;
  }
  // What select mode enables and draw mode greys.
  static std::vector<QWidget*> selectControls(Form2* f2) {
    return {f2->Picture2, f2->Text1,     f2->Text3,       f2->Text4,       f2->Text5,       f2->Check1,     f2->Check2,
            f2->VScroll2, f2->VScroll3,  f2->VScroll4,    f2->BoxLabel[0], f2->BoxLabel[1], f2->BoxLabel[2], f2->BoxLabel[3]};
  }
  // Counts note-on messages on every channel. The status is the lowest byte and its high half
  // gives the kind: 0x95 & 0xF0 is 0x90 and counts, while a program change 0xC0 does not. The
  // velocity is not looked at.
  static int noteOnCount(const std::vector<uint32_t>& m) {
    int n = 0;
    for (uint32_t x : m) n += (x & 0xF0) == 0x90 ? 1 : 0;
    return n;
  }
};

TEST_F(EditingToolbarTest, LoadsInDrawModeWithTheDefaults) {
  Form2* f2 = load();
  // The form is 7500 twips wide; at 15 twips to the pixel that makes 500 pixels.
  EXPECT_EQ(f2->width(), 500);
  EXPECT_EQ(f2->height(), 101);
  EXPECT_EQ(EditingToolbarShown, -1);
  EXPECT_EQ(f2->ToolbarDrawMode, 1);
  EXPECT_EQ(f2->Text5->Text(), QStringLiteral("12"));
  EXPECT_EQ(f2->Text4->Text(), QStringLiteral("12"));
  EXPECT_EQ(f2->Text3->Text(), QStringLiteral("60"));
  EXPECT_EQ(f2->Text1->Text(), QStringLiteral("1"));
  EXPECT_EQ(DuplicatePlayable, 12);
  EXPECT_EQ(DuplicateCycle, 12);
  EXPECT_EQ(DuplicateTotal, 60);
  EXPECT_EQ(ShowPlayPosition, -1);
  // Picture 0 of ImgLine stands for "position shown", picture 1 for "not shown"; a click on button
  // 9 swaps them.
  EXPECT_EQ(f2->PictureOf(f2->ImgPic[9]), f2->ImgLine[0]->Picture());
  // The scroll bars keep their design values.
  EXPECT_EQ(f2->VScroll2->Value(), 60);
  // The bars at 28 and their boxes at 12 disagree after loading. Loading a box does not move its
  // bar, which matters for the first arrow click.
  EXPECT_EQ(f2->VScroll4->Value(), 28);
  EXPECT_EQ(f2->VScroll3->Value(), 28);
  // Buttons 12 to 17 work on the selection or the clipboard. In draw mode their icons are disabled
  // and the buttons carry the greyed picture from ImgPicx.
  for (int i = 12; i <= 17; ++i) {
    EXPECT_FALSE(f2->ImgPic[static_cast<size_t>(i)]->isEnabled()) << i;
    EXPECT_EQ(f2->PictureOf(f2->Cmd2[static_cast<size_t>(i)]), f2->ImgPicx[static_cast<size_t>(i)]->Picture()) << i;
  }
  for (QWidget* w : selectControls(f2)) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(platform::isAlwaysOnTop(f2));
  // Default place: centred plus 200 twips, right above the setup toolbar at its first place.
  const QRect s = platform::screenArea(f2);
  // Worked in twips: on a screen 1920 pixels wide, 14400 − 3750 + 200 = 10850, and dividing by 15
  // and multiplying again cuts this to the whole pixel 723, or 10845 twips.
  EXPECT_EQ(f2->Left(), (s.width() * 15 / 2 - 7500 / 2 + 200) / 15 * 15);
  Form3* f3 = Form3::instance();
  // Puts the setup toolbar at the place the expectation needs, centred and 400 twips above the
  // bottom of the screen, so that the result does not depend on where another test left it.
  f3->Move(s.width() * 15 / 2 - f3->Width() / 2, s.height() * 15 - f3->Height() - 400);
  EXPECT_FALSE(f2->geometry().intersects(f3->geometry()));
  // QRect::bottom() is the last row inside the rectangle, so windows that touch differ by 1; a
  // limit of 6 allows at most five free rows between them.
  EXPECT_LE(f3->geometry().top() - f2->geometry().bottom(), 6);
  // Tooltips: icons as their buttons, but for "Play score".
  const char* const tips[18] = {"",
                                "Clear all notes",
                                "Open File",
                                "Save as  Score (sng) or MIDI file (mid)",
                                "Play notes",
                                "Play Selection",
                                "Pause",
                                "Stop",
                                "Return to Start",
                                "Show playing position",
                                "Loop song",
                                "Draw/Select mode toggle",
                                "Copy Selection",
                                "Cut Selection",
                                "Paste (Overwrite)",
                                "Paste (Insert)",
                                "Insert # Space(s) ",
                                "Duplicate notes"};
  // Starts at 1 because the buttons are numbered from 1; the empty text at index 0 only keeps the
  // table in step with those numbers.
  for (size_t i = 1; i <= 17; ++i) {
    EXPECT_EQ(f2->Cmd2[i]->toolTip(), QString::fromLatin1(tips[i])) << i;
    EXPECT_EQ(f2->ImgPic[i]->toolTip(), i == 4 ? QStringLiteral("Play score") : QString::fromLatin1(tips[i])) << i;
  }
  const std::pair<QWidget*, const char*> controlTips[] = {
      {f2->Image1, "Move"},
      {f2->imgTitleClose, "Close"},
      {f2->Text1, "Insert # of spaces"},
      {f2->Text3, "Total duplicated notes"},
      {f2->Text4, "Total # of notes in duplicated cycle"},
      {f2->Text5, "Total # of Playable notes in duplicated cycle"},
      {f2->Check2, "Duplicate Instrument section"},
      {f2->Check1, "Duplicate Percussion section"},
      {f2->Check3, "Edit All Tracks"},
      {f2->chkgraphics, "Show playing position"},
      {f2->loopcheck, "Loop song"}};
  for (const auto& [w, tip] : controlTips) EXPECT_EQ(w->toolTip(), QString::fromLatin1(tip)) << tip;
  const char* const labels[4] = {"Spaces", "Notes", "Beats", "Repeat"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(f2->BoxLabel[i]->Caption(), QString::fromLatin1(labels[i])) << i;
  EXPECT_EQ(f2->Check2->text(), QStringLiteral("Melody"));
  EXPECT_EQ(f2->Check1->text(), QStringLiteral("Percussion"));
  EXPECT_EQ(f2->Check1->Value(), 1);
  EXPECT_EQ(f2->Check2->Value(), 1);
  EXPECT_EQ(f2->chkgraphics->Value(), 1);
  EXPECT_EQ(f2->loopcheck->Value(), 0);
  // Two characters limit what can be typed to 99, and also leave no room for a longer stored
  // value.
  for (platform::TextBox* t : {f2->Text1, f2->Text3, f2->Text4, f2->Text5}) EXPECT_EQ(t->maxLength(), 2);
  // Icons centred on their buttons.
  const auto* b = f2->Cmd2[7];
  const auto* icon = f2->ImgPic[7];
  EXPECT_EQ(icon->x(), b->x() + (b->width() - icon->width()) / 2);
  // Only 0.4 of the spare height goes above the icon, cut to whole pixels, so it sits a little
  // over the middle: 7 spare rows put 2 above and 5 below.
  EXPECT_EQ(icon->y(), b->y() + static_cast<int>((b->height() - icon->height()) * 0.4));
}

TEST_F(EditingToolbarTest, SettingsWrittenAtUnloadAreReadBackCrosswise) {
  Form2* f2 = load();
  // The keys are crossed against the labels on purpose of compatibility with nothing else than
  // this pair of reads and writes: both sides have to change together, or the two values trade
  // places at the next load.
  f2->Text4->SetText(QStringLiteral("16"));  // label "Beats", key "Repeat"
  f2->Text5->SetText(QStringLiteral("8"));   // label "Repeat", key "Beats"
  f2->Text3->SetText(QStringLiteral("40"));
  f2->Text1->SetText(QStringLiteral("3"));
  // Both numbers are multiples of 15, so they are whole pixels (100 and 200) and come back
  // exactly, without rounding.
  f2->Move(1500, 3000);
  f2->Cmd2_Click(9);  // playing position off
  // The unload is what writes the boxes, the place and the position switch; the old f2 is not used
  // again until load() has replaced it.
  Form2::unloadForm();
  EXPECT_EQ(EditingToolbarShown, 0);
  EXPECT_EQ(stored("Repeat"), QStringLiteral("16"));
  EXPECT_EQ(stored("Beats"), QStringLiteral("8"));
  EXPECT_EQ(stored("Notes"), QStringLiteral("40"));
  EXPECT_EQ(stored("Spaces"), QStringLiteral("3"));
  EXPECT_EQ(stored("form2 left"), QStringLiteral("1500"));
  EXPECT_EQ(stored("form2 top"), QStringLiteral("3000"));
  EXPECT_EQ(stored("Playing position"), QStringLiteral("False"));

  // Clears the shared values and turns the switch the other way, so that what is found after the
  // load can only have come from the settings.
  DuplicateTotal = DuplicateCycle = DuplicatePlayable = 0;
  ShowPlayPosition = -1;
  f2 = load();
  EXPECT_EQ(f2->Text4->Text(), QStringLiteral("16"));
  EXPECT_EQ(f2->Text5->Text(), QStringLiteral("8"));
  EXPECT_EQ(f2->Text3->Text(), QStringLiteral("40"));
  EXPECT_EQ(f2->Text1->Text(), QStringLiteral("3"));
  EXPECT_EQ(DuplicateCycle, 16);
  EXPECT_EQ(DuplicatePlayable, 8);
  EXPECT_EQ(DuplicateTotal, 40);
  EXPECT_EQ(ShowPlayPosition, 0);
  EXPECT_EQ(f2->PictureOf(f2->Cmd2[9]), f2->ImgLine[1]->Picture());
  EXPECT_EQ(f2->Left(), 1500);
  EXPECT_EQ(f2->Top(), 3000);
}

TEST_F(EditingToolbarTest, LoadKeepsPlayableWithinTheCycleAndRunsUnchangedBoxes) {
  // "Beats" is read first into the playable box; the cycle box read next lowers it.
  store("Beats", "16");
  // Traced: the playable box takes 16 first, then the cycle box takes 8, and its handler pulls the
  // playable count down to 8 as well.
  store("Repeat", "8");
  store("Notes", "60");  // the design text: the handler runs all the same
  Form2* f2 = load();
  EXPECT_EQ(f2->Text5->Text(), QStringLiteral("8"));
  EXPECT_EQ(DuplicatePlayable, 8);
  EXPECT_EQ(DuplicateCycle, 8);
  // The box showed 60 already, so its text did not change; the total was 0 before the load and
  // gets to 60 only if the handler runs anyway.
  EXPECT_EQ(DuplicateTotal, 60);
}

TEST_F(EditingToolbarTest, DamagedSettingsGiveTheDefaults) {
  struct Case {
    const char* key;
    const char* value;
  };
  // Each value is bad in its own way: no number, too long for a box of two characters, negative,
  // empty, no truth value, far off the screen. One bad key must not spoil the others.
  const Case cases[] = {{"Beats", "abc"}, {"Repeat", "123"}, {"Notes", "-5"}, {"Spaces", ""},
                        {"Playing position", "maybe"}, {"form2 left", "99999999"}, {"form2 top", "x"}};
  for (const Case& c : cases) store(c.key, c.value);
  // Set to off beforehand, so that -1 after the load shows the default being applied and not the
  // old state being kept.
  ShowPlayPosition = 0;
  Form2* f2 = load();
  EXPECT_EQ(f2->Text5->Text(), QStringLiteral("12"));
  EXPECT_EQ(f2->Text4->Text(), QStringLiteral("12"));
  EXPECT_EQ(f2->Text3->Text(), QStringLiteral("60"));
  EXPECT_EQ(f2->Text1->Text(), QStringLiteral("1"));
  EXPECT_EQ(DuplicatePlayable, 12);
  EXPECT_EQ(DuplicateCycle, 12);
  EXPECT_EQ(DuplicateTotal, 60);
  EXPECT_EQ(ShowPlayPosition, -1);
  const QRect s = platform::screenArea(f2);
  // Only asks that some part of the window can be seen, which leaves the exact fallback place
  // open.
  EXPECT_TRUE(s.intersects(f2->geometry()));
}

TEST_F(EditingToolbarTest, ParameterBoxesAndScrollBars) {
  Form2* f2 = load();
  // The cycle goes up first: with the cycle still at 12, a playable count of 20 would be put back
  // to 12.
  f2->Text4->SetText(QStringLiteral("30"));
  f2->Text5->SetText(QStringLiteral("20"));
  EXPECT_EQ(DuplicatePlayable, 20);
  // Lowering the cycle below the playable count lowers that too.
  f2->Text4->SetText(QStringLiteral("10"));
  EXPECT_EQ(f2->Text5->Text(), QStringLiteral("10"));
  EXPECT_EQ(DuplicateCycle, 10);
  EXPECT_EQ(DuplicatePlayable, 10);
  // Raising the playable count above the cycle puts it back.
  f2->Text5->SetText(QStringLiteral("15"));
  EXPECT_EQ(f2->Text5->Text(), QStringLiteral("10"));
  EXPECT_EQ(DuplicatePlayable, 10);
  // A text that is no whole number leaves the variable as it was; a fraction rounds half to even.
  f2->Text3->SetText(QStringLiteral("ab"));
  EXPECT_EQ(DuplicateTotal, 60);
  f2->Text3->SetText(QStringLiteral(""));
  EXPECT_EQ(DuplicateTotal, 60);
  // A trailing point still reads as a number, so this text changes the total where "ab" and the
  // empty text did not.
  f2->Text3->SetText(QStringLiteral("2."));
  EXPECT_EQ(DuplicateTotal, 2);
  // The first arrow click starts from the bar's own design value.
  EXPECT_TRUE(f2->VScroll4->SetValue(29));
  EXPECT_EQ(f2->Text4->Text(), QStringLiteral("29"));
  EXPECT_EQ(DuplicateCycle, 29);
  EXPECT_TRUE(f2->VScroll2->SetValue(70));
  EXPECT_EQ(DuplicateTotal, 70);
  // 27 holds only because the cycle was raised to 29 just before; under the earlier cycle of 10 it
  // would have been cut to 10.
  EXPECT_TRUE(f2->VScroll3->SetValue(27));
  EXPECT_EQ(DuplicatePlayable, 27);
  // 61 lies outside the bar's range; SetValue refuses it and reports false.
  EXPECT_FALSE(f2->VScroll3->SetValue(61));
  // The up arrows raise the values.
  EXPECT_GT(f2->VScroll4->Min(), f2->VScroll4->Max());
}

// Uses real clicks at the place where the style draws the arrow, so it covers the direction of the
// bars as a user meets it, which SetValue alone cannot show.
TEST_F(EditingToolbarTest, UpArrowsOfTheThreeBarsRaiseTheirBoxes) {
  Form2* f2 = load();
  f2->Show();
  // Qt delivers no mouse click to a disabled widget, so in draw mode the clicks below would do
  // nothing.
  f2->Cmd2_Click(11);  // select mode enables the bars
  struct Case {
    platform::ScrollBar* bar;
    platform::TextBox* box;
    const char* expected;  // one above the bar's design value
  };
  // The cycle first: the playable count may not exceed it.
  const Case cases[] = {{f2->VScroll2, f2->Text3, "61"}, {f2->VScroll4, f2->Text4, "29"}, {f2->VScroll3, f2->Text5, "29"}};
  for (const Case& c : cases) {
    // The line-up part is the top arrow. The step counts from the bar's own value and not from the
    // box: Text4 shows 12, yet one click makes it 29.
    clickScrollBarPart(c.bar, QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(c.box->Text(), QString::fromLatin1(c.expected)) << c.bar->objectName().toStdString();
  }
  EXPECT_EQ(DuplicateTotal, 61);
  EXPECT_EQ(DuplicateCycle, 29);
  EXPECT_EQ(DuplicatePlayable, 29);
}

TEST_F(EditingToolbarTest, TogglesAndSwitches) {
  Form2* f2 = load();
  f2->Cmd2_Click(9);
  EXPECT_EQ(ShowPlayPosition, 0);
  EXPECT_EQ(f2->PictureOf(f2->ImgPic[9]), f2->ImgLine[1]->Picture());
  f2->Cmd2_Click(9);
  EXPECT_EQ(ShowPlayPosition, -1);
  EXPECT_EQ(f2->PictureOf(f2->Cmd2[9]), f2->ImgLine[0]->Picture());
  // Looping on before the toolbar opened: the first click switches it off.
  Form2::unloadForm();
  // Set while no toolbar is loaded, so the new window has to take the state from LoopPlay and must
  // not assume that looping is off.
  LoopPlay = -1;
  f2 = load();
  f2->Cmd2_Click(10);
  EXPECT_EQ(LoopPlay, 0);
  // The loop pictures are numbered differently from those of button 9: here 2 means off and 1
  // means on.
  EXPECT_EQ(f2->PictureOf(f2->ImgPic[10]), f2->ImgLoop[2]->Picture());
  f2->Cmd2_Click(10);
  EXPECT_EQ(LoopPlay, -1);
  EXPECT_EQ(f2->PictureOf(f2->Cmd2[10]), f2->ImgLoop[1]->Picture());

  // The tooltip names the state now in force, and the setting is written at once, without waiting
  // for the unload.
  f2->Check3->SetValue(1);
  EXPECT_EQ(CopyOneTrack, -1);
  EXPECT_EQ(f2->Check3->toolTip(), QStringLiteral("Edit Selected Track Only"));
  EXPECT_EQ(stored("CopyonlyOneTrack"), QStringLiteral("True"));
  f2->Check3->SetValue(0);
  EXPECT_EQ(CopyOneTrack, 0);
  EXPECT_EQ(f2->Check3->toolTip(), QStringLiteral("Edit All Tracks"));
  EXPECT_EQ(stored("CopyonlyOneTrack"), QStringLiteral("False"));

  // The check boxes drive the same shared flags as buttons 9 and 10. A box value of 1 becomes -1,
  // which is how these flags say true.
  f2->chkgraphics->SetValue(0);
  EXPECT_EQ(ShowPlayPosition, 0);
  f2->loopcheck->SetValue(1);
  EXPECT_EQ(LoopPlay, -1);
  f2->loopcheck->SetValue(0);
  EXPECT_EQ(LoopPlay, 0);

  // The load follows the edit-one-track state and writes it back.
  Form2::unloadForm();
  CopyOneTrack = -1;
  // The stored "False" contradicts the variable on purpose: the box and the rewritten setting show
  // that the variable wins.
  SaveSetting(AppName, Section, QStringLiteral("CopyonlyOneTrack"), QStringLiteral("False"));
  f2 = load();
  EXPECT_EQ(f2->Check3->Value(), 1);
  EXPECT_EQ(stored("CopyonlyOneTrack"), QStringLiteral("True"));
}

// Button 11 flips ToolbarDrawMode between 1 (draw) and 0 (select), and each flip must switch the
// icons, the button pictures and the parameter controls together.
TEST_F(EditingToolbarTest, ModeSwitchFollowsOnlyItsOwnState) {
  Form2* f2 = load();
  f2->Cmd2_Click(11);
  EXPECT_EQ(f2->ToolbarDrawMode, 0);
  EXPECT_EQ(f2->PictureOf(f2->ImgPic[11]), f2->Imgdown->Picture());
  for (int i = 12; i <= 17; ++i) {
    EXPECT_TRUE(f2->ImgPic[static_cast<size_t>(i)]->isEnabled()) << i;
    EXPECT_EQ(f2->PictureOf(f2->ImgPic[static_cast<size_t>(i)]), f2->ImgPicy[static_cast<size_t>(i)]->Picture()) << i;
  }
  for (QWidget* w : selectControls(f2)) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  f2->Cmd2_Click(11);
  EXPECT_EQ(f2->ToolbarDrawMode, 1);
  EXPECT_EQ(f2->PictureOf(f2->Cmd2[11]), f2->Imgup->Picture());
  EXPECT_FALSE(f2->ImgPic[14]->isEnabled());
  for (QWidget* w : selectControls(f2)) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(f2->PictureOf(f2->Cmd2[14]), f2->ImgPicx[14]->Picture());
}

TEST_F(EditingToolbarTest, ModeSwitchDrivesTheTabletAndClosingEndsInDrawMode) {
  Form2* f2 = load();
  f2->Cmd2_Click(11);
  // The tablet counts its modes differently: EditMode 2 goes with the toolbar's 0, and EditMode 0
  // with the toolbar's 1.
  EXPECT_EQ(f1->EditMode, 2);
  f2->Cmd2_Click(11);
  EXPECT_EQ(f1->EditMode, 0);
  // A mode set elsewhere leaves the toolbar's own state as it was.
  f1->FunctionBut_Click(2);
  // The toolbar is not told of the change, so its next click still goes from draw to select and
  // asks for a mode the tablet already has.
  EXPECT_EQ(f2->ToolbarDrawMode, 1);
  EXPECT_FALSE(f2->Picture2->isEnabled());
  f2->Cmd2_Click(11);
  EXPECT_EQ(f2->ToolbarDrawMode, 0);
  EXPECT_EQ(f1->EditMode, 2);
  // Closed in select mode, the toolbar has to hand the tablet back in draw mode, since its own
  // switch is gone.
  Form2::unloadForm();
  EXPECT_EQ(f1->EditMode, 0);
}

TEST_F(EditingToolbarTest, EditCommandsReachTheColumnCommands) {
  Form2* f2 = load();  // draw mode: called directly, the selection commands run all the same
  note(0, 2, 60);
  note(1, 3, 70);
  SelectionStart = 2;
  SelectionEnd = 3;
  f2->Cmd2_Click(12);  // copy
  // The clipboard counts its columns from the start of the selection: columns 2 and 3 become 0 and
  // 1, while the tracks keep their numbers.
  EXPECT_EQ(ClipNoteArray.get(0, 0), 60);
  EXPECT_EQ(ClipNoteArray.get(1, 1), 70);
  f1->StartMark = 10;
  f2->Cmd2_Click(14);  // paste over
  EXPECT_EQ(NoteArray.get(0, 10), 60);
  EXPECT_EQ(NoteArray.get(1, 11), 70);
  f2->Text1->SetText(QStringLiteral("2"));
  // The pasted 60 moves from column 10 to 12, and column 10 is left empty.
  f2->Cmd2_Click(16);  // insert two spaces at the start mark
  EXPECT_EQ(NoteArray.get(0, 10), EmptyCell);
  EXPECT_EQ(NoteArray.get(0, 12), 60);
  f1->StartMark = 0;
  // Unlike the paste over, this moves the rest along: the first note goes from column 2 to 4, and
  // its copy lands on 0.
  f2->Cmd2_Click(15);  // paste insert: the clip's two columns open at 0
  EXPECT_EQ(NoteArray.get(0, 0), 60);
  EXPECT_EQ(NoteArray.get(0, 4), 60);
  SelectionStart = 0;
  SelectionEnd = 1;
  // Cutting columns 0 and 1 closes the gap, so the note at 4 comes back to 2 and the empty column
  // 2 moves to 0.
  f2->Cmd2_Click(13);  // cut
  EXPECT_EQ(NoteArray.get(0, 2), 60);
  EXPECT_EQ(NoteArray.get(0, 0), EmptyCell);
}

TEST_F(EditingToolbarTest, CopyFromTheActiveToolbarGivesTheTabletItsFocusHandler) {
  Form2* f2 = load();
  f2->Show();
  f2->activateWindow();
  // Focus moves only mean something in an active window, so the test stops here if the window
  // system does not grant it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(f2));
  auto press = [f2](int i) {
    f2->ImgPic_MouseMove(static_cast<int16_t>(i), 0, 0, 0, 0);  // the hover raises the button
    QTest::mouseClick(f2->Cmd2[static_cast<size_t>(i)], Qt::LeftButton);
  };
  press(11);  // select mode
  // With the focus already on the tablet, the copy would cause no change of focus and the handler
  // under test would not run.
  QTest::mouseClick(f2->Text1, Qt::LeftButton);  // the focus back in the toolbar, in the spaces box
  ASSERT_NE(platform::focusedControl(), f1->MusicBox);
  note(0, 2, 60);
  InstrumentArray.set(0, 2, 24);
  SelectionStart = SelectionEnd = 2;
  // Chosen in the picker since the tablet last had the focus.
  MelodyInstrument = 40;
  MelodyInstrumentName = QStringLiteral("Trumpet");
  dev->clear();

  press(12);  // copy
  EXPECT_TRUE(QApplication::activeWindow() == f2) << "the toolbar stays the active window";
  EXPECT_EQ(platform::focusedControl(), f1->MusicBox);
  const std::vector<uint32_t> m = take();
  // Low byte first: 0xC0 is a program change on the first channel and the next byte is the
  // program, so the message is 0x28C0 for program 40.
  EXPECT_NE(std::find(m.begin(), m.end(), 0xC0u + 40 * 256u), m.end()) << "the program change of channel 1";
  // The focus handler gives the selected note the new instrument before the copy is taken, which
  // is why the clipboard holds 40 and not 24.
  EXPECT_EQ(InstrumentArray.get(0, 2), 40);
  EXPECT_EQ(ClipInstrumentArray.get(0, 0), 40);
  EXPECT_EQ(ClipNoteArray.get(0, 0), 60);
  MelodyInstrumentName.clear();
}

TEST_F(EditingToolbarTest, DuplicateTakesItsTrackRangeFromTheGroupBoxes) {
  struct Case {
    int16_t melody, percussion, first, last;
  };
  // Melody is tracks 0 to 7 and percussion 8 to 12. With neither box ticked the first track, 8,
  // lies after the last, 7: an empty range, so a loop from first to last does nothing.
  const Case cases[] = {{1, 1, 0, 12}, {1, 0, 0, 7}, {0, 1, 8, 12}, {0, 0, 8, 7}};
  Form2* f2 = load();
  for (const Case& c : cases) {
    f2->Check2->SetValue(c.melody);
    f2->Check1->SetValue(c.percussion);
    f2->Cmd2_Click(17);  // reached directly also in draw mode
    EXPECT_EQ(DuplicateFirstTrack, c.first) << c.melody << c.percussion;
    EXPECT_EQ(DuplicateLastTrack, c.last) << c.melody << c.percussion;
  }
}

TEST_F(EditingToolbarTest, HoverShowsOneButtonAndHidesItsNeighbours) {
  Form2* f2 = load();
  // Shown by hand to stand for buttons left over from earlier hovering: 4 and 6 are next to 5,
  // while 9 is not.
  f2->Cmd2[4]->show();
  f2->Cmd2[6]->show();
  f2->Cmd2[9]->show();
  f2->ImgPic_MouseMove(5, 0, 0, 3, 3);
  EXPECT_FALSE(f2->Cmd2[5]->isHidden());
  EXPECT_TRUE(f2->Cmd2[4]->isHidden());
  EXPECT_TRUE(f2->Cmd2[6]->isHidden());
  EXPECT_FALSE(f2->Cmd2[9]->isHidden()) << "only the neighbours";
  f2->ImgPic_MouseMove(17, 0, 0, 3, 3);  // no 18th to hide
  EXPECT_FALSE(f2->Cmd2[17]->isHidden());
  // Letting go of the mouse hides the raised button again, leaving just its icon.
  f2->Cmd2_MouseUp(17, 1, 0, 3, 3);
  EXPECT_TRUE(f2->Cmd2[17]->isHidden());
  f2->HideToolbarButtons();
  for (int i = 1; i <= 17; ++i) EXPECT_TRUE(f2->Cmd2[static_cast<size_t>(i)]->isHidden()) << i;
}

TEST_F(EditingToolbarTest, PlayCommandsReachThePlayer) {
  Form2* f2 = load();
  note(0, 0, 60, 2);
  note(0, 6, 62);
  // Play: the song sounds and the play ends.
  f2->Cmd2_Click(4);
  EXPECT_EQ(Playing, 0);
  EXPECT_EQ(noteOnCount(take()), 2);

  // Pause at the third column and stop: both come in while the song plays.
  const double t0 = now();
  // Queued on the virtual clock before the play starts, because Cmd2_Click(4) returns only when
  // the play has ended. The pause falls before column 6, so only the first of the two notes
  // sounds.
  at(t0 + 0.3, [f2] { f2->Cmd2_Click(6); });
  f2->Cmd2_Click(4);
  EXPECT_EQ(StopRequest, -1) << "paused, the player keeps its place";
  EXPECT_EQ(noteOnCount(take()), 1);
  // Set by hand so that the stop command has a running state to clear.
  Playing = -1;
  f2->Cmd2_Click(7);
  EXPECT_EQ(Playing, 0);

  // Play Selection clears Playing when the selection has played.
  f1->PlayRangeStart = 0;
  f1->PlayRangeEnd = 3;
  SelectionStart = 0;
  SelectionEnd = 3;
  // The pause above raised the stop request; this part starts without one, so that the selection
  // is really played.
  StopRequest = 0;
  f1->StartMark = 0;
  f2->Cmd2_Click(5);
  EXPECT_EQ(Playing, 0);
  EXPECT_GE(noteOnCount(take()), 1);

  // Return to Start.
  f1->ViewStart = 50;
  f2->Cmd2_Click(8);
  EXPECT_EQ(f1->ViewStart, 0);
  EXPECT_EQ(f1->StartMark, 0);

  // The window stays enabled while playing, and is enabled again after.
  f1->DisableControls();
  // The toolbar holds Pause and Stop, so locking the controls during a play must leave it usable.
  EXPECT_TRUE(f2->isEnabled());
  f2->setEnabled(false);
  f1->EnableControls();
  EXPECT_TRUE(f2->isEnabled());
}

TEST_F(EditingToolbarTest, FileCommandsClearOpenAndSave) {
  Form2* f2 = load();
  f2->Show();
  const QString path = tempPath(QStringLiteral("saved.sng"));
  // The answer is queued before the command, since the scripted dialog takes it while the click is
  // still being handled.
  prompts->fileAnswers.push_back({path, 2});
  note(0, 4, 60);
  f2->Cmd2_Click(3);
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_TRUE(f2->isVisible()) << "the tool windows come back after the dialog";

  // Empties the score, so that the 60 found after opening can only have come from the saved file.
  f2->Cmd2_Click(1);
  EXPECT_EQ(NoteArray.get(0, 4), EmptyCell);

  prompts->fileAnswers.push_back({path, 1});
  f2->Cmd2_Click(2);
  EXPECT_EQ(NoteArray.get(0, 4), 60);
  EXPECT_TRUE(f2->isVisible());
  EXPECT_EQ(prompts->count(platform::PromptRecord::SaveFile), 1);
  EXPECT_EQ(prompts->count(platform::PromptRecord::OpenFile), 1);
}

TEST_F(EditingToolbarTest, ActivationAndUnloadFlags) {
  Form2* f2 = load();
  // All three are raised so that each has to be cleared by the activation; only the window
  // activated last may keep its flag.
  SetupToolbarLastActive = RecorderLastActive = WizardLastActive = -1;
  f2->Form_Activate();
  EXPECT_EQ(EditingToolbarLastActive, -1);
  EXPECT_EQ(SetupToolbarLastActive, 0);
  EXPECT_EQ(RecorderLastActive, 0);
  EXPECT_EQ(WizardLastActive, 0);
  f2->imgTitleClose_Click();
  EXPECT_FALSE(Form2::isLoaded());
  EXPECT_EQ(EditingToolbarShown, 0);
  Form2::unloadForm();  // a second unload does nothing
  EXPECT_EQ(Form2::isLoaded(), false);
  // Asking for the instance after an unload builds a new window, so isLoaded() is the way to test
  // for one without creating it.
  EXPECT_EQ(Form2::instance()->ToolbarDrawMode, 1) << "every load starts in draw mode";
  (void)Form2::unloadForm();
  EXPECT_FALSE(Form2::isLoaded());
  EXPECT_EQ(stored("Spaces"), QStringLiteral("1"));
  // After playing, a closed toolbar is not brought back.
  f1->EnableControls();
  // EnableControls must therefore check whether the toolbar is loaded before touching it.
  EXPECT_FALSE(Form2::isLoaded());
}

// GoogleTest passes over names that begin with DISABLED_ unless told to run them. The folder has
// to exist already, as saving a picture does not create it.
TEST_F(EditingToolbarTest, DISABLED_ToolbarScreens) {
  const QString dirName = qEnvironmentVariable("MELLORA_SCREENSHOT_DIR");
  if (dirName.isEmpty()) GTEST_SKIP() << "MELLORA_SCREENSHOT_DIR not set";
  Form2* f2 = load();
  f2->Show();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(f2->grab().save(dirName + QStringLiteral("/editing_draw.png")));
  f2->Cmd2_Click(11);
  // The hover raises the play button, so the second picture shows a raised button as well as the
  // select-mode icons.
  f2->ImgPic_MouseMove(4, 0, 0, 3, 3);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(f2->grab().save(dirName + QStringLiteral("/editing_select.png")));
}
