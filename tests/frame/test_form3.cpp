/*
 * Drives the setup toolbar, Form3, by calling its handlers or setting its controls, then checks
 * what reached the Module1 globals, the stored settings, the scripted MIDI device log and the
 * saved song lines. Tests that need a particular starting state unload the toolbar, write settings
 * or swap devices, and fetch a new instance, because the load is what reads them. The fixture's f3
 * has to be assigned again after such an unload. Tests of the instrument picker queue their answer
 * before opening it, as the opening call does not return until the modal dialog is closed.
 * Numbering differs between lists, channels and rows, so many expected values are an index shifted
 * by one.
 */
#include "tests/frame/setup_fixture.h"
#include "platform/Windowing.h"
#include "tests/frame/scroll_click.h"

#include <QMouseEvent>
#include <QTabWidget>
#include <QTimer>

using Module1::PolyArray;
using Module1::VolumeArray;

TEST_F(SetupTest, LoadStartsTheToolbarAfresh) {
  EXPECT_EQ(f3->Combo2->ListCount(), 3);
  EXPECT_EQ(f3->Combo2->List(0), QStringLiteral("MIDI Mapper"));
  EXPECT_EQ(f3->Combo2->List(1), QStringLiteral("Synth A"));
  EXPECT_EQ(f3->Combo2->List(2), QStringLiteral("Port B"));
  // Row 0 is the mapper entry, so a device sits one row below its own number: stored device 0
  // selects row 1, "Synth A".
  EXPECT_EQ(f3->Combo2->ListIndex(), 1);  // "Devices" 0 by default
  EXPECT_EQ(f3->Combo3->ListCount(), 7);
  EXPECT_EQ(f3->Combo3->ListIndex(), 1);
  EXPECT_EQ(f3->Combo3->List(1), QStringLiteral("Minor (4 note chord: 5C 5D#  5G 6C )"));
  // Semitones above the root, matching the caption at row 1: 5C to 5D# is 3, to 5G is 7 and to 6C
  // is 12.
  EXPECT_EQ(Module1::ChordInterval1, 3);
  EXPECT_EQ(Module1::ChordInterval2, 7);
  EXPECT_EQ(Module1::ChordInterval3, 12);
  EXPECT_TRUE(f3->TrackSel[0]->Value());
  // Track 0 is current after a load, and the current track cannot be hidden: its hide box is
  // disabled and carries a picture, while another track's box is enabled and has none.
  EXPECT_FALSE(f3->TrackHide[0]->isEnabled());
  EXPECT_FALSE(f3->TrackHidePicture(0).isNull());
  EXPECT_TRUE(f3->TrackHide[5]->isEnabled());
  EXPECT_TRUE(f3->TrackHidePicture(5).isNull());
  EXPECT_EQ(f3->SSTab1->currentIndex(), 0);
  EXPECT_EQ(Module1::Tempo, 100);
  EXPECT_EQ(f3->TempoLabel->Caption(), QStringLiteral("100"));
  EXPECT_EQ(f3->Text3->Text(), QStringLiteral("8"));
  EXPECT_EQ(f3->LblInst1->Caption(), QStringLiteral("Nylon Guitar"));
  EXPECT_EQ(f3->LblInst2->Caption(), QStringLiteral("Acoustic Bass Drum"));
  EXPECT_EQ(f3->TrackSel[4]->toolTip(), QStringLiteral("Channel 4"));  // as designed, until hovered
  EXPECT_EQ(f3->TrackHide[0]->toolTip(), QStringLiteral("Hide this channel"));
  EXPECT_TRUE(f3->TrackHide[1]->toolTip().isEmpty());
  EXPECT_EQ(f3->TrackHide[9]->toolTip(), QStringLiteral("Hide this channel"));
  EXPECT_EQ(f3->Image1->toolTip(), QStringLiteral("Move"));
  EXPECT_EQ(f3->imgTitleClose->toolTip(), QStringLiteral("Close"));
  EXPECT_EQ(f3->LblTempo->toolTip(), QStringLiteral("Note Volume"));
  EXPECT_EQ(f3->lblVolume->toolTip(), QStringLiteral("Note Volume"));
  EXPECT_EQ(f3->TempoLabel->toolTip(), QStringLiteral("Tempo (playing speed)"));
  EXPECT_EQ(f3->width(), 500);
  EXPECT_EQ(f3->height(), 136);
}

TEST_F(SetupTest, ChordTypeEntriesGiveTheirIntervals) {
  struct Case {
    const char* caption;
    int16_t i1, i2, i3;
  };
  // Intervals are signed semitone distances from 5C, so 5B is 11 and 4C is -12. Chords with fewer
  // than four notes fill the unused intervals with 0, as the two octave combos show.
  const Case cases[] = {{"Major (4 note chord: 5C 5E 5G 6C )", 4, 7, 12},
                        {"Minor (4 note chord: 5C 5D#  5G 6C )", 3, 7, 12},
                        {"Major 7th (4 note chord: 5C 5E 5G  5B )", 4, 7, 11},
                        {"Minor 7th (4 note chord: 5C 5D# 5G 5A# )", 3, 7, 10},
                        {"Minor 7th -5 (4 note chord: 5C 5D 5F# 5A# )", 3, 6, 10},
                        {"2 Octave combo (2 notes: 5C 4C )", -12, 0, 0},
                        {"3 Octave combo (3 notes: 5C 4C 6C )", -12, 12, 0}};
  ASSERT_EQ(f3->Combo3->ListCount(), 7);
  // A chord type is written to a channel's row while its box is checked, so box 0 is set first;
  // otherwise the row check at the end of the loop would have nothing to see.
  f3->Ch[0]->SetValue(1);
  for (int k = 6; k >= 0; --k) {  // from the last, so that every entry is a change
    const Case& c = cases[k];
    EXPECT_EQ(f3->Combo3->List(k), QString::fromLatin1(c.caption)) << k;
    f3->Combo3->SetListIndex(k);
    EXPECT_EQ(Module1::ChordInterval1, c.i1) << k;
    EXPECT_EQ(Module1::ChordInterval2, c.i2) << k;
    EXPECT_EQ(Module1::ChordInterval3, c.i3) << k;
    // Box 0 belongs to row 1, and the stored type is the list index plus one: entry 6 is stored as
    // 7, which leaves 0 free to mean no chord. Column 321 stands in for the whole row.
    EXPECT_EQ(PolyArray.get(1, 321), k + 1) << k;
  }
}

TEST_F(SetupTest, SettingsWrittenAtOnceAndAtUnload) {
  // At once: the staff height at load, the device at every choice.
  EXPECT_EQ(setting(QStringLiteral("Line_Height")), QStringLiteral("8"));
  EXPECT_EQ(setting(QStringLiteral("Devices")), QStringLiteral("0"));
  // Row 2 is device 1, since the setting holds the row less one.
  f3->Combo2->SetListIndex(2);
  EXPECT_EQ(setting(QStringLiteral("Devices")), QStringLiteral("1"));
  // Position and visibility wait for the unload.
  EXPECT_EQ(setting(QStringLiteral("form3 left")), QStringLiteral("<none>"));
  EXPECT_EQ(setting(QStringLiteral("Form3")), QStringLiteral("<none>"));
  f3->Move(1500, 3000);
  // Visibility is stored as it is at the unload, so the toolbar must be showing here for "Form3"
  // to become "True".
  f3->Show();
  Form3::unloadForm();
  EXPECT_EQ(setting(QStringLiteral("form3 left")), QStringLiteral("1500"));
  EXPECT_EQ(setting(QStringLiteral("form3 top")), QStringLiteral("3000"));
  EXPECT_EQ(setting(QStringLiteral("Form3")), QStringLiteral("True"));
  EXPECT_EQ(setting(QStringLiteral("Devices")), QStringLiteral("1"));
  EXPECT_EQ(Module1::SetupToolbarShown, 0);

  // The stored device and position come back with the next load.
  f3 = Form3::instance();
  // The way back adds the one again: stored device 1 selects row 2.
  EXPECT_EQ(f3->Combo2->ListIndex(), 2);
  EXPECT_EQ(f3->Left(), 1500);
  EXPECT_EQ(f3->Top(), 3000);
  // This second instance was not shown, so its unload replaces the earlier "True" with "False".
  Form3::unloadForm();
  EXPECT_EQ(setting(QStringLiteral("Form3")), QStringLiteral("False"));
}

TEST_F(SetupTest, DeviceListWithoutDevicesSelectsNothingAndStoresNothing) {
  Form3::unloadForm();
  // Stored between unload and load, so that the unload cannot overwrite it and the next load reads
  // it.
  store(QStringLiteral("Devices"), QStringLiteral("0"));
  platform::midi::ScriptedDevices& none = platform::midi::installScripted({});
  f3 = Form3::instance();
  EXPECT_EQ(f3->Combo2->ListCount(), 1);
  // Device 0 would need row 1, but the list ends at row 0. The selection becomes -1 while the box
  // still shows the mapper's text.
  EXPECT_EQ(f3->Combo2->ListIndex(), -1);
  EXPECT_EQ(f3->Combo2->Text(), QStringLiteral("MIDI Mapper"));
  f3->Form_Activate();  // the stored entry is missing: no device handler runs here
  EXPECT_TRUE(none.lines().filter(QStringLiteral("open")).isEmpty());
  Form3::unloadForm();
  // Storing the selection in the usual way would turn row -1 into device -2, so a missing
  // selection must leave the setting alone.
  EXPECT_EQ(setting(QStringLiteral("Devices")), QStringLiteral("0"));  // never -2
}

TEST_F(SetupTest, FillingTheListsRunsNoHandler) {
  Form3::unloadForm();
  store(QStringLiteral("Devices"), QStringLiteral("7"));  // a device that no longer exists
  // Cleared after the unload, so that the log holds just what the coming load sends.
  dev->clear();
  f3 = Form3::instance();
  // Device 7 would be row 8 and the list has three rows. Nothing is selected or opened, and the
  // stored 7 survives, so the choice is not lost while the device is absent.
  EXPECT_EQ(f3->Combo2->ListIndex(), -1);
  EXPECT_TRUE(dev->lines().filter(QStringLiteral("open")).isEmpty()) << dev->lines().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(setting(QStringLiteral("Devices")), QStringLiteral("7"));
}

TEST_F(SetupTest, ActivationReopensTheSavedDeviceOnce) {
  f3->Form_Activate();  // the entry is already selected: the device is reopened all the same
  const QStringList lines = dev->lines();
  // Exactly one reset shows that activation runs the device handler once, although the selection
  // does not change and so raises no change of its own.
  EXPECT_EQ(lines.filter(QStringLiteral("reset")).size(), 1) << lines.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(lines.filter(QStringLiteral("msg C9")).size(), 1);
  // The order matters as much as the count: reset, then open, then the message, which needs an
  // open device. A line missing from the log would give index -1, so the count checks above are
  // needed alongside these.
  EXPECT_LT(lines.indexOf(QStringLiteral("reset")), lines.indexOf(QStringLiteral("open 0")));
  EXPECT_LT(lines.indexOf(QStringLiteral("open 0")), lines.indexOf(QStringLiteral("msg C9")));
  // These flags use -1 for true and 0 for false, so compare with -1 and not with 1.
  EXPECT_EQ(Module1::SetupToolbarShown, -1);
  EXPECT_EQ(Module1::SetupToolbarLastActive, -1);
  EXPECT_EQ(Module1::EditingToolbarLastActive, 0);

  // A device chosen elsewhere is taken over.
  store(QStringLiteral("Devices"), QStringLiteral("1"));
  // Without this the log would still hold the first activation's lines.
  dev->clear();
  f3->Form_Activate();
  EXPECT_EQ(f3->Combo2->ListIndex(), 2);
  EXPECT_TRUE(dev->lines().contains(QStringLiteral("open 1")));
}

TEST_F(SetupTest, StaffHeightStaysWithinFourToSixteen) {
  struct Case {
    const char* typed;
    int16_t height;
  };
  // The order of the cases matters, because refused input keeps the last accepted height. After
  // "16" is taken, "3", "17", the empty text, "abc", "99999" and "-5" all leave 16 in force.
  // Fractions are accepted and a half goes to the even neighbour: 6.5 gives 6, 7.5 gives 8.
  const Case cases[] = {{"12", 12}, {"4", 4}, {"16", 16}, {"3", 16}, {"17", 16}, {"", 16}, {"abc", 16},
                        {"99999", 16}, {"-5", 16}, {"6.5", 6}, {"7.5", 8}};
  for (const Case& c : cases) {
    f3->Text3->SetText(QString::fromLatin1(c.typed));
    EXPECT_EQ(Module1::LineHeight, c.height) << c.typed;
    EXPECT_EQ(setting(QStringLiteral("Line_Height")), QString::number(c.height)) << c.typed;
    EXPECT_EQ(f3->VScroll1->Value(), c.height) << c.typed;
  }
  // 40 is out of range, so the height stays at the 8 left by the last case, although the box shows
  // 40 until it loses the focus.
  f3->Text3->SetText(QStringLiteral("40"));
  f3->Text3_LostFocus();  // leaving the box shows the height in force again
  EXPECT_EQ(f3->Text3->Text(), QStringLiteral("8"));
  // The link also runs the other way: moving the scroll bar rewrites the text box and the height.
  f3->VScroll1->SetValue(5);
  EXPECT_EQ(f3->Text3->Text(), QStringLiteral("5"));
  EXPECT_EQ(Module1::LineHeight, 5);
}

TEST_F(SetupTest, TopArrowRaisesTheStaffHeight) {
  f3->Show();
  ASSERT_EQ(f3->VScroll1->Value(), 8);
  // In Qt the sub-line arrow of a vertical bar is the top one and by default lowers the value.
  // Here it has to raise it, 8 to 9, and the add-line arrow has to bring it back to 8.
  clickScrollBarPart(f3->VScroll1, QStyle::SC_ScrollBarSubLine);
  EXPECT_EQ(Module1::LineHeight, 9);
  EXPECT_EQ(f3->Text3->Text(), QStringLiteral("9"));
  EXPECT_EQ(setting(QStringLiteral("Line_Height")), QStringLiteral("9"));
  clickScrollBarPart(f3->VScroll1, QStyle::SC_ScrollBarAddLine);
  EXPECT_EQ(Module1::LineHeight, 8);
}

TEST_F(SetupTest, BadStoredStaffHeightTakesTheDefault) {
  struct Case {
    const char* stored;
    int16_t readByMainWindow;  // what the main window's load took from the same setting
    int16_t expected;
  };
  // Values outside 4 to 16 fall back to 8, and unlike typed input they do not keep an earlier
  // height. 12 is in range and must survive. 99999 does not fit an int16_t, so the value standing
  // in for the main window's reading is already 8.
  const Case cases[] = {{"abc", 8, 8}, {"3", 3, 8}, {"17", 17, 8}, {"-1", -1, 8}, {"12", 12, 12}, {"99999", 8, 8}};
  for (const Case& c : cases) {
    Form3::unloadForm();
    store(QStringLiteral("Line_Height"), QString::fromLatin1(c.stored));
    // Set by hand because the loop reloads just the toolbar. Otherwise the height corrected in the
    // previous case would still be here.
    Module1::LineHeight = c.readByMainWindow;
    f3 = Form3::instance();
    EXPECT_EQ(Module1::LineHeight, c.expected) << c.stored;
    EXPECT_EQ(setting(QStringLiteral("Line_Height")), QString::number(c.expected)) << c.stored;
    EXPECT_EQ(f3->Text3->Text(), QString::number(c.expected)) << c.stored;
  }
}

TEST_F(SetupTest, TempoSliderGivesMultiplesOfFourFromZeroTo400) {
  struct Case {
    float x;  // pixels in the press area
    int16_t tempo;
  };
  // The expected values fit four tempo units per pixel counted from pixel 4, limited to 0 and 400:
  // 30 gives 26 * 4 = 104, 54 gives 50 * 4 = 200, 108 would give 416 and stops at 400, and 3 lies
  // before the start and gives 0.
  const Case cases[] = {{0, 0}, {3, 0}, {200, 400}, {108, 400}, {54, 200}, {30, 104}};
  for (const Case& c : cases) {
    f3->LblTempo_MouseDown(1, 0, c.x, 5);
    // The release ends the drag; the later move without a press relies on that.
    f3->LblTempo_MouseUp(1, 0, c.x, 5);
    EXPECT_EQ(Module1::Tempo, c.tempo) << c.x;
    EXPECT_EQ(f3->TempoLabel->Caption(), QString::number(c.tempo)) << c.x;
  }
  // A move without a press changes nothing; a drag follows the pointer.
  f3->LblTempo_MouseMove(0, 0, 200, 5);
  // 104 is what the last case left.
  EXPECT_EQ(Module1::Tempo, 104);
  f3->LblTempo_MouseDown(1, 0, 0, 5);
  f3->LblTempo_MouseMove(1, 0, 200, 5);
  EXPECT_EQ(Module1::Tempo, 400);
  EXPECT_FLOAT_EQ(f3->TempoPtrLeft, 1515);
  f3->LblTempo_MouseUp(1, 0, 200, 5);

  Module1::NoteArray.set(0, 3, 67);
  const QStringList lines = savedLines();
  // Stops the test before the index below could run past the end of the list. Index 26 is the 27th
  // saved line, and the number is written with a space on both sides.
  ASSERT_GT(lines.size(), 27);
  EXPECT_EQ(lines[26], QStringLiteral(" 400 "));
  // A caption set elsewhere (a score file) sets the tempo too.
  f3->TempoLabel->SetCaption(QStringLiteral("120"));
  EXPECT_EQ(Module1::Tempo, 120);
  Module1::Tempo = 77;  // changed elsewhere: the same caption once more still sets it
  f3->TempoLabel->SetCaption(QStringLiteral("120"));
  EXPECT_EQ(Module1::Tempo, 120);
  // Text that is not a number is taken as 0, unlike the staff height box, which keeps its last
  // good value.
  f3->TempoLabel->SetCaption(QStringLiteral("fast"));
  EXPECT_EQ(Module1::Tempo, 0);
}

TEST_F(SetupTest, VolumeSliderSetsTheCurrentTracksVelocities) {
  // The slider acts on the current track, so track 2 is made current first.
  f1->Label8_Click(2);
  struct Case {
    int button;
    float x;
    int16_t volume;
  };
  // Button 1 sets the volume from the position. Button 2 sets full volume, 127, even at x 0, where
  // button 1 gives 0. The last case leaves 25, which the checks after the loop depend on.
  const Case cases[] = {{1, 0, 0}, {1, 20, 63}, {1, 100, 127}, {2, 0, 127}, {1, 10, 25}};
  for (const Case& c : cases) {
    f3->lblVolume_MouseDown(c.button, 0, c.x, 5);
    f3->lblVolume_MouseUp(c.button, 0, c.x, 5);
    EXPECT_EQ(Module1::ChannelVolume[2], c.volume) << c.x;
    // Volume rows are numbered by the track itself, row 2 for track 2, whereas chord rows are the
    // channel plus one. Columns 1 and 1000 show that the whole row is filled.
    EXPECT_EQ(VolumeArray.get(2, 1), c.volume) << c.x;
    EXPECT_EQ(VolumeArray.get(2, 1000), c.volume) << c.x;
    EXPECT_EQ(f3->Label2->Caption(), QString::number(c.volume));
  }
  EXPECT_EQ(f3->Label15->Caption(), QStringLiteral("Ch #3 Volume"));
  EXPECT_EQ(VolumeArray.get(1, 5), 127);  // other tracks untouched
  f3->lblVolume_MouseDown(4, 0, 0, 5);   // the middle button changes nothing
  EXPECT_EQ(Module1::ChannelVolume[2], 25);

  Module1::NoteArray.set(0, 3, 67);
  const QStringList lines = savedLines();
  const int volume = static_cast<int>(lines.indexOf(QStringLiteral("Volume")));
  ASSERT_GT(volume, 0);
  // Row r is saved r + 1 lines below the heading: the first line after it is track 0 with its
  // untouched 127, the third is track 2.
  EXPECT_EQ(lines[volume + 1], QStringLiteral("127,127,127,127"));
  EXPECT_EQ(lines[volume + 3], QStringLiteral("25,25,25,25"));

  // The number shown is not simply the track plus one: track 2 reads 3 and track 8 reads 9, but
  // track 11 reads 11. The press with button 2 is there to refresh the caption.
  f1->Label8_Click(11);
  f3->lblVolume_MouseDown(2, 0, 0, 5);
  EXPECT_EQ(f3->Label15->Caption(), QStringLiteral("Ch #11 Volume"));
  f1->Label8_Click(8);
  f3->lblVolume_MouseDown(2, 0, 0, 5);
  EXPECT_EQ(f3->Label15->Caption(), QStringLiteral("Ch #9 Volume"));
}

TEST_F(SetupTest, ChordBoxesAndChordTypesRewriteWholeRows) {
  // Row 2 belongs to channel box 1. This single mark must be gone once the box is checked, because
  // checking fills the whole row with the current type.
  PolyArray.set(2, 40, 7);  // a mark set note by note
  f3->Combo3->SetListIndex(3);  // Minor 7th: type 4
  EXPECT_EQ(Module1::ChordInterval1, 3);
  EXPECT_EQ(Module1::ChordInterval3, 10);
  f3->Ch[1]->SetValue(1);
  f3->Ch[3]->SetValue(1);
  // Type 4 is list index 3 plus one. Column 40 reads 4 as well, so the 7 set by hand was
  // overwritten.
  EXPECT_EQ(PolyArray.get(2, 0), 4);
  EXPECT_EQ(PolyArray.get(2, 40), 4);
  EXPECT_EQ(PolyArray.get(4, 1000), 4);
  f3->Combo3->SetListIndex(5);  // 2 Octave combo: type 6, both channels follow
  EXPECT_EQ(PolyArray.get(2, 500), 6);
  EXPECT_EQ(PolyArray.get(4, 500), 6);
  EXPECT_EQ(Module1::ChordInterval1, -12);
  EXPECT_EQ(Module1::ChordInterval2, 0);

  Module1::NoteArray.set(0, 3, 67);
  QStringList lines = savedLines();
  const int poly = static_cast<int>(lines.indexOf(QStringLiteral("Polyphonics")));
  ASSERT_GT(poly, 0);
  // Row r is again r + 1 lines below the heading, so rows 2 and 4, which belong to boxes 1 and 3,
  // appear at offsets 3 and 5.
  EXPECT_EQ(lines[poly + 1], QStringLiteral("0,0,0,0,0"));
  EXPECT_EQ(lines[poly + 2], QStringLiteral("0,0,0,0,0"));
  EXPECT_EQ(lines[poly + 3], QStringLiteral("6,6,6,6,6"));
  EXPECT_EQ(lines[poly + 5], QStringLiteral("6,6,6,6,6"));

  // Unchecking clears that channel's row to 0, and row 4 keeps its type because its own box is
  // still checked.
  f3->Ch[1]->SetValue(0);
  EXPECT_EQ(PolyArray.get(2, 500), 0);
  EXPECT_EQ(PolyArray.get(4, 500), 6);
  lines = savedLines();
  EXPECT_EQ(lines[poly + 3], QStringLiteral("0,0,0,0,0"));
}

TEST_F(SetupTest, ChannelButtonsTooltipsAndHideBoxes) {
  // The first argument is the button's index, as in the other handlers of the channel buttons; the
  // mouse button follows it.
  f3->TrackSel_MouseDown(2, 1, 0, 0, 0);
  EXPECT_EQ(Module1::CurrentTrack, 2);
  EXPECT_EQ(Module1::TrackShown[2], -1);
  EXPECT_FALSE(f3->TrackHide[2]->isEnabled());
  EXPECT_TRUE(f3->TrackHide[0]->isEnabled());
  EXPECT_FALSE(f3->TrackHidePicture(2).isNull());
  EXPECT_TRUE(f3->TrackHidePicture(0).isNull());
  // The thirteen buttons exclude one another, so exactly the pressed one may be on.
  for (int j = 0; j <= 12; ++j) EXPECT_EQ(f3->TrackSel[static_cast<size_t>(j)]->Value(), j == 2) << j;

  // Hovering builds the tooltip from the present state. The current channel gets "(Active)",
  // button 10 is named as percussion, and button 4 changes from its designed "Channel 4" to
  // "Channel 5".
  f3->TrackSel_MouseMove(2, 0, 0, 1, 1);
  EXPECT_EQ(f3->TrackSel[2]->toolTip(), QStringLiteral("Channel 3 (Active)"));
  f3->TrackSel_MouseMove(10, 0, 0, 1, 1);
  EXPECT_EQ(f3->TrackSel[10]->toolTip(), QStringLiteral("Percussion Channel 2"));
  f3->TrackSel_MouseMove(4, 0, 0, 1, 1);
  EXPECT_EQ(f3->TrackSel[4]->toolTip(), QStringLiteral("Channel 5"));

  // Hiding a channel disables its select button, and clearing the box enables it again.
  f3->TrackHide[5]->SetValue(1);
  EXPECT_FALSE(f3->TrackSel[5]->isEnabled());
  f3->TrackHide[5]->SetValue(0);
  EXPECT_TRUE(f3->TrackSel[5]->isEnabled());
  // A hidden channel can still be made current from the main window.
  f3->TrackHide[6]->SetValue(1);
  // The handler is called directly because Qt delivers no mouse clicks to a disabled button.
  f3->TrackSel_MouseDown(6, 1, 0, 0, 0);
  EXPECT_EQ(Module1::CurrentTrack, 6);
}

TEST_F(SetupTest, CloseImageOnlyHides) {
  f3->Show();
  // Activation sets the shown flag to -1, so the 0 expected at the end is a real change made by
  // the close image.
  f3->Form_Activate();
  f3->imgTitleClose_Click();
  EXPECT_FALSE(f3->isVisible());
  EXPECT_TRUE(Form3::isLoaded());
  EXPECT_EQ(Module1::SetupToolbarShown, 0);
}

TEST_F(SetupTest, ReloadKeepsTheSongsTempoChannelAndChordsAndStartsTheHideBoxesAfresh) {
  f3->TrackHide[4]->SetValue(1);
  f3->Combo3->SetListIndex(4);
  f3->Ch[2]->SetValue(1);
  f3->Chkstrum[2]->SetValue(1);
  f3->TrackSel_MouseDown(3, 1, 0, 0, 0);
  Module1::Tempo = 180;
  // List index 4 is type 5, and box 2 fills row 3 with it. If the reload ran the box's handler,
  // column 10 would turn from 0 back to 5, which is what this edit is meant to reveal.
  PolyArray.set(3, 10, 0);  // one column of the chord row edited since the box was checked
  // Copied before the unload, up to and including MaxColumn, so that the comparison after the
  // reload covers the whole row.
  const std::vector<int16_t> row = [] {
    std::vector<int16_t> r;
    for (int c = 0; c <= Module1::MaxColumn; ++c) r.push_back(PolyArray.get(3, c));
    return r;
  }();
  Form3::unloadForm();
  f3 = Form3::instance();
  // The hide boxes are the exception: they are cleared by a reload, while the chord and strum
  // boxes, the chord type, the current track and the tempo come back as they were.
  EXPECT_EQ(f3->TrackHide[4]->Value(), 0);
  EXPECT_EQ(f3->Ch[2]->Value(), 1);
  EXPECT_EQ(f3->Chkstrum[2]->Value(), 1);
  EXPECT_EQ(f3->Combo3->ListIndex(), 4);
  EXPECT_TRUE(f3->TrackSel[3]->Value());
  EXPECT_EQ(Module1::CurrentTrack, 3);
  EXPECT_EQ(Module1::Tempo, 180);
  EXPECT_EQ(f3->TempoLabel->Caption(), QStringLiteral("180"));
  // ASSERT ends the test at the first differing column, so a rewritten row does not produce a
  // failure per column.
  for (int c = 0; c <= Module1::MaxColumn; ++c) ASSERT_EQ(PolyArray.get(3, c), row[static_cast<size_t>(c)]) << c;

  // A new main window is a new song: its setup toolbar starts afresh.
  Form1::unloadForm();
  platform::destroyPendingNow();
  platform::resetProgramEnding();
  Form1::instance();
  f3 = Form3::instance();
  EXPECT_EQ(f3->Ch[2]->Value(), 0);
  EXPECT_EQ(f3->Combo3->ListIndex(), 1);
  EXPECT_EQ(Module1::CurrentTrack, 0);
  EXPECT_EQ(Module1::Tempo, 100);
}

namespace {
// Answers the picker once it is shown modal.
void whenPickerShows(std::function<void(FrmInst*)> act) {
  // Call this before the action that opens the picker. The zero timer fires once an event loop
  // runs, which is the one the modal dialog starts. The action is captured by value because this
  // function has returned by then. The picker is tested again afterwards, since the action may
  // already have hidden it.
  QTimer::singleShot(0, [act] {
    if (FrmInst::isLoaded() && FrmInst::instance()->isVisible()) act(FrmInst::instance());
    // Never leave a test waiting on the modal dialog.
    if (FrmInst::isLoaded() && FrmInst::instance()->isVisible()) FrmInst::instance()->Hide();
  });
}
}  // namespace

TEST_F(SetupTest, MelodyPickSendsTheProgramThenAppliesIt) {
  whenPickerShows([](FrmInst* p) {
    p->LstInstruments->SetListIndex(56);
    p->LstInstruments_DblClick();
  });
  f3->LblInst1_DblClick();
  // A packed MIDI short message with the status in the low byte: C0 is a program change on the
  // first channel, and 0x38 is program 56. The messages for applying the instrument must follow
  // it, not precede it.
  std::vector<uint32_t> expected{0x38C0};
  for (uint32_t m : triple(0, 56)) expected.push_back(m);
  EXPECT_EQ(take(), expected);
  EXPECT_EQ(f3->LblInst1->Caption(), QStringLiteral("Trumpet"));
  EXPECT_EQ(f1->TrackInstrument[0], 56);
  EXPECT_EQ(setting(QStringLiteral("Intrumentval")), QStringLiteral("56"));
  EXPECT_TRUE(FrmInst::isLoaded());  // hidden, keeping its lists

  // Cancelled: nothing is sent and the label keeps its text.
  whenPickerShows([](FrmInst* p) { p->CmdCancel_Click(); });
  // This button opens the same picker as the double-click on the label.
  f3->Command2_Click();
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(f3->LblInst1->Caption(), QStringLiteral("Trumpet"));
}

TEST_F(SetupTest, PercussionPickSendsNoProgramChange) {
  f1->Label8_Click(10);
  // Selecting track 10 sends messages of its own; they are taken out here so that the check below
  // sees just those of the pick.
  take();
  whenPickerShows([](FrmInst* p) {
    p->LstInstruments2->SetListIndex(46);
    p->LstInstruments2_DblClick();
  });
  f3->LblInst2_DblClick();
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(f3->LblInst2->Caption(), QStringLiteral("Open Triangle"));
  // Percussion instruments are numbered from 128, so list index 46 becomes 174. The note played is
  // the index plus 35, 81, which is Open Triangle in General MIDI.
  EXPECT_EQ(Module1::PercussionInstrument, 174);
  EXPECT_EQ(f1->TrackInstrument[10], 174);
  EXPECT_EQ(f1->ActiveDrum, 174);
  EXPECT_EQ(f1->DrumNote[10], 81);
  EXPECT_EQ(setting(QStringLiteral("Intrumentval2")), QStringLiteral("174"));

  // OK confirms the melody list and leaves the drum as it was.
  whenPickerShows([](FrmInst* p) { p->CmdOk_Click(); });
  f3->Command3_Click();
  EXPECT_EQ(Module1::PercussionInstrument, 174);
  EXPECT_TRUE(take().empty());
}

TEST_F(SetupTest, PickerResultOfTheWrongKindIsRefused) {
  // Values of the wrong kind left by another window; OK changes neither.
  Module1::PercussionInstrument = 60;
  whenPickerShows([](FrmInst* p) { p->CmdOk_Click(); });
  f3->LblInst2_DblClick();
  FrmInst::unloadForm();  // the next show starts from the variables again
  Module1::MelodyInstrument = 140;
  Module1::MelodyInstrumentName = QStringLiteral("Low Tom");
  whenPickerShows([](FrmInst* p) { p->CmdOk_Click(); });
  f3->LblInst1_DblClick();
  // Both entries are read by index below, so the test must stop if a message is missing.
  ASSERT_EQ(prompts->log.size(), 2u);
  EXPECT_EQ(prompts->log[0].text, QStringLiteral("This is Not a percussion instrument"));
  EXPECT_EQ(prompts->log[1].text, QStringLiteral("This is a percussion instrument"));
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(f3->LblInst1->Caption() != QStringLiteral("Low Tom"));
}

TEST_F(SetupTest, DoubleClickOnAChannelButtonIsTwoPressesNotThree) {
  QWidget* b = f3->TrackSel[2];
  const QPointF at(5, 5);
  // Real events go through the widget here, because the question is how Qt's press and
  // double-click events reach the handlers, which a direct call would not show.
  auto send = [&](QEvent::Type type) {
    QMouseEvent e(type, at, b->mapToGlobal(at), Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(b, &e);
  };
  // What a double-click delivers: press, release, press, double-click, release.
  for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                         QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
    send(t);
  // Each press applies the instrument twice, each release (the channel label's click) three times.
  const std::vector<uint32_t> m = take();
  // Three messages per application, two applications per press and three per release, for two
  // presses and releases: 3 * 5 * 2 = 30. If the double-click event counted as a third press,
  // there would be 6 more, 36.
  EXPECT_EQ(m.size(), 3u * (2 + 3) * 2);
  EXPECT_EQ(Module1::CurrentTrack, 2);
}

// Pictures of the toolbar's three tabs and of the picker, for a person to look at:
// tests/screenshots/setup_toolbar.sh
TEST_F(SetupTest, DISABLED_ToolbarAndPickerScreens) {
  // GoogleTest skips tests with the DISABLED_ prefix unless asked to run them, and even then this
  // one needs the output directory. It does not create the directory, and saving fails if it is
  // missing.
  const QString dirName = qEnvironmentVariable("MELLORA_SCREENSHOT_DIR");
  if (dirName.isEmpty()) GTEST_SKIP() << "MELLORA_SCREENSHOT_DIR not set";
  f1->Label8_Click(2);
  f3->Ch[2]->SetValue(1);
  f3->Show();
  for (int tab = 0; tab < 3; ++tab) {
    f3->SSTab1->setCurrentIndex(tab);
    // Several passes, because handling one batch of events can post further layout and paint
    // events, and the picture should show the settled tab.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(f3->grab().save(QStringLiteral("%1/setup_tab%2.png").arg(dirName).arg(tab)));
  }
  FrmInst* p = FrmInst::instance();
  p->Show();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(p->grab().save(dirName + QStringLiteral("/picker.png")));
  p->Hide();
}
