// The settings store under faults: a kill during a save, a file that cannot be written.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <cstdio>
#include <sys/mount.h>
#include <unistd.h>

#include "platform/FileBeside.h"
#include "platform/Settings.h"
#include "tests/recorder/disk_faults.h"
#include "tests/testing.h"

namespace {
const QString App = QStringLiteral("Mellora J4 2.2.2"), Section = QStringLiteral("Settings");
constexpr int kFillerKeys = 500;  // half a megabyte: a save takes long enough to be killed in
QString filler(int i) { return QStringLiteral("%1").arg(i, 1000, 10, QLatin1Char('7')); }
}  // namespace

// Runs only as the child of the kill test: saves numbered rounds as fast as it can.
TEST(SettingsWriterChild, SavesRoundsUntilKilled) {
  const QByteArray folder = qgetenv("MELLORA_SETTINGS_WRITER");
  if (folder.isEmpty()) GTEST_SKIP() << "the kill test's child";
  platform::setSettingsFolder(QString::fromLocal8Bit(folder));
  for (int round = 1;; ++round) {
    SaveSetting(App, Section, QStringLiteral("Round"), QString::number(round));
    SaveSetting(App, Section, QStringLiteral("Round again"), QString::number(round));
    ASSERT_TRUE(platform::flushSettings());
    std::printf("saved %d\n", round);
    std::fflush(stdout);
  }
}

class SettingsStoreTest : public StudioTest {};

namespace {
// Every name in the folder of `path`, hidden ones included.
QStringList namesBeside(const QString& path) {
  return QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
}  // namespace

TEST_F(SettingsStoreTest, AKillDuringASaveLeavesTheOldFileOrTheNewOneWhole) {
  for (int i = 0; i < kFillerKeys; ++i) SaveSetting(App, Section, QStringLiteral("Filler %1").arg(i), filler(i));
  ASSERT_TRUE(platform::flushSettings());
  const QString path = platform::settingsFilePath(App);
  int lastRound = 0;
  for (int kill = 0; kill < 4; ++kill) {
    SCOPED_TRACE(kill);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MELLORA_SETTINGS_WRITER"), platform::settingsFolder());
    // The writer's private copy goes with this test's folder, not into the shared one.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("TMPDIR"), dir->path());
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(dir->path());  // a test before may have left a folder since removed
    // Killed after a few whole saves, at a moment in the next save that moves from one run to the
    // next.
    const QByteArray enough = QByteArray("saved ") + QByteArray::number(2 + kill);
    const QByteArray out = startChildUntil(child, QStringLiteral("SettingsWriterChild.*"), enough);
    ASSERT_TRUE(out.contains(enough)) << out.toStdString() << child.readAllStandardError().toStdString();
    usleep(static_cast<useconds_t>(10000 + 25000 * kill));
    child.kill();  // SIGKILL
    child.waitForFinished();

    QSettings s(path, QSettings::IniFormat);
    ASSERT_EQ(s.status(), QSettings::NoError);
    s.beginGroup(Section);
    const int round = s.value(QStringLiteral("Round")).toInt();
    EXPECT_GE(round, lastRound + 1);
    EXPECT_EQ(s.value(QStringLiteral("Round again")).toInt(), round);  // both from one save
    int whole = 0;
    for (int i = 0; i < kFillerKeys; ++i) whole += s.value(QStringLiteral("Filler %1").arg(i)).toString() == filler(i);
    EXPECT_EQ(whole, kFillerKeys);
    lastRound = round;
    // No lock file, and no temporary file but one of the writer's own that the next save removes.
    for (const QString& name : namesBeside(path))
      EXPECT_TRUE(name == QFileInfo(path).fileName() || platform::FileBeside::isLeftoverName(name)) << name.toStdString();
  }
  SaveSetting(App, Section, QStringLiteral("Round"), QStringLiteral("0"));
  ASSERT_TRUE(platform::flushSettings());
  EXPECT_EQ(namesBeside(path), QStringList{QFileInfo(path).fileName()});
}

// A file whose old content does not read whole is saved all the same, and said once to be
// damaged; only a write that failed is told as one.
TEST_F(SettingsStoreTest, ADamagedFileIsSavedAndToldOnceAsDamaged) {
  const struct Case {
    const char* name;
    QByteArray content;
    bool fullDisk;
  } cases[] = {
      {"a line without a value", "[Settings]\nLine_Height=7\nthis line has no value\n", false},
      {"a section without its end", "[Settings]\nLine_Height=7\n[Other\nx=1\n", false},
      {"bytes of no text", QByteArray("\x01\x02\xff\xfe\n[Settings]\nLine_Height=7\n"), false},
      {"damaged, on a full disk", "[Settings]\nLine_Height=7\nno value\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = tempPath(QString::fromLatin1(c.name));
    SmallDisk disk(folder, 64 * 1024);
    if (c.fullDisk && !disk.mounted()) continue;  // no tmpfs here
    platform::setSettingsFolder(folder);
    const QString path = platform::settingsFilePath(App);
    writeFile(path, c.content);
    if (c.fullDisk) disk.fill();
    prompts->log.clear();
    EXPECT_EQ(GetSetting(App, Section, QStringLiteral("Line_Height")), QStringLiteral("7"));
    SaveSetting(App, Section, QStringLiteral("Pen"), QStringLiteral("3"));
    QCoreApplication::processEvents();  // the save at the next idle turn
    ASSERT_EQ(prompts->count(platform::PromptRecord::Message), 1);
    const QString told = prompts->log[0].text;
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(path))) << told.toStdString();
    if (c.fullDisk) {
      EXPECT_TRUE(told.contains(QStringLiteral("cannot be saved")) && told.contains(QStringLiteral("disk is full"))) << told.toStdString();
      EXPECT_EQ(readFile(path), c.content);
      EXPECT_FALSE(platform::flushSettings());
      EXPECT_EQ(GetSetting(App, Section, QStringLiteral("Pen")), QStringLiteral("3"));  // kept for the run
      continue;
    }
    EXPECT_TRUE(told.contains(QStringLiteral("damaged")) && !told.contains(QStringLiteral("cannot be saved"))) << told.toStdString();
    // Read through a copy of a new name each time: Qt's settings reader keeps a file by its path,
    // size and time, so a rewrite of the same size within one clock tick would read as the old one.
    int reads = 0;
    const auto stored = [&](const char* key) {
      const QString copy = tempPath(QStringLiteral("read %1.ini").arg(++reads));
      writeFile(copy, readFile(path));
      return QSettings(copy, QSettings::IniFormat).value(Section + QLatin1Char('/') + QLatin1String(key)).toString();
    };
    EXPECT_EQ(stored("Line_Height"), QStringLiteral("7"));
    EXPECT_EQ(stored("Pen"), QStringLiteral("3"));
    // Later saves go to disk as usual, and nothing more is said.
    SaveSetting(App, Section, QStringLiteral("Pen"), QStringLiteral("4"));
    QCoreApplication::processEvents();
    EXPECT_EQ(stored("Pen"), QStringLiteral("4"));
    EXPECT_TRUE(platform::flushSettings());
    EXPECT_EQ(prompts->count(platform::PromptRecord::Message), 1);
    EXPECT_EQ(namesBeside(path), QStringList{QFileInfo(path).fileName()});
  }
  platform::setSettingsFolder(tempPath(QString()));
}

TEST_F(SettingsStoreTest, AFileThatCannotBeWrittenIsToldOncePerRun) {
  struct Case {
    const char* name;
    bool readOnlyFolder;  // else a file stands where the folder should be
  } cases[] = {{"read-only folder", true}, {"no folder can be made", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = tempPath(QString::fromLatin1(c.name));
    const QByteArray mountPoint = QFile::encodeName(folder);
    QString settings = folder;
    bool mounted = false;
    if (c.readOnlyFolder) {
      ASSERT_TRUE(QDir().mkpath(folder));
      // Root writes into a read-only folder all the same: it gets a file system mounted read-only.
      if (geteuid() == 0) {
        mounted = ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=1m") == 0;
        if (!mounted) continue;  // no mounting here
      }
      platform::setSettingsFolder(folder);
      SaveSetting(App, Section, QStringLiteral("Line_Height"), QStringLiteral("10"));
      ASSERT_TRUE(platform::flushSettings());
      QFile::setPermissions(platform::settingsFilePath(App), QFileDevice::ReadOwner);
      QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
      if (mounted) {
        ASSERT_EQ(::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
      }
    } else {
      writeFile(folder, "a file");
      settings = folder + QStringLiteral("/settings");
    }
    platform::setSettingsFolder(settings);
    prompts->log.clear();
    for (int i = 0; i < 3; ++i) {
      SaveSetting(App, Section, QStringLiteral("Line_Height"), QString::number(11 + i));
      QCoreApplication::processEvents();
      EXPECT_EQ(GetSetting(App, Section, QStringLiteral("line_height")), QString::number(11 + i));  // kept for the run
    }
    EXPECT_FALSE(platform::flushSettings());
    ASSERT_EQ(prompts->count(platform::PromptRecord::Message), 1);
    const QString text = prompts->log[0].text;
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(platform::settingsFilePath(App)))) << text.toStdString();
    EXPECT_TRUE(text.contains(c.readOnlyFolder ? QStringLiteral("read-only") : QStringLiteral("cannot be made")))
        << text.toStdString();
    if (c.readOnlyFolder) {
      if (mounted) {
        ASSERT_EQ(::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT, nullptr), 0);
      }
      QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
      QFile::setPermissions(platform::settingsFilePath(App), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
      EXPECT_TRUE(platform::flushSettings());  // writable again: what was kept is saved
      EXPECT_EQ(QSettings(platform::settingsFilePath(App), QSettings::IniFormat).value(QStringLiteral("Settings/Line_Height")),
                QStringLiteral("13"));
      platform::setSettingsFolder(tempPath(QString()));
      if (mounted) umount2(mountPoint.constData(), MNT_DETACH);
    }
  }
}
