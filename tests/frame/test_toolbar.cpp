/*
 * Drives the main window's toolbar and title bar and checks what each button does, where it sits
 * and how it looks. Mouse events go straight to the widgets, while scripted prompts, a recording
 * shell, a scripted MIDI device and a popup hook stand in for the outside world and keep what was
 * asked of them. A button is hidden until the mouse moves over its icon, so the tests with mouse
 * events move first, then press, then release. Flags in Module1 outlive a single step, so tests
 * that change them set them explicitly or put them back.
 */
#include "tests/frame/setup_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>
#include <cstring>
#include <functional>
#include <memory>

#include "frame/Form2.h"
#include "frame/Form3.h"
#include "frame/Frmmenu.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "platform/Shell.h"
#include "platform/Windowing.h"
#include "recorder/Record.h"
#include "synth/frmsynth.h"
#include "wizard/Wiz.h"

using Module1::NoteArray;

namespace {
// Delivers the move at once and without touching the real cursor, so hovering also works where the
// platform cannot place it.
void sendMove(QWidget* w, QPoint at) {
  QMouseEvent e(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}
// On a press the held buttons include b, on a release they no longer do, as Qt reports them
// itself. The point is fixed at (5, 5), so the widget must be larger than that.
void sendButton(QWidget* w, QEvent::Type type, Qt::MouseButton b) {
  const QPointF at(5, 5);
  QMouseEvent e(type, at, w->mapToGlobal(at), b, type == QEvent::MouseButtonPress ? b : Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}
}  // namespace

// Adds to the setup fixture a shell that only notes requests, and a popup hook that notes which
// menu was asked for and picks nothing. No test here waits for a user or starts a program.
class ToolbarTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    // With any other value the window ignores the toolbar's clicks, and most tests here would see
    // nothing happen.
    f1->Busy = 0;
    shell = &platform::shell::installRecorder();
    menus.clear();
    Frmmenu::PopupAnswer = [this](QMenu& menu) -> QAction* {
      const Frmmenu* m = Frmmenu::instance();
      // The numbers do not follow the member names: mnupopup2 is menu 1 and mnupopup is menu 2.
      // Slot 0 is empty so that the index is the number. Menus are told apart by address.
      const QMenu* byNumber[6] = {nullptr, m->mnupopup2, m->mnupopup, m->mnupopup3, m->mnupopup4, m->mnupopup5};
      for (int k = 1; k <= 5; ++k)
        if (byNumber[k] == &menu) menus.push_back(k);
      // A null answer stands for a menu closed without a choice, so popping it runs no command.
      return nullptr;
    };
  }
  void TearDown() override {
    // The hook holds this fixture's address, so it must go before the fixture does; a popup after
    // that would write into a dead object.
    Frmmenu::PopupAnswer = nullptr;
    platform::shell::removeRecorder();
    SetupTest::TearDown();
  }
  // The log's lines of the scripted device.
  QStringList midiLines() {
    // Reading empties the log, so a second call returns only what was sent in between. Look for
    // several lines in one result, not in several calls.
    QStringList l = dev->lines();
    dev->clear();
    return l;
  }
  platform::shell::Recorder* shell = nullptr;
  std::vector<int> menus;  // the popup menus popped, by number (1 main, 3 Help, 4 Setup, 5 mode)
};

TEST_F(ToolbarTest, EachButtonRunsItsCommand) {
  struct Case {
    int16_t index;
    std::function<void()> before;
    std::function<void()> check;
  };
  // The order matters. Exit comes last because the main window is no longer loaded after it, and
  // the keyboard comes just before it because it leaves the controls disabled. A new case belongs
  // above these two.
  const Case cases[] = {
      {1,
       [this] {
         NoteArray.set(2, 5, 60);
         f1->Beatbox->resize(f1->Beatbox->width(), 48);
         f1->Label8_Click(3);
       },
       [this] {
         EXPECT_EQ(NoteArray.get(2, 5), Module1::EmptyCell);
         EXPECT_EQ(f1->Beatbox->height(), 12);
         EXPECT_EQ(Module1::CurrentTrack, 0);
       }},
      {2, nullptr,
       [this] { EXPECT_EQ(prompts->count(platform::PromptRecord::OpenFile), 1); }},
      {3,
       [this] { prompts->fileAnswers.push_back({tempPath(QStringLiteral("saved.sng")), 2}); },
       [this] { EXPECT_TRUE(QFileInfo::exists(tempPath(QStringLiteral("saved.sng")))); }},
      {4, nullptr, [this] { EXPECT_EQ(menus, std::vector<int>{5}); }},
      {9, nullptr, [this] { EXPECT_EQ(menus, std::vector<int>{4}); }},
      {13, nullptr, [this] { EXPECT_EQ(menus, std::vector<int>{3}); }},
      {10, nullptr, [] { EXPECT_TRUE(Form2::isLoaded() && Form2::instance()->isVisible()); }},
      {5, [this] { f1->StartMark = 77; }, [this] { EXPECT_EQ(f1->StartMark, 0); }},
      {6,
       [] {
         // A cell holds the MIDI note plus 7, so 67 is note 60, hex 3C. The expected message
         // 7F3C90 has the status in its low byte: 90 is note on for the first channel, 3C the
         // note, 7F the velocity.
         NoteArray.set(0, 0, 67);  // MIDI note 60
         NoteArray.set(0, 1, 1067);
       },
       [this] { EXPECT_TRUE(midiLines().contains(QStringLiteral("msg 7F3C90"))); }},
      {7, [] { Module1::Playing = -1; }, [] { EXPECT_EQ(Module1::Playing, 0); }},
      {8, nullptr, [this] { EXPECT_TRUE(midiLines().contains(QStringLiteral("reset"))); }},
      {11, nullptr,
       [] {
         EXPECT_EQ(Module1::RecorderShown, -1);
         EXPECT_TRUE(Record::isLoaded() && Record::instance()->isVisible());
       }},
      {12, nullptr,
       [] {
         EXPECT_EQ(Module1::WizardShown, -1);
         EXPECT_TRUE(Wiz::isLoaded() && Wiz::instance()->isVisible());
       }},
      {15, [] { platform::releaseProgramLock(); },  // the only copy running
       [] { EXPECT_TRUE(frmsynth::isLoaded() && frmsynth::instance()->isVisible()); }},
      {14, nullptr,
       [] {
         EXPECT_FALSE(Form1::isLoaded());
         EXPECT_TRUE(platform::programEnding());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // An empty std::function throws when called, and several cases need no preparation.
    if (c.before) c.before();
    // Emptied after the preparation, so the check sees only what the click itself sent or popped.
    dev->clear();
    menus.clear();
    // Disabled beforehand, so that finding it enabled afterwards proves the command did it.
    f1->MusicBox->setEnabled(false);
    f1->Cmd2_Click(c.index);
    c.check();
    // Every command but the keyboard's and the exit's gives the controls back.
    if (c.index != 15 && c.index != 14) {
      EXPECT_TRUE(f1->MusicBox->isEnabled());
    }
    if (c.index == 15) {
      EXPECT_FALSE(f1->MusicBox->isEnabled());
    }
  }
}

TEST_F(ToolbarTest, BusyWindowIgnoresClicks) {
  NoteArray.set(2, 5, 60);
  f1->Busy = -1;
  f1->MusicBox->setEnabled(false);
  // If they were not ignored, these would clear the note, play, open the recorder and end the
  // program; the checks below look for the traces of that.
  for (int16_t i : {1, 6, 11, 14}) f1->Cmd2_Click(i);
  EXPECT_EQ(NoteArray.get(2, 5), 60);
  EXPECT_FALSE(f1->MusicBox->isEnabled());
  EXPECT_FALSE(Record::isLoaded());
  EXPECT_TRUE(Form1::isLoaded());
  f1->Busy = 0;
}

TEST_F(ToolbarTest, OpenAndSaveBringTheToolWindowsBack) {
  Record::instance()->Show();
  f3->Show();
  // Restoring goes by this flag, so the setup toolbar counts as open only with it set.
  Module1::SetupToolbarShown = -1;
  for (int16_t i : {2, 3}) {
    f1->Cmd2_Click(i);  // both dialogs cancelled
    EXPECT_TRUE(Record::instance()->isVisible()) << i;
    EXPECT_TRUE(f3->isVisible()) << i;
  }
  // Makes sure both dialogs were really asked for. Otherwise a click that did nothing would also
  // leave the tool windows visible.
  EXPECT_EQ(prompts->count(platform::PromptRecord::OpenFile) + prompts->count(platform::PromptRecord::SaveFile), 2);
}

TEST_F(ToolbarTest, ButtonsSitWhereTheToolbarShowsThem) {
  struct Case {
    int index;
    int x;
    const char* tip;
  };
  // Buttons of one group stand 26 px apart, their own width, so they touch: 7, 33, 59, 85. A
  // larger step marks a new group: button 4 ends at 85 + 26 = 111 and button 5 starts at 117.
  const Case cases[] = {{1, 7, "Clear all notes"},
                        {2, 33, "Open Score File (sng)"},
                        {3, 59, "Save as  Score (sng) or MIDI file (mid)"},
                        {4, 85, "Erase note on right-click"},
                        {5, 117, "Return to Start"},
                        {6, 143, "Play notes"},
                        {7, 169, "Stop"},
                        {8, 195, "Stop all sound"},
                        {9, 229, "Setup"},
                        {10, 255, "Editing Toolbar"},
                        {11, 282, "Recording Toolbar"},
                        {15, 310, "Keyboard"},
                        {12, 343, "Tutorial "},
                        {13, 370, "Help"},
                        {14, 398, "Exit"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    platform::CommandButton* b = f1->Cmd2[static_cast<size_t>(c.index)];
    platform::ImageBox* icon = f1->ImgPic[static_cast<size_t>(c.index)];
    ASSERT_TRUE(b && icon);
    // The buttons are children of different strips, so their own positions do not compare; mapping
    // to the toolbar gives them one origin.
    EXPECT_EQ(b->mapTo(f1->toolbMenu, QPoint(0, 0)), QPoint(c.x, 6));
    EXPECT_EQ(b->size(), QSize(26, 26));
    EXPECT_TRUE(b->isHidden());
    // Centred across, a little above the middle.
    EXPECT_EQ(icon->pos() - b->pos(), QPoint((26 - icon->width()) / 2, (26 - icon->height()) * 2 / 5));
    EXPECT_EQ(b->toolTip(), QString::fromLatin1(c.tip));
    EXPECT_EQ(icon->toolTip(), c.index == 9 ? QStringLiteral("Setup Toolbar") : QString::fromLatin1(c.tip));
  }
  EXPECT_EQ(f1->toolbMenu->toolTip(), QStringLiteral("Right click for menu"));
  EXPECT_EQ(f1->Picture11->toolTip(), QStringLiteral("Right click for menu"));
  EXPECT_EQ(f1->toolbMenu->height(), 40);
  // The strip's flat grey shows between the buttons.
  const QImage shot = f1->toolbMenu->grab().toImage();
  // The first button starts at x = 7, so x = 3 is bare strip.
  EXPECT_EQ(QColor(shot.pixel(3, 20)), QColor(192, 192, 192));
  // The parent strip decides what can be used during playing: disabling Picture11 takes its
  // buttons along, while stop, stop all sound and exit sit on other strips and stay usable.
  const auto strip = [&](int i) { return f1->Cmd2[static_cast<size_t>(i)]->parentWidget(); };
  EXPECT_EQ(strip(7), f1->Picture8);
  EXPECT_EQ(strip(8), f1->Picture8);
  EXPECT_EQ(strip(14), f1->Picture5);
  EXPECT_EQ(strip(15), f1->Picture11);
  EXPECT_EQ(f1->ImgPic[9]->toolTip(), QStringLiteral("Setup Toolbar"));
}

TEST_F(ToolbarTest, HoverRaisesOneButtonAtATime) {
  // isVisible is true only if the parents are shown as well, so without this every raised button
  // would still count as invisible.
  f1->Show();
  sendMove(f1->ImgPic[5], QPoint(3, 3));
  EXPECT_TRUE(f1->Cmd2[5]->isVisible());
  // From the raised 5 straight onto the icon of 6.
  sendMove(f1->ImgPic[6], QPoint(3, 3));
  EXPECT_TRUE(f1->Cmd2[6]->isVisible());
  EXPECT_FALSE(f1->Cmd2[5]->isVisible());
  // The strip, the title text and the edges lower it.
  for (QWidget* piece : std::initializer_list<QWidget*>{f1->Picture11, f1->lblTitle, f1->Winedge[1], f1->toolbMenu}) {
    // Raised again for each piece, since the piece before has just lowered it; the assertion keeps
    // the next check from passing on a button that was never up.
    sendMove(f1->ImgPic[6], QPoint(3, 3));
    ASSERT_TRUE(f1->Cmd2[6]->isVisible());
    sendMove(piece, QPoint(1, 1));
    EXPECT_FALSE(f1->Cmd2[6]->isVisible()) << piece->objectName().toStdString();
  }
  // A release on a raised button lowers it.
  sendMove(f1->ImgPic[5], QPoint(3, 3));
  sendButton(f1->Cmd2[5], QEvent::MouseButtonPress, Qt::RightButton);
  sendButton(f1->Cmd2[5], QEvent::MouseButtonRelease, Qt::RightButton);
  EXPECT_FALSE(f1->Cmd2[5]->isVisible());
  // While a score plays the strip of the play button raises nothing.
  f1->DisableControls();
  EXPECT_FALSE(f1->Picture11->isEnabled());
  sendMove(f1->ImgPic[6], QPoint(3, 3));
  EXPECT_FALSE(f1->Cmd2[6]->isVisible());
  // Stop, stop all sound and exit stay usable.
  for (int i : {7, 8, 14}) EXPECT_TRUE(f1->Cmd2[static_cast<size_t>(i)]->isEnabledTo(f1)) << i;
  f1->EnableControls();
  EXPECT_TRUE(f1->Picture11->isEnabled());
}

TEST_F(ToolbarTest, RightPressOnTheToolbarOrTheFramePopsTheMainMenu) {
  f1->Show();
  for (QWidget* w : std::initializer_list<QWidget*>{f1->Picture11, f1->toolbMenu, f1->Picmain}) {
    SCOPED_TRACE(w->objectName().toStdString());
    menus.clear();
    sendButton(w, QEvent::MouseButtonPress, Qt::LeftButton);
    sendButton(w, QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_TRUE(menus.empty());
    sendButton(w, QEvent::MouseButtonPress, Qt::RightButton);
    sendButton(w, QEvent::MouseButtonRelease, Qt::RightButton);
    // Exactly one entry: the press pops the menu, and neither the release nor a parent that also
    // sees the event may pop it a second time.
    EXPECT_EQ(menus, std::vector<int>{1});
  }
  // Also on the etched line between two groups, which is part of the strip.
  menus.clear();
  // x = 112 lies in the gap between button 4, which ends at 111, and button 5, which starts at
  // 117.
  const QPoint onLine = f1->toolbMenu->mapTo(f1, QPoint(112, 20));
  QWidget* under = f1->childAt(onLine);
  ASSERT_TRUE(under);
  // The press goes to whatever widget lies under the point, as a real one would, so the point is
  // translated into that widget's coordinates.
  QTest::mousePress(under, Qt::RightButton, Qt::NoModifier, under->mapFrom(f1, onLine));
  EXPECT_EQ(menus, std::vector<int>{1});
}

TEST_F(ToolbarTest, TitleBarShowsTheNameAndItsButtons) {
  EXPECT_EQ(f1->Picture1->size(), QSize(111, 17));
  EXPECT_EQ(f1->Image22->geometry(), QRect(1, 0, 108, 17));
  EXPECT_EQ(f1->lblTitle->Caption(), QStringLiteral("Mellora J4  v2.2 "));
  EXPECT_EQ(f1->lblTitle->pos(), QPoint(9, 2));
  EXPECT_EQ(f1->lblTitle->font().family(), QStringLiteral("Tahoma"));
  EXPECT_DOUBLE_EQ(f1->lblTitle->font().pointSizeF(), 8.25);
  EXPECT_TRUE(f1->lblTitle->font().bold());
  for (QWidget* w : std::initializer_list<QWidget*>{f1->Image22, f1->lblTitle}) {
    EXPECT_EQ(w->toolTip(), QStringLiteral("Move"));
    EXPECT_EQ(w->cursor().shape(), Qt::SizeAllCursor);
  }
  EXPECT_EQ(f1->Picture2->size(), QSize(89, 17));
  struct Case {
    platform::ImageBox* button;
    int x;
    const char* tip;
  };
  const Case cases[] = {{f1->imgTitleHelp, 10, "Help"},
                        {f1->imgTitleMinimize, 28, "Minimize"},
                        {f1->imgTitleMaxRestore, 46, "Maximize"},
                        {f1->imgTitleClose, 64, "Exit"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tip);
    // The buttons are 13 px wide and 18 px apart, which leaves 5 px between them; the last one
    // ends at 64 + 13 = 77, inside the 89 px of Picture2.
    EXPECT_EQ(c.button->geometry(), QRect(c.x, 2, 13, 13));
    EXPECT_EQ(c.button->toolTip(), QString::fromLatin1(c.tip));
  }
}

TEST_F(ToolbarTest, ReleaseOverHelpPopsItsMenuOnceEvenWhenBusy) {
  f1->Show();
  // Unlike the other commands, Help must answer in the busy state too, and with either mouse
  // button.
  for (int16_t busy : {0, -1}) {
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
      SCOPED_TRACE(testing::Message() << busy << " " << b);
      f1->Busy = busy;
      menus.clear();
      // The move raises the button first, because the press and the release go to the button and
      // not to its icon.
      sendMove(f1->ImgPic[13], QPoint(3, 3));
      sendButton(f1->Cmd2[13], QEvent::MouseButtonPress, b);
      sendButton(f1->Cmd2[13], QEvent::MouseButtonRelease, b);
      EXPECT_EQ(menus, std::vector<int>{3});  // not the main menu of the strip, nor a second Help
      EXPECT_FALSE(f1->Cmd2[13]->isVisible());
    }
  }
  f1->Busy = 0;
}

TEST_F(ToolbarTest, ReleaseOverExitEndsTheProgramOnce) {
  f1->Show();
  sendMove(f1->ImgPic[14], QPoint(3, 3));
  platform::CommandButton* exitButton = f1->Cmd2[14];
  sendButton(exitButton, QEvent::MouseButtonPress, Qt::RightButton);
  // The window goes away while this event is handled. sendButton uses the widget only before
  // sending, and from here on the test asks only static functions, not f1.
  sendButton(exitButton, QEvent::MouseButtonRelease, Qt::RightButton);
  EXPECT_FALSE(Form1::isLoaded());
  EXPECT_TRUE(platform::programEnding());
}

TEST_F(ToolbarTest, ButtonFourShowsTheRightClickMode) {
  struct Case {
    int16_t mode;
    platform::ImageBox* store;
    const char* tip;
  };
  // Mode 0 comes last, so each step changes the look and the check of an unknown mode below starts
  // from the look of mode 0.
  const Case cases[] = {{1, f1->Image6, "Menu on right-click"},
                        {2, f1->Image11, "Set Polynotes on right-click"},
                        {0, f1->Image5, "Erase note on right-click"}};
  EXPECT_EQ(f1->Cmd2[4]->toolTip(), QStringLiteral("Erase note on right-click"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Filled with a dummy text, so that an empty tip afterwards shows that Check3_Click cleared
    // it.
    f1->MusicBox->setToolTip(QStringLiteral("x"));
    f1->Beatbox->setToolTip(QStringLiteral("x"));
    Module1::RightClickMode = c.mode;
    f1->Check3_Click();
    EXPECT_TRUE(f1->MusicBox->toolTip().isEmpty());
    EXPECT_TRUE(f1->Beatbox->toolTip().isEmpty());
    EXPECT_EQ(f1->Cmd2[4]->toolTip(), QString::fromLatin1(c.tip));
    EXPECT_EQ(f1->ImgPic[4]->toolTip(), QString::fromLatin1(c.tip));
    EXPECT_EQ(f1->ImgPic[4]->Picture(), c.store->Picture());
  }
  // If the stored pictures were equal, the picture comparisons above could not tell one mode from
  // another.
  EXPECT_NE(f1->Image5->Picture(), f1->Image6->Picture());
  Module1::RightClickMode = 3;  // no such mode: the look stays
  f1->Check3_Click();
  EXPECT_EQ(f1->Cmd2[4]->toolTip(), QStringLiteral("Erase note on right-click"));
  // The mode is global, so it is set back for whatever runs next.
  Module1::RightClickMode = 0;
}

TEST_F(ToolbarTest, HelpOpensTheProgramFoldersHelpFileOrSaysItCannot) {
  const QString folder = platform::programFolder();
  const QString help = folder + QStringLiteral("/mellora.chm");
  // The desktop's type query, as the desktop answers it: a program named, none, or no such tool.
  const QString tools = tempPath(QStringLiteral("bin"));
  ASSERT_TRUE(QDir().mkpath(tools));
  // Puts a small script in place of the desktop's query tool, which prints the given answer
  // whatever it is asked. A null answer removes the script, so the tool is missing.
  auto desktop = [&](const char* answer) {
    QFile::remove(tools + QStringLiteral("/xdg-mime"));
    if (!answer) return;
    writeFile(tools + QStringLiteral("/xdg-mime"), QByteArray("#!/bin/sh\necho '") + answer + "'\n");
    QFile::setPermissions(tools + QStringLiteral("/xdg-mime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  };
  const QByteArray path = qgetenv("PATH");
  // Only the test's folder is searched, so an xdg-mime installed on the machine cannot answer. The
  // script still runs, as it names its shell by full path and echo is built into the shell.
  qputenv("PATH", tools.toLocal8Bit());
  struct Case {
    bool file;
    const char* program;  // the desktop's answer; nullptr: no query tool
    bool opened;
  } cases[] = {{false, "viewer.desktop", false}, {true, "viewer.desktop", true}, {true, "", false}, {true, nullptr, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " " << (c.program ? c.program : "no tool"));
    shell->requests.clear();
    prompts->log.clear();
    if (c.file) writeFile(help, "help");
    else QFile::remove(help);
    desktop(c.program);
    // Starts from another folder, so the check after the click shows that the click itself changed
    // to the program folder.
    QDir::setCurrent(QDir::tempPath());
    f1->imgTitleHelp_Click();
    EXPECT_EQ(QDir::current().absolutePath(), QDir(folder).absolutePath());
    if (c.opened) {
      EXPECT_EQ(shell->requests, QStringList{help});
      EXPECT_TRUE(prompts->log.empty());
    } else {
      // The user is told which file could not be opened; nothing is started.
      EXPECT_TRUE(shell->requests.isEmpty());
      ASSERT_EQ(prompts->log.size(), 1u);
      EXPECT_EQ(prompts->log[0].text, QStringLiteral("The help file \"%1\" could not be opened.").arg(help));
    }
  }
  qputenv("PATH", path);
  QFile::remove(help);
}

namespace {
// Scripted answers that also look at the windows while a message box is up.
class LookingPrompts : public platform::ScriptedPrompts {
 public:
  // Left empty it does nothing, and the class then answers just like its base.
  std::function<void()> whileUp;
  // The hook runs before the answer is given, so it sees the windows in the state the caller left
  // them in while it waits for the user.
  int message(const QString& text, int style, const QString& title) override {
    if (whileUp) whileUp();
    return ScriptedPrompts::message(text, style, title);
  }
};
}  // namespace

// The help, asked for from the Help menu of button 13 and from the main menu, by real clicks: the
// tool windows put away for it stay away while the help is open, and come back as soon as the
// user has read that it could not be opened, the setup toolbar too, which the hiding deactivated.
TEST_F(ToolbarTest, ToolWindowsPutAwayForHelpComeBackWhenItCannotOpen) {
  auto owned = std::make_unique<LookingPrompts>();
  // setPrompts takes the ownership, so a plain pointer is kept for setting the hook and reading
  // the log. The fixture's own pointer is moved to the new object too, as the old one has been
  // replaced.
  LookingPrompts* looking = owned.get();
  platform::setPrompts(std::move(owned));
  prompts = looking;
  const QString help = platform::programFilesFolder() + QStringLiteral("/mellora.chm");
  f1->Show();
  struct Case {
    const char* item;  // the menu item chosen
    bool file;         // the help file is there and opens
  } cases[] = {{"mnuHelpfile", false}, {"mnuHelp", false}, {"mnuHelpfile", true}, {"mnuHelp", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.item << (c.file ? " opened" : " not opened"));
    if (c.file) writeFile(help, "help");
    else QFile::remove(help);
    shell->requests.clear();
    looking->log.clear();
    Record* recorder = Record::instance();
    Wiz* wizard = Wiz::instance();
    recorder->Show();
    wizard->Show();
    // Shown after the other two, so that its activation is the latest and the LastActive flag
    // points to it.
    Form3::instance()->Show();  // the last one active
    // Several rounds, because handling one event may post another; the flags checked next depend
    // on the activation having arrived.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(Module1::SetupToolbarShown, -1);
    ASSERT_EQ(Module1::SetupToolbarLastActive, -1);
    const bool mainMenu = std::strcmp(c.item, "mnuHelp") == 0;
    std::vector<bool> seen;
    // Called while the message box is up. It notes the visibility of recorder, wizard and setup
    // toolbar, in that order, for the comparison with seen below.
    looking->whileUp = [&] {
      // What the window manager delivers meanwhile: the hidden active window is deactivated.
      if (Form3::isLoaded() && !Form3::instance()->isVisible()) {
        // Sent by hand, so the deactivation comes at this moment on each platform. It could clear
        // the flag that brings the setup toolbar back, which is the case under test.
        QEvent e(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(Form3::instance(), &e);
      }
      for (QWidget* w : {static_cast<QWidget*>(recorder), static_cast<QWidget*>(wizard)}) seen.push_back(w->isVisible());
      seen.push_back(Form3::isLoaded() && Form3::instance()->isVisible());
    };
    // Answers every popup with the chosen item, as if the user had clicked it. It replaces the
    // fixture's hook, so menus is not filled in this test.
    Frmmenu::PopupAnswer = [&](QMenu&) -> QAction* { return Frmmenu::instance()->Item(QString::fromLatin1(c.item)); };
    if (mainMenu) {
      sendButton(f1->Picture11, QEvent::MouseButtonPress, Qt::RightButton);  // the toolbar's strip
      sendButton(f1->Picture11, QEvent::MouseButtonRelease, Qt::RightButton);
    } else {
      // The Help menu needs the raised button 13 and opens on its release; the main menu opens on
      // a right press on the bare strip.
      sendMove(f1->ImgPic[13], QPoint(3, 3));
      sendButton(f1->Cmd2[13], QEvent::MouseButtonPress, Qt::LeftButton);
      sendButton(f1->Cmd2[13], QEvent::MouseButtonRelease, Qt::LeftButton);
    }
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const bool setupShown = Form3::isLoaded() && Form3::instance()->isVisible();
    if (c.file) {
      EXPECT_EQ(shell->requests, QStringList{help});
      EXPECT_TRUE(looking->log.empty());
      // The menus' own hiding: the Help menu hides every tool window, the main menu closes the setup toolbar.
      EXPECT_EQ(recorder->isVisible(), mainMenu);
      EXPECT_EQ(wizard->isVisible(), mainMenu);
      EXPECT_FALSE(setupShown);
    } else {
      ASSERT_EQ(looking->log.size(), 1u);
      EXPECT_EQ(looking->log[0].text, QStringLiteral("The help file \"%1\" could not be opened.").arg(help));
      // Put away while the message is up, back once it is closed, with their flags.
      EXPECT_EQ(seen, (std::vector<bool>{mainMenu, mainMenu, false}));
      EXPECT_TRUE(recorder->isVisible());
      EXPECT_TRUE(wizard->isVisible());
      EXPECT_TRUE(setupShown);
      EXPECT_EQ(Module1::SetupToolbarShown, -1);
      EXPECT_EQ(Module1::RecorderShown, -1);
      EXPECT_EQ(Module1::WizardShown, -1);
    }
  }
  // The hook refers to variables of the loop body, which are gone now, so it must not be called
  // again.
  looking->whileUp = nullptr;
  QFile::remove(help);
}

// Pictures to look at: MELLORA_SCREENSHOT_DIR=... xvfb-run test_frame --gtest_also_run_disabled_tests
TEST_F(ToolbarTest, DISABLED_ToolbarScreens) {
  const QString dirName = qEnvironmentVariable("MELLORA_SCREENSHOT_DIR");
  if (dirName.isEmpty()) GTEST_SKIP() << "MELLORA_SCREENSHOT_DIR not set";
  f1->Show();
  // Calls the handler directly to raise the play button for the picture.
  f1->ImgPic_MouseMove(6, 0, 0, 3, 3);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(f1->grab(QRect(0, 0, 460, 80)).save(dirName + QStringLiteral("/main_toolbar.png")));
  Module1::RightClickMode = 2;
  f1->Check3_Click();
  // The hover comes before DisableControls, since a strip that is disabled no longer raises its
  // buttons.
  f1->ImgPic_MouseMove(4, 0, 0, 3, 3);
  f1->DisableControls();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(f1->grab(QRect(0, 0, 460, 80)).save(dirName + QStringLiteral("/main_toolbar_playing.png")));
  f1->EnableControls();
  Module1::RightClickMode = 0;
}
