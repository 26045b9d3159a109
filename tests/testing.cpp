#include "tests/testing.h"

#include "frame/Frmmenu.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Fonts.h"
#include "platform/Form.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/Windowing.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

void StudioTest::SetUp() {
  dir = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(dir->isValid());
  QDir(dir->path()).mkpath(QStringLiteral("settings"));
  QDir(dir->path()).mkpath(QStringLiteral("program"));
  platform::setSettingsFolder(dir->path() + QStringLiteral("/settings"));
  platform::setProgramFolder(dir->path() + QStringLiteral("/program"));
  prompts = &platform::installScriptedPrompts();
  platform::virtualclock::enable(true);
  platform::audio::forceNullSink(true);  // tests never play out loud
  platform::resetProgramEnding();  // an earlier test in this process may have ended "the program"
  // Each test its own lock folder: tests run side by side, and each is "the only copy".
  QDir(dir->path()).mkpath(QStringLiteral("run"));
  platform::setRuntimeFolder(dir->path() + QStringLiteral("/run"));
  platform::releaseProgramLock();
  // A popup menu is dismissed unless a test answers it: no test waits on a real menu.
  Frmmenu::PopupAnswer = [](QMenu&) -> QAction* { return nullptr; };
}

void StudioTest::TearDown() {
  // Unload what the test loaded, newest first, and destroy it before the folder goes.
  for (int guard = 0; guard < 64 && !platform::loadedForms().empty(); ++guard) {
    platform::Form* f = platform::loadedForms().back();
    if (f->unloadThis) f->unloadThis();
    else break;
  }
  platform::destroyPendingNow();
  platform::flushSettings();  // into the test's folder, answered by its prompts
  platform::setPrompts(nullptr);
  prompts = nullptr;
  platform::releaseProgramLock();
  platform::setRuntimeFolder(QString());
  Frmmenu::PopupAnswer = nullptr;
  platform::virtualclock::enable(false);
  dir.reset();
}

QString StudioTest::tempPath(const QString& name) const { return dir->path() + QLatin1Char('/') + name; }

QString StudioTest::dataPath(const QString& name) { return QStringLiteral(MELLORA_TEST_DATA "/") + name; }

QByteArray StudioTest::readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void StudioTest::writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

void StudioTest::writeSparseFile(const QString& path, qint64 size) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_TRUE(f.resize(size));
}

qint64 StudioTest::bytesReadSoFar() {
  QFile f(QStringLiteral("/proc/self/io"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
  return -1;
}

QByteArray StudioTest::startChildUntil(QProcess& child, const QString& filter, const QByteArray& word) {
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
  QByteArray out;
  if (!child.waitForStarted()) return out;
  while (!out.contains(word) && child.state() == QProcess::Running) {
    child.waitForReadyRead(100);
    out += child.readAllStandardOutput();
  }
  return out;
}

QString StudioTest::settingsText() const {
  return QString::fromUtf8(readFile(platform::settingsFilePath(QStringLiteral("Mellora J4 2.2.2"))));
}

namespace {
QtMessageHandler defaultHandler = nullptr;

// Warnings that come from the system the tests run on, not from the program.
bool fromTheSystem(const QString& message) {
  static const char* const known[] = {
      // The offscreen platform says so each time a window is raised or masked; tests read masks
      // and stacking back from our own layer instead.
      "This plugin does not support",
      // A test machine without a session has no runtime folder of its own.
      "QStandardPaths: XDG_RUNTIME_DIR not set",
  };
  for (const char* k : known)
    if (message.startsWith(QLatin1String(k))) return true;
  return false;
}

// Any other warning fails the test that caused it, so it is caught where it starts.
void failingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtDebugMsg && type != QtInfoMsg) {
    if (fromTheSystem(message)) return;
    ADD_FAILURE() << "Qt warning: " << message.toStdString();
  }
  if (defaultHandler) defaultHandler(type, context, message);
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  defaultHandler = qInstallMessageHandler(failingHandler);
  QApplication app(argc, argv);
  platform::useLayoutFonts();  // the program's metrics, so tests see what users see
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
