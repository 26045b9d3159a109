// The popup menus: their items, their check marks and the command each item reaches. Popups are
// answered through the menu window's answerer, so no test waits on a real menu.
#include <QAction>
#include <QFile>
#include <QTest>
#include <functional>

#include "frame/Form2.h"
#include "frame/FrmReg.h"
#include "frame/Frmmenu.h"
#include "platform/ProgramFolder.h"
#include "platform/Shell.h"
#include "platform/Windowing.h"
#include "recorder/Record.h"
#include "tests/frame/setup_fixture.h"

using namespace Module1;

// Runs the menu commands in-process and checks what each leaves behind: notes, mode flags, stored
// settings, open windows, prompts or recorded shell requests. choose() is the usual path: it sets
// the answerer, pops a menu, lets a test look at the check marks while the menu is up, and returns
// once the chosen command has run, so effects can be checked on the next line. The Module1 state
// and the program-ending flag outlive a test, so SetUp and TearDown reset what the menus touch.
// Tests that unload a form ask for it again through instance() or isLoaded().
class MenuTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    // Must be in place before a menu item opens help: the tests read the requests through
    // recorder().
    platform::shell::installRecorder();
    // These are globals that the previous test may have changed; a left-over mode or shown flag
    // would alter marks and window handling here.
    RightClickMode = 0;
    Playing = StopRequest = 0;
    EditingToolbarShown = RecorderShown = WizardShown = 0;
  }
  // The exit test leaves the program-ending flag set, so it is cleared here or the next test would
  // start with the program already ending.
  void TearDown() override {
    platform::shell::removeRecorder();
    SetupTest::TearDown();
    platform::resetProgramEnding();
  }
  // Pops menu `index` as a caller does and chooses the named item ("" dismisses the menu).
  // `seen` runs while the menu is up.
  void choose(int16_t index, const char* item, const std::function<void(Frmmenu&)>& seen = {}) {
    // Captures item and seen by value. The menu window is fetched inside the lambda because a
    // popup loads its own and it is gone again afterwards. seen runs before the action is
    // returned, so it sees the marks as they were before the command acts.
    Frmmenu::PopupAnswer = [item, seen](QMenu&) -> QAction* {
      Frmmenu* m = Frmmenu::instance();
      if (seen) seen(*m);
      return m->Item(QString::fromLatin1(item));
    };
    Frmmenu::Popup(index);
    // Puts back an answerer that dismisses, so a later popup cannot repeat this item or call a
    // seen whose captured references have ended.
    Frmmenu::PopupAnswer = [](QMenu&) -> QAction* { return nullptr; };
  }
  // Separators become "-", so one list comparison covers the captions, their order and the
  // grouping.
  static QStringList captions(const QMenu* m) {
    QStringList out;
    for (const QAction* a : m->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
  }
};

TEST_F(MenuTest, FiveMenusWithTheirItems) {
  Frmmenu* m = Frmmenu::instance();
  EXPECT_EQ(m->windowTitle(), QStringLiteral("menu"));
  EXPECT_FALSE(m->isVisible());
  const char* buttons[5] = {"File", "Edit", "Help", "Setup", "Poli/erase/mnu"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m->Command[static_cast<size_t>(i)]->Caption(), QString::fromLatin1(buttons[i]));
  EXPECT_EQ(captions(m->mnupopup2),
            (QStringList{"Clear All", "File", "Save", "-", "Rewind", "Play", "Stop Playing", "Stop all sound", "-",
                         "Setup Toolbar", "Editing Toolbar", "Recording Toolbar", "-", "Interface", "-", "Tutorial",
                         "Help", "Exit"}));
  EXPECT_EQ(captions(m->mnuInterface), (QStringList{"3D stylized", "XP style"}));
  EXPECT_EQ(captions(m->mnupopup), (QStringList{"Clear All", "-", "Cut selection", "Copy selection", "Paste (insert)",
                                                "Paste (overwrite)", "-", "Open File", "Save as", "Save", "-", "Cancel"}));
  EXPECT_EQ(captions(m->mnupopup3), (QStringList{"Help", "Program Support Options"}));
  EXPECT_EQ(captions(m->mnupopup4), (QStringList{"Setup Toolbar", "Percussion Tableau"}));
  EXPECT_EQ(captions(m->mnupopup5),
            (QStringList{"Erase on Right-click", "Menu on Right-Click", "Set Polynotes on Right-Click"}));
  // The popping procedures are the buttons' clicks.
  bool popped = false;
  // Compares addresses, which proves that the button pops this very menu and not one with similar
  // items.
  Frmmenu::PopupAnswer = [&](QMenu& menu) -> QAction* {
    popped = &menu == m->mnupopup3;
    return nullptr;
  };
  m->Command[2]->SetValue(true);
  EXPECT_TRUE(popped);
}

TEST_F(MenuTest, FrameStyleMarksFollowTheStoredSetting) {
  struct Case {
    const char* stored;  // nullptr: no setting
    bool xp;
  };
  // The case without a setting has to come first, since a stored value stays for the cases after
  // it. A missing setting counts as XP, but a stored text other than "True", such as "junk",
  // counts as 3D.
  const Case cases[] = {{nullptr, true}, {"True", true}, {"False", false}, {"junk", false}, {"0", false}};
  for (const Case& c : cases) {
    if (c.stored) store(QStringLiteral("XPInterface"), QString::fromLatin1(c.stored));
    Frmmenu* m = Frmmenu::instance();
    EXPECT_EQ(m->mnuXP->isChecked(), c.xp) << (c.stored ? c.stored : "none");
    EXPECT_EQ(m->mnu3D->isChecked(), !c.xp) << (c.stored ? c.stored : "none");
    // The marks are set from the setting on loading, so the form is unloaded to make the next
    // instance() read the new value.
    Frmmenu::unloadForm();
  }
  // The Interface items write the setting at once; the next load reads it back.
  choose(1, "mnu3D");
  EXPECT_EQ(setting(QStringLiteral("XPInterface")), QStringLiteral("False"));
  // The setting is still "False" while this menu is up, so the XP mark is off; choosing the item
  // then writes "True". The next popup shows the mark on, and choosing it again keeps "True": the
  // item sets, it does not toggle.
  choose(1, "mnuXP", [](Frmmenu& m) { EXPECT_FALSE(m.mnuXP->isChecked()); });
  EXPECT_EQ(setting(QStringLiteral("XPInterface")), QStringLiteral("True"));
  choose(1, "mnuXP", [](Frmmenu& m) { EXPECT_TRUE(m.mnuXP->isChecked()); });
  EXPECT_EQ(setting(QStringLiteral("XPInterface")), QStringLiteral("True"));
}

TEST_F(MenuTest, SetupMenuMarksFollowTheWindowsAndToggleThem) {
  f1->Beatbox->setVisible(false);
  f3->hide();
  choose(4, "mnuPercussion", [](Frmmenu& m) {
    EXPECT_FALSE(m.mnuPercussion->isChecked());
    EXPECT_FALSE(m.mnuSetupToolBar->isChecked()) << "checked at design, set afresh";
  });
  // The fixture hides the main window, and isVisible() is false for a child of a hidden window, so
  // isHidden() is used to read the box's own state.
  EXPECT_FALSE(f1->Beatbox->isHidden());
  choose(4, "mnuSetupToolBar", [](Frmmenu& m) { EXPECT_TRUE(m.mnuPercussion->isChecked()); });
  EXPECT_TRUE(f3->isVisible());
  choose(4, "mnuSetupToolBar", [](Frmmenu& m) { EXPECT_TRUE(m.mnuSetupToolBar->isChecked()); });
  EXPECT_FALSE(f3->isVisible());
  choose(4, "mnuPercussion");
  EXPECT_TRUE(f1->Beatbox->isHidden());
  // Reading the setup toolbar's visibility loads it when it is not loaded.
  Form3::unloadForm();
  choose(4, "");
  EXPECT_TRUE(Form3::isLoaded());
}

TEST_F(MenuTest, ModeMenuMarksTheCurrentModeAndItemsSetIt) {
  struct Case {
    int16_t mode;
    bool erase, menu, poli;
  };
  // 5 is no mode: the marks stay as the previous popup left them... which, one popup per
  // window, are the design marks (none).
  const Case cases[] = {{0, true, false, false}, {1, false, true, false}, {2, false, false, true}, {5, false, false, false}};
  for (const Case& c : cases) {
    RightClickMode = c.mode;
    choose(5, "", [&c](Frmmenu& m) {
      EXPECT_EQ(m.mnuerase->isChecked(), c.erase) << c.mode;
      EXPECT_EQ(m.mnuMenu->isChecked(), c.menu) << c.mode;
      EXPECT_EQ(m.mnuPoli->isChecked(), c.poli) << c.mode;
    });
    // The menu was dismissed, so marking the items must not have changed the mode, not even the
    // invalid 5.
    EXPECT_EQ(RightClickMode, c.mode);
  }
  // Each item sets the mode and shows it on the main toolbar's button 4.
  const struct {
    const char* item;
    int16_t mode;
    const char* tip;
  } items[] = {{"mnuPoli", 2, "Set Polynotes on right-click"},
               {"mnuMenu", 1, "Menu on right-click"},
               {"mnuerase", 0, "Erase note on right-click"}};
  // The mode enters this loop as 5 and then goes 2, 1, 0, so each item has to make a real change
  // to pass.
  for (const auto& c : items) {
    // Emptied first, so that a tip left from an earlier item cannot satisfy the check.
    f1->Cmd2[4]->setToolTip(QString());
    choose(5, c.item);
    EXPECT_EQ(RightClickMode, c.mode) << c.item;
    EXPECT_EQ(f1->Cmd2[4]->toolTip(), QString::fromLatin1(c.tip)) << c.item;
  }
}

TEST_F(MenuTest, PlayItemsReachThePlayer) {
  NoteArray.set(0, 0, 60);
  choose(1, "mnuPlay");
  // Playback runs to its end inside the popup call, so the flag is already back to 0 here.
  EXPECT_EQ(Playing, 0);
  int ons = 0;
  // The status byte is the lowest byte of a message and its low four bits are the channel:
  // 0x7F3C91 & 0xF0 gives 0x90, a note-on whatever the channel.
  for (uint32_t m : take()) ons += (m & 0xF0) == 0x90 ? 1 : 0;
  EXPECT_EQ(ons, 1);
  Playing = -1;
  choose(1, "mnuStopPlaying");
  EXPECT_EQ(Playing, 0);
  f1->ViewStart = 60;
  choose(1, "mnuRewind");
  EXPECT_EQ(f1->ViewStart, 0);
  // Drops the earlier traffic, so the "reset" line can only come from this command.
  dev->clear();
  choose(1, "mnuStopall");
  EXPECT_TRUE(dev->lines().contains(QStringLiteral("reset")));
}

TEST_F(MenuTest, FileItemsOpenTheirDialogs) {
  struct Case {
    int16_t menu;
    const char* item;
    platform::PromptRecord::Kind kind;
  };
  const Case cases[] = {{1, "mnuFile", platform::PromptRecord::OpenFile},  {1, "mnuSave", platform::PromptRecord::SaveFile},
                        {2, "mnuOpen", platform::PromptRecord::OpenFile},  {2, "mnuSaveAs2", platform::PromptRecord::SaveFile},
                        {2, "mnuSave2", platform::PromptRecord::SaveFile}};
  for (const Case& c : cases) {
    // Several cases share a dialog kind and the count keeps growing, so each is compared with its
    // own starting value.
    const int before = prompts->count(c.kind);
    choose(c.menu, c.item);  // cancelled
    EXPECT_EQ(prompts->count(c.kind), before + 1) << c.item;
  }
  // A chosen file is written and read back.
  const QString path = tempPath(QStringLiteral("menu.sng"));
  NoteArray.set(1, 7, 64);
  // The answer must be queued before the item is chosen, because the dialog is answered within
  // that call; with an empty queue it counts as cancelled.
  prompts->fileAnswers.push_back({path, 2});
  choose(2, "mnuSave2");
  EXPECT_TRUE(QFile::exists(path));
  // Empties the score, so the 64 found below can only have come from the file.
  f1->ClearNoteArrays();
  prompts->fileAnswers.push_back({path, 1});
  choose(1, "mnuFile");
  EXPECT_EQ(NoteArray.get(1, 7), 64);
}

TEST_F(MenuTest, ToolWindowItemsShowAndHideThem) {
  choose(1, "mnuEdittool");
  ASSERT_TRUE(Form2::isLoaded());
  EXPECT_TRUE(Form2::instance()->isVisible());
  choose(1, "mnuRecordtool");
  ASSERT_TRUE(Record::isLoaded());
  EXPECT_TRUE(Record::instance()->isVisible());
  choose(1, "mnuSetup");
  EXPECT_TRUE(f3->isVisible());
  // The Help menu's "Help" hides every open tool window and leaves them hidden.
  SetupToolbarShown = -1;
  const QString help = platform::programFilesFolder() + QStringLiteral("/mellora.chm");
  // The help file has to exist, or opening help fails and the toolbar is brought back instead.
  writeFile(help, "help");
  choose(3, "mnuHelpfile");
  EXPECT_FALSE(Form2::instance()->isVisible());
  EXPECT_FALSE(Record::instance()->isVisible());
  EXPECT_FALSE(f3->isVisible());
  // The flag stays -1 although the window is now hidden.
  EXPECT_EQ(EditingToolbarShown, -1);
  // A reference to the recorder's own list, so it grows with later requests: 1 here, 2 after the
  // main menu's help.
  auto& opened = platform::shell::recorder()->requests;
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened.last().endsWith(QStringLiteral("mellora.chm"))) << opened.last().toStdString();
  // "Program Support Options" hides them as well, then shows the support dialog.
  Form2::instance()->Show();
  choose(3, "mnuRegAbout");
  EXPECT_FALSE(Form2::instance()->isVisible());
  ASSERT_TRUE(FrmReg::isLoaded());
  EXPECT_TRUE(FrmReg::instance()->isVisible());
  FrmReg::unloadForm();
  // The main menu's "Help" closes the setup toolbar and leaves the others as they are.
  Form2::instance()->Show();
  choose(1, "mnuHelp");
  EXPECT_FALSE(Form3::isLoaded());
  EXPECT_TRUE(Form2::instance()->isVisible());
  EXPECT_EQ(opened.size(), 2);
  QFile::remove(help);
}

TEST_F(MenuTest, MainMenuHelpKeepsTheSongsTempoForTheNextSave) {
  f3->Show();
  QTest::mouseClick(f3->LblTempo, Qt::LeftButton, Qt::NoModifier, QPoint(54, 5));  // the tempo slider
  // The fixture starts at 100, so 200 shows that the click reached the slider.
  ASSERT_EQ(Tempo, 200);
  QTest::mouseClick(f3->Ch[2], Qt::LeftButton);  // chords on channel 3
  ASSERT_EQ(f3->Ch[2]->Value(), 1);
  NoteArray.set(0, 3, 67);
  const QString help = platform::programFilesFolder() + QStringLiteral("/mellora.chm");
  writeFile(help, "help");
  choose(1, "mnuHelp");
  ASSERT_FALSE(Form3::isLoaded());
  f1->DrawNoteArray();  // the tablet repaints as the help viewer uncovers it: it reads the hide boxes
  ASSERT_TRUE(Form3::isLoaded()) << "reading the setup toolbar reloads it";
  const QStringList lines = savedLines();
  // Guards the index below: lines[26] is the 27th line of the file.
  ASSERT_GT(lines.size(), 27);
  EXPECT_EQ(lines[26], QStringLiteral(" 200 "));
  EXPECT_EQ(Tempo, 200);
  // Asks for the form anew, since f3 was taken before the toolbar was unloaded and reloaded.
  EXPECT_EQ(Form3::instance()->Ch[2]->Value(), 1);
  // A help that cannot be opened brings the toolbar back at once, with the same song.
  QFile::remove(help);
  Form3::instance()->Show();
  choose(1, "mnuHelp");
  ASSERT_TRUE(Form3::isLoaded());
  EXPECT_TRUE(Form3::instance()->isVisible());
  EXPECT_EQ(Tempo, 200);
  EXPECT_EQ(Form3::instance()->Ch[2]->Value(), 1);
}

TEST_F(MenuTest, InertItemsCancelAndDismissalDoNothing) {
  NoteArray.set(0, 3, 50);
  for (const auto& [menu, item] : std::initializer_list<std::pair<int16_t, const char*>>{
           {2, "mnuNew"}, {1, "mnuTutorial"}, {2, "mnuCancel"}, {1, ""}, {2, ""}, {3, ""}}) {
    choose(menu, item);
    EXPECT_EQ(NoteArray.get(0, 3), 50) << item;
    EXPECT_FALSE(Frmmenu::isLoaded()) << item;
  }
  // Checked after the loop, so it covers the six popups together: none may open a dialog or a
  // file.
  EXPECT_EQ(prompts->log.size(), 0u);
  EXPECT_TRUE(platform::shell::recorder()->requests.isEmpty());
}

TEST_F(MenuTest, EditItemsReachTheColumnCommandsAndClearAllClears) {
  NoteArray.set(0, 2, 60);
  SelectionStart = SelectionEnd = 2;
  choose(2, "mnuCopy");
  EXPECT_EQ(ClipNoteArray.get(0, 0), 60);
  f1->StartMark = 5;
  choose(2, "mnuPasteoverwrite");
  // Column 2 keeps its note, so 60 now stands in columns 2 and 5.
  EXPECT_EQ(NoteArray.get(0, 5), 60);
  f1->StartMark = 0;
  choose(2, "mnuPasteInsert");
  EXPECT_EQ(NoteArray.get(0, 0), 60);
  // Inserting one column at 0 moves the rest right by one: 2 to 3 and 5 to 6.
  EXPECT_EQ(NoteArray.get(0, 6), 60);
  SelectionStart = SelectionEnd = 0;
  choose(2, "mnuCut");
  EXPECT_EQ(NoteArray.get(0, 0), EmptyCell);
  // Cutting column 0 closes the gap, so the notes move back from 3 to 2 and from 6 to 5, and
  // column 0 is empty again.
  EXPECT_EQ(NoteArray.get(0, 5), 60);
  choose(1, "mnuClearall");
  EXPECT_EQ(NoteArray.get(0, 5), EmptyCell);
  EXPECT_EQ(NoteArray.get(0, 2), EmptyCell);
}

TEST_F(MenuTest, SupportItemShowsTheSupportDialog) {
  choose(3, "mnuRegAbout");
  ASSERT_TRUE(FrmReg::isLoaded());
  EXPECT_TRUE(FrmReg::instance()->isVisible());
}

TEST_F(MenuTest, ExitEndsTheProgram) {
  choose(1, "mnuExit");
  // The main form is unloaded by the command itself, so f1 must not be used after this point.
  EXPECT_FALSE(Form1::isLoaded());
  EXPECT_FALSE(Frmmenu::isLoaded());
  EXPECT_TRUE(platform::programEnding());
}
