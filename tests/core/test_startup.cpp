// Start-up from the opener, the single-copy lock, and the shutdown of the main window.
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLockFile>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <initializer_list>

#include <sys/wait.h>
#include <unistd.h>

#include "core/Form1.h"
#include "core/Module1.h"
#include "core/StartUp.h"
#include "core/openerF.h"
#include "frame/Form2.h"
#include "frame/Form3.h"
#include "platform/Clock.h"
#include "platform/MidiOut.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/Windowing.h"
#include "synth/ModSynth.h"
#include "synth/frmsynth.h"
#include "tests/testing.h"

namespace {

// Drives the whole start-up and shutdown inside one process, on a scripted MIDI device, a recorder
// for shell requests and a virtual clock. Most tests store settings first, then call
// openerF::instance(), which returns only after the splash has run and the main window has
// replaced it, or after a second copy has been turned away. What follows is read from Form1, the
// settings and the device's log. The program lock, the ending flag and the play flags are
// process-wide, so they are put back around every test.
class StartupTest : public StudioTest {
 protected:
  // The lock folder is created and set before the lock is released, so lock files land in the
  // test's own temporary folder. Releasing the lock and clearing the ending flag keeps an earlier
  // start-up from making this one look like a second copy or a program already on its way out.
  void SetUp() override {
    StudioTest::SetUp();
    QDir(dir->path()).mkpath(QStringLiteral("run"));
    platform::setRuntimeFolder(tempPath(QStringLiteral("run")));
    platform::releaseProgramLock();
    platform::resetProgramEnding();
    shell = &platform::shell::installRecorder();
    dev = &platform::midi::installScripted({QStringLiteral("Synth A"), QStringLiteral("Port B")});
    Module1::Playing = 0;
    Module1::StopRequest = 0;
  }
  // The lock goes first, while the runtime folder still points at the folder that holds its file.
  // The ending flag is cleared after the base teardown, so a flag raised up to then does not reach
  // the next test.
  void TearDown() override {
    platform::releaseProgramLock();
    StudioTest::TearDown();
    platform::resetProgramEnding();
    platform::setRuntimeFolder(QString());
    platform::shell::removeRecorder();
    platform::midi::restoreRealDevices();
    platform::setWaitPointer(false);
  }

  static QString setting(const char* key) {
    return GetSetting(Module1::AppName, Module1::Section, QString::fromLatin1(key), QStringLiteral("<none>"));
  }
  static void store(const char* key, const QString& v) { SaveSetting(Module1::AppName, Module1::Section, QString::fromLatin1(key), v); }
  static QRect screen() { return QGuiApplication::primaryScreen()->geometry(); }

  platform::shell::Recorder* shell = nullptr;
  platform::midi::ScriptedDevices* dev = nullptr;
};

TEST_F(StartupTest, SplashThenMainWindowOnAFreshSettingsFile) {
  struct Seen {
    // The starting values are the opposite of what is expected, so the checks fail if the callback
    // below never runs.
    bool openerShown = false, waitPointer = false, mainLoaded = true;
    QRect openerGeometry;
    QRegion openerRegion;
    QString openerCaption;
  } seen;
  // Scheduled before the opener is created, because that call runs the whole splash wait; a look
  // taken after it would find the opener gone already. 2.5 is in virtual seconds and has to fall
  // within the wait.
  platform::virtualclock::at(2.5, [&] {
    seen.openerShown = openerF::isLoaded() && openerF::instance()->isVisible();
    seen.waitPointer = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    seen.mainLoaded = Form1::isLoaded();
    seen.openerGeometry = openerF::instance()->geometry();
    seen.openerRegion = platform::windowRegion(openerF::instance());
    seen.openerCaption = openerF::instance()->windowTitle();
    openerF::instance()->Label20->Click();  // the link works during the wait
  });
  openerF::instance();

  EXPECT_TRUE(seen.openerShown);
  EXPECT_TRUE(seen.waitPointer);
  EXPECT_FALSE(seen.mainLoaded);
  EXPECT_EQ(seen.openerGeometry.size(), QSize(410, 351));
  EXPECT_EQ(seen.openerGeometry.x() - screen().x(), (screen().width() - 410) / 2) << "centred";
  EXPECT_EQ(seen.openerRegion.boundingRect(), QRect(0, 0, 410, 351));
  EXPECT_FALSE(seen.openerRegion.contains(QPoint(2, 2))) << "rounded corner";
  EXPECT_EQ(seen.openerCaption, QStringLiteral("Mellora J4"));
  EXPECT_EQ(shell->requests, QStringList{QStringLiteral(MELLORA_WEB_ADDRESS)});
  // The clock is virtual, so this shows that the full splash time was waited out without the test
  // spending it.
  EXPECT_GE(platform::virtualclock::now(), Mod2::SplashSeconds);

  ASSERT_TRUE(Form1::isLoaded());
  EXPECT_FALSE(openerF::isLoaded());
  EXPECT_FALSE(platform::programEnding());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  Form1* f = Form1::instance();
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Mellora"));
  EXPECT_EQ(f->windowType(), Qt::Window) << "the main window is in the task bar";
  // Positions and sizes are kept in units of 15 to the pixel, and the divisions drop the
  // remainder. On a 1920 pixel wide screen W is 28800, so the expected width is 28600 / 15 = 1906
  // and the left edge is 100 / 15 = 6.
  const int W = screen().width() * 15, H = screen().height() * 15;
  EXPECT_EQ(f->geometry(), QRect(100 / 15, 200 / 15, (W - 200) / 15, (H - 400) / 15));
  EXPECT_FALSE(f->Beatbox->isHidden());
  EXPECT_TRUE(Form3::isLoaded() && Form3::instance()->isVisible());
  EXPECT_EQ(Module1::LineHeight, 8);
  EXPECT_EQ(Module1::MelodyInstrument, 24);
  EXPECT_EQ(Module1::PercussionInstrument, 128);
  EXPECT_EQ(f->TitleBarHeight, 33);
  EXPECT_EQ(f->Winedge[1]->size().height(), 32) << "XP edge pictures by default";
  EXPECT_TRUE(f->Resizer[4]->isVisibleTo(f));
  EXPECT_EQ(f->TrackColours[0], platform::RGB(255, 0, 0));
  EXPECT_EQ(f->TrackColours[12], platform::RGB(192, 192, 0));
  EXPECT_EQ(Module1::SongsFolder, platform::joinPath(platform::programFolder(), QStringLiteral("\\Songs")));
  EXPECT_TRUE(QFileInfo(Module1::SongsFolder).isDir());
  EXPECT_EQ(Module1::OpenFolder, Module1::SongsFolder);
  EXPECT_EQ(Module1::NoteNames[67], QStringLiteral("5C"));
  EXPECT_EQ(platform::windowRegion(f).boundingRect(), QRect(QPoint(0, 0), f->size()));

  // The MIDI output opens on the first device with its greeting.
  // With no "Devices" the load opens device 0 and greets it, then gives track 0 its instrument 24.
  const QStringList midi = dev->lines();
  const int opened = static_cast<int>(midi.indexOf(QStringLiteral("open 0")));
  ASSERT_GE(opened, 0) << midi.join(QLatin1Char(',')).toStdString();
  // The log shows messages in hex with the status in the lowest byte and leading zeros dropped. C9
  // is a program change to 0 on the tenth channel, B0 and 20B0 are the two bank selects with value
  // 0, and 18C0 sets program 0x18 = 24 on the first channel. The order matters: a bank select
  // takes effect with the program change after it.
  EXPECT_EQ(midi.mid(opened + 1, 4), (QStringList{QStringLiteral("msg C9"), QStringLiteral("msg B0"),
                                                  QStringLiteral("msg 20B0"), QStringLiteral("msg 18C0")}))
      << midi.join(QLatin1Char(',')).toStdString();
}

TEST_F(StartupTest, StoredSettingsAreApplied) {
  // The stored numbers are in fifteenths of a pixel: 1500, 3000, 6000 and 4500 give the 100, 200,
  // 400 and 300 pixels expected below.
  store("form1 left", QStringLiteral("1500"));
  store("form1 top", QStringLiteral("3000"));
  store("form1 width", QStringLiteral("6000"));
  store("form1 Height", QStringLiteral("4500"));
  store("Percussion", QStringLiteral("False"));
  store("Line_Height", QStringLiteral("12"));
  store("Intrumentval", QStringLiteral("not a number"));
  store("XPInterface", QStringLiteral("False"));
  store("Form3", QStringLiteral("False"));
  store("Devices", QStringLiteral("1"));
  openerF::instance();
  Form1* f = Form1::instance();
  QTest::qWait(20);  // the first activation reopens the device as well
  const QStringList midi = dev->lines();
  EXPECT_FALSE(midi.contains(QStringLiteral("open 0"))) << midi.join(QLatin1Char(',')).toStdString();
  EXPECT_EQ(midi.value(static_cast<int>(midi.indexOf(QStringLiteral("open 1"))) + 1), QStringLiteral("msg C9"));
  // The 400 pixel width is expected to stand only while it is at least 0.3 of the screen: 1280
  // gives 384 and passes, 1366 gives 409.8 and skips. The device checks come before this line so
  // that they run on any screen.
  if (0.3 * screen().width() > 400) GTEST_SKIP() << "screen too wide for this geometry";
  EXPECT_EQ(f->geometry(), QRect(100, 200, 400, 300));
  EXPECT_TRUE(f->Beatbox->isHidden());
  EXPECT_EQ(Module1::LineHeight, 12);
  EXPECT_EQ(Module1::MelodyInstrument, 24) << "a text that does not convert keeps the value";
  EXPECT_EQ(f->TitleBarHeight, 23);
  EXPECT_EQ(f->Winedge[1]->height(), 26) << "3D edge pictures";
  EXPECT_FALSE(Form3::instance()->isVisible());
}

TEST_F(StartupTest, StoredPlacesAndSizesBeyondTheScreensGiveSaneWindows) {
  const QRect area = screen();
  const char* const keys[] = {"form1 left", "form1 top", "form1 width", "form1 Height", "form3 left",
                              "form3 top",  "form2 left", "form2 top"};
  // The values cover numbers too large for 32 bits, one near the top of the double range, and both
  // ends of the 32-bit range, where adding or scaling would overflow. All eight keys get the same
  // value in a pass, so position and size are extreme together.
  for (const char* value : {"99999999999", "-99999999999", "1e300", "2147483647", "-2147483648"}) {
    for (const char* k : keys) store(k, QString::fromLatin1(value));
    openerF::instance();
    Form1* f = Form1::instance();
    Form2* f2 = Form2::instance();
    for (QWidget* w : std::initializer_list<QWidget*>{f, Form3::instance(), f2}) {
      const QRect g = w->geometry();
      EXPECT_TRUE(g.intersects(area)) << value << " " << w->metaObject()->className();
      EXPECT_LE(g.width(), area.width()) << value << " " << w->metaObject()->className();
      EXPECT_LE(g.height(), area.height()) << value << " " << w->metaObject()->className();
    }
    Form1::unloadForm();  // ends "the program", every window with it
    // Unloading leaves the window objects to be destroyed later, so that is completed here before
    // the next pass builds new ones. The ending flag and the lock must be cleared as well, or the
    // next opener would not start as a first copy. Settings written by the unload do no harm, as
    // each pass stores all eight keys again.
    platform::destroyPendingNow();
    platform::resetProgramEnding();
    platform::releaseProgramLock();
  }
}

TEST_F(StartupTest, UnreadableFrameStyleGivesThe3DFrame) {
  // A text that is neither True nor False differs from a missing key: the missing key gives the XP
  // frame with title height 33, this one the 3D frame with 23.
  store("XPInterface", QStringLiteral("perhaps"));
  openerF::instance();
  Form1* f = Form1::instance();
  EXPECT_EQ(f->TitleBarHeight, 23);
  EXPECT_EQ(f->Winedge[1]->height(), 26);
}

TEST_F(StartupTest, NarrowStoredWindowMovesAndIsStoredAtOnce) {
  // 1500 is only 100 pixels, too narrow to be kept. The window is placed at 500 / 15 = 33 pixels
  // instead, and on a 1920 pixel wide screen gets (28800 - 1001) / 15 = 1853 pixels of width.
  store("form1 width", QStringLiteral("1500"));
  openerF::instance();
  Form1* f = Form1::instance();
  const int W = screen().width() * 15, H = screen().height() * 15;
  EXPECT_EQ(f->geometry(), QRect(500 / 15, 500 / 15, (W - 1001) / 15, (H - 1001) / 15));
  // The window is still open here, so these values come from the start-up itself and not from the
  // store at exit.
  EXPECT_EQ(setting("form1 left"), QString::number(f->Left()));
  EXPECT_EQ(setting("form1 top"), QString::number(f->Top()));
  EXPECT_EQ(setting("form1 Width"), QString::number(f->Width()));
  EXPECT_EQ(setting("form1 Height"), QString::number(f->Height()));
}

TEST_F(StartupTest, SecondCopyIsToldAndEndsItselfOnly) {
  // This lock plays the running copy. It must carry the same name as the program's own lock, and
  // it refuses a second holder even within one process.
  platform::InstanceLock first(QStringLiteral("mellora-j4"));
  ASSERT_TRUE(first.tryLock());
  openerF::instance();
  ASSERT_EQ(prompts->log.size(), 1u);
  EXPECT_EQ(prompts->log[0].text, QStringLiteral("Mellora J4 is already running."));
  EXPECT_EQ(prompts->log[0].title, QStringLiteral("Mellora J4"));
  EXPECT_EQ(prompts->log[0].style, vbInformation);
  EXPECT_TRUE(platform::programEnding());
  EXPECT_FALSE(Form1::isLoaded());
  // The clock has not moved at all, so the check for another copy comes before any waiting.
  EXPECT_EQ(platform::virtualclock::now(), 0.0) << "no splash";
  EXPECT_TRUE(first.isLocked()) << "the running copy keeps its lock";
  EXPECT_TRUE(platform::anotherCopyWasRunning());

  // The keyboard window of a second copy says the same and ends the program.
  prompts->log.clear();
  // The log was cleared so that the count below covers this call alone. The keyboard window makes
  // its own check and does not rely on the opener's.
  ModSynth::OpenSynthesizer();
  ASSERT_EQ(prompts->log.size(), 1u);
  EXPECT_EQ(prompts->log[0].text, QStringLiteral("Mellora J4 is already running."));
  EXPECT_FALSE(frmsynth::isLoaded());
}

TEST_F(StartupTest, LockIsReleasedAtTheEndAndAfterACrash) {
  {
    platform::InstanceLock a(QStringLiteral("t"));
    platform::InstanceLock b(QStringLiteral("t"));
    EXPECT_TRUE(a.tryLock());
    EXPECT_FALSE(b.tryLock());
  }
  {
    platform::InstanceLock c(QStringLiteral("t"));
    EXPECT_TRUE(c.tryLock()) << "released when its owner ended";
  }

  // A copy that dies holding the lock leaves it stale; the next copy takes it over.
  const QString path = QDir(platform::runtimeFolder()).filePath(QStringLiteral("crash.lock"));
  // A real second process is needed, since a stale lock is recognised by its owner's process no
  // longer running.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    QLockFile held(path);
    held.tryLock(0);
    // _exit skips destructors, and with them the unlocking and removal of the file by QLockFile;
    // it also keeps the child from running on into the rest of the tests. Status 3 tells the
    // parent that the lock was never obtained.
    _exit(held.isLocked() ? 0 : 3);  // ends without unlocking, as a crash would
  }
  int status = 0;
  // The child must be reaped before the lock is tried: until then its process id still exists and
  // the lock would seem to have a living owner.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(QFile::exists(path));
  // The name "crash" has to lead to the crash.lock file the child left in the runtime folder;
  // otherwise a fresh lock would be taken and nothing would be shown about stale ones.
  platform::InstanceLock after(QStringLiteral("crash"));
  EXPECT_TRUE(after.tryLock());
}

TEST_F(StartupTest, ExitStoresTheWindowAndRemovesTheSampleFiles) {
  openerF::instance();
  Form1* f = Form1::instance();
  // Pixels, stored at exit times 15: 40 becomes 600, 50 becomes 750, 600 becomes 9000 and 400
  // becomes 6000.
  f->setGeometry(40, 50, 600, 400);
  f->Beatbox->hide();
  const QString media = platform::joinPath(platform::programFolder(), QStringLiteral("\\media"));
  QDir().mkpath(media);
  // The names that begin with a number are expected to go, with a letter after the digits or a
  // .mid ending too; mine.sng stands for a user's own file and must survive.
  for (const char* n : {"101.sng", "205.sng", "104a.sng", "333.mid", "301.sng", "mine.sng"})
    writeFile(platform::joinPath(media, QString::fromLatin1(n)), "x");
  frmsynth::instance()->Show();
  // Read before the exit, because the keyboard window is unloaded by the time its stored place is
  // compared.
  const int frmsynthLeft = frmsynth::instance()->Left();
  dev->clear();

  f->Command3_Click();

  EXPECT_EQ(setting("form1 left"), QStringLiteral("600"));
  EXPECT_EQ(setting("form1 top"), QStringLiteral("750"));
  EXPECT_EQ(setting("form1 Width"), QStringLiteral("9000"));
  EXPECT_EQ(setting("form1 Height"), QStringLiteral("6000"));
  EXPECT_EQ(setting("Percussion"), QStringLiteral("False"));
  EXPECT_EQ(QDir(media).entryList(QDir::Files), QStringList{QStringLiteral("mine.sng")});
  EXPECT_TRUE(platform::programEnding());
  EXPECT_TRUE(platform::loadedForms().empty()) << "every window unloaded";
  // The keyboard window was activated as it showed; its unload stores its place. Its reset
  // meets the output the exit closed first.
  EXPECT_EQ(setting("formS left"), QString::number(frmsynthLeft));
}

TEST_F(StartupTest, ExitInsideAPlayStopsTheLoopAndDestroysTheWindowAfterIt) {
  openerF::instance();
  // The QPointer turns null when the window is destroyed, which lets the test watch the object's
  // lifetime apart from isLoaded().
  QPointer<Form1> f = Form1::instance();
  f->setGeometry(30, 40, 500, 300);
  QTest::qWait(20);  // the activation at showing stops any play; let it pass first
  Module1::Playing = -1;
  Module1::StopRequest = -1;  // paused, too
  const double t0 = platform::virtualclock::now();
  platform::virtualclock::at(t0 + 1.0, [] { Form1::instance()->imgTitleClose->Click(); });
  int turns = 0;
  bool aliveThroughout = true;
  // Stands in for the play loop, which runs until Playing is cleared. At 0.05 seconds a turn the
  // click is due after about 20 turns; the limit of 1000 ends the test with a failure instead of a
  // hang if the exit does not stop the play.
  while (Module1::Playing != 0 && turns < 1000) {
    platform::pumpFor(0.05);
    aliveThroughout = aliveThroughout && !f.isNull();
    ++turns;
  }
  EXPECT_EQ(Module1::Playing, 0);
  EXPECT_EQ(Module1::StopRequest, 0);
  EXPECT_LT(turns, 1000);
  EXPECT_TRUE(aliveThroughout) << "not destroyed under the running loop";
  // The form counts as unloaded as soon as the exit has run, although its object lived on while
  // the loop was turning.
  EXPECT_FALSE(Form1::isLoaded());
  EXPECT_TRUE(platform::programEnding());
  EXPECT_EQ(setting("form1 Width"), QStringLiteral("7500"));
  // Destruction is left to the event loop, so it gets up to 50 waits of 10 ms and the loop ends
  // early once the pointer is null.
  for (int i = 0; i < 50 && f; ++i) QTest::qWait(10);
  EXPECT_TRUE(f.isNull()) << "destroyed once the loop is gone";
}

TEST_F(StartupTest, KeyboardWindowNeedsADeviceAndItsUnloadEndsTheProgram) {
  // With an empty device list the keyboard window is refused with a message, yet the program
  // carries on in spite of the message's last word.
  platform::midi::installScripted({});
  ModSynth::OpenSynthesizer();
  ASSERT_EQ(prompts->log.size(), 1u);
  EXPECT_EQ(prompts->log[0].text, QStringLiteral("Unable to detect any midi output devices.\r\n\r\nTerminating..."));
  EXPECT_EQ(prompts->log[0].title, QStringLiteral("Mellora J4 - Error"));
  EXPECT_EQ(prompts->log[0].style, vbCritical);
  EXPECT_FALSE(frmsynth::isLoaded());
  EXPECT_FALSE(platform::programEnding()) << "the program goes on";

  // Installing a new script replaces the devices, so the pointer is taken again.
  dev = &platform::midi::installScripted({QStringLiteral("Synth A")});
  // The main window is loaded directly, without the opener, so that closing the keyboard window
  // has a main window to take down with it.
  Form1::instance();
  ModSynth::OpenSynthesizer();
  ASSERT_TRUE(frmsynth::isLoaded());
  EXPECT_TRUE(frmsynth::instance()->isVisible());
  EXPECT_EQ(platform::windowRegion(frmsynth::instance()).boundingRect().size(), frmsynth::instance()->size());
  frmsynth::instance()->imgTitleClose->Click();
  EXPECT_FALSE(frmsynth::isLoaded());
  EXPECT_FALSE(Form1::isLoaded());
  EXPECT_TRUE(platform::programEnding());
  EXPECT_NE(setting("form1 left"), QStringLiteral("<none>")) << "the main window's shutdown ran";
}

}  // namespace
