// The recorder under real faults: a full disk, a read-only folder, a file-size limit. A failed
// save keeps the old file and what was to be saved, and says so; nothing is cut silently.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "tests/recorder/disk_faults.h"
#include "tests/recorder/recorder_fixture.h"

using namespace Module1;

namespace {

QString reasonText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Frames of a WAV file, or -1 when it is none.
long wavFrames(const QString& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
  if (!f) return -1;
  sf_close(f);
  return static_cast<long>(info.frames);
}

}  // namespace

using FaultTest = RecorderTest;

// The destination cannot take the recording: the old file stays whole, the take stays with the
// device, the user is told the file and the reason, and "Save File As" saves the same take.
TEST_F(FaultTest, FailedRecordingSaveKeepsTheOldFileAndTheTake) {
  platform::virtualclock::enable(false);  // the score plays in real time, so the take has a length
  enum Fault { Full, ReadOnly };
  const struct Case {
    const char* name;
    Fault fault;
  } cases[] = {{"full disk", Full}, {"read-only folder", ReadOnly}};
  int ran = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = tempPath(QString::fromLatin1(c.name));
    SmallDisk disk(folder, 64 * 1024);
    if (c.fault == Full && !disk.mounted()) continue;  // no tmpfs here
    const QString target = folder + QStringLiteral("/take.wav");
    writeFile(target, "the old take");
    if (c.fault == Full) disk.fill();
    else if (!disk.makeReadOnly()) continue;
    ++ran;
    trace.clear();
    prompts->log.clear();
    const auto logged = logTexts().size();
    note(0, 0, 60, 4);
    r->Optsourcesng->SetValue(true);
    r->Text6->SetText(QString());
    prompts->fileAnswers.push_back({target, 1});
    r->Cmdrecord_Click();

    EXPECT_EQ(readFile(target), QByteArray("the old take"));
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("take.wav")}) << "no temporary file is left";
    const QStringList told = messages();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QLatin1Char('"') + target + QLatin1Char('"'))) << told[0].toStdString();
    const QString why = c.fault == Full ? reasonText(ENOSPC) : disk.mounted() ? reasonText(EROFS) : reasonText(EACCES);
    EXPECT_TRUE(told[0].contains(why)) << told[0].toStdString();
    const QStringList log = logTexts().mid(logged);
    EXPECT_TRUE(log.contains(QStringLiteral("File was NOT saved")));
    EXPECT_TRUE(log.filter(QStringLiteral("File was saved")).isEmpty());
    EXPECT_FALSE(trace.contains(QStringLiteral("delete capture")));
    EXPECT_TRUE(r->Erbox->Caption().startsWith(QStringLiteral("Recording Stopped! It was NOT saved"))) << r->Erbox->Caption().toStdString();
    EXPECT_TRUE(idleLook());
    EXPECT_EQ(platform::mci::openDeviceCount(), 1) << "the capture holds the take";
    QString heldMs;
    ASSERT_EQ(platform::mciSendString(QStringLiteral("status capture length"), &heldMs), 0u);
    EXPECT_GT(heldMs.toInt(), 100);

    // "Save File As" to another place saves that take.
    const QString elsewhere = tempPath(QStringLiteral("elsewhere %1.wav").arg(ran));
    prompts->fileAnswers.push_back({elsewhere, 1});
    r->Cmd2_Click(4);
    EXPECT_EQ(prompts->log.back().dialog.title, QStringLiteral("Save As"));
    EXPECT_EQ(prompts->log.back().dialog.defaultName, QStringLiteral("take.wav"));
    EXPECT_EQ(r->Text6->Text(), elsewhere);
    EXPECT_NEAR(static_cast<double>(wavFrames(elsewhere)), heldMs.toDouble() * 44.1, 45.0);
    EXPECT_TRUE(logTexts().contains(QStringLiteral("File was saved as ") + elsewhere));
    EXPECT_TRUE(trace.contains(QStringLiteral("delete capture")));
    EXPECT_EQ(platform::mci::openDeviceCount(), 0);
    EXPECT_EQ(readFile(target), QByteArray("the old take"));
    EXPECT_TRUE(idleLook());
  }
  if (ran == 0) GTEST_SKIP() << "neither a tmpfs nor a read-only folder can be made here";
}

// A kept take is thrown away neither by the next recording nor by closing the recorder unless the
// user says so.
TEST_F(FaultTest, AKeptTakeIsDiscardedOnlyWhenTheUserSaysSo) {
  const QString folder = tempPath(QStringLiteral("ro"));
  SmallDisk disk(folder, 64 * 1024);
  if (!disk.makeReadOnly()) GTEST_SKIP() << "no read-only folder can be made here";
  const QString target = folder + QStringLiteral("/a.wav");
  note(0, 0, 60, 2);
  prompts->fileAnswers.push_back({target, 1});
  r->Cmdrecord_Click();
  ASSERT_TRUE(r->TakeUnsaved());
  prompts->log.clear();
  trace.clear();
  // "Start Recording", answered No.
  prompts->messageAnswers.push_back(vbNo);
  r->CmdrecordSNG_Click();
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].contains(target));
  EXPECT_TRUE(trace.isEmpty()) << "nothing started";
  EXPECT_TRUE(r->TakeUnsaved());
  // Closing the recorder tries the save once more, then asks; No keeps it open with the take.
  prompts->messageAnswers.push_back(vbNo);
  EXPECT_FALSE(Record::unloadForm());
  ASSERT_TRUE(Record::isLoaded());
  ASSERT_EQ(messages().size(), 2);
  EXPECT_TRUE(messages()[1].contains(target));
  EXPECT_TRUE(trace.contains(QStringLiteral("save capture ") + target));
  EXPECT_TRUE(r->TakeUnsaved());
  EXPECT_EQ(platform::mci::openDeviceCount(), 1);
  // "Start Recording", answered Yes: the take goes and the new recording is saved.
  prompts->messageAnswers.push_back(vbYes);
  r->CmdrecordSNG_Click();
  EXPECT_FALSE(r->TakeUnsaved());
  EXPECT_NE(r->InputPath->Text(), target);
  EXPECT_TRUE(QFileInfo::exists(r->InputPath->Text()));
  EXPECT_EQ(platform::mci::openDeviceCount(), 0);
}

// The spool of the capture cannot grow: the recording stops there, what was recorded is saved,
// and the user is told that the take was cut, never that a whole take was saved.
TEST_F(FaultTest, SpoolThatCannotBeWrittenStopsTheRecordingAndSaysSo) {
  Record::OpenForKeyboard();
  const QStringList before = logTexts();
  {
    // The spool holds float stereo (8 bytes a frame), the WAV 16-bit stereo: the spool reaches
    // the limit first, at about 0.6 s, and what it holds fits in the WAV.
    FileSizeLimit limit(200000);
    r->CmdrecordSNG_Click();
    ASSERT_FALSE(r->CmdStopRecording->isHidden());
    for (int guard = 0; guard < 2000 && !r->CmdStopRecording->isHidden(); ++guard) {
      QThread::msleep(5);
      QCoreApplication::processEvents();
    }
  }
  ASSERT_TRUE(r->CmdStopRecording->isHidden()) << "the recording did not stop by itself";
  const QString wav = r->InputPath->Text();
  const QStringList told = messages();
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].startsWith(QStringLiteral("The recording stopped after "))) << told[0].toStdString();
  EXPECT_TRUE(told[0].contains(reasonText(EFBIG))) << told[0].toStdString();
  EXPECT_TRUE(r->Erbox->Caption().startsWith(QStringLiteral("Recording Stopped! It stopped by itself after ")))
      << r->Erbox->Caption().toStdString();
  EXPECT_TRUE(r->Erbox->Caption().endsWith(wav));
  const QStringList log = logTexts().mid(before.size());
  EXPECT_TRUE(log.filter(QStringLiteral("File was saved")).isEmpty()) << log.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("The recording stopped early: what was recorded was saved as ") + wav));
  // What was spooled is all in the file, as long as the message says.
  const long frames = wavFrames(wav);
  EXPECT_LE(frames, 200000 / 8);
  const QString said = told[0].mid(static_cast<int>(std::strlen("The recording stopped after "))).section(QLatin1Char(' '), 0, 0);
  EXPECT_NEAR(static_cast<double>(frames) / 44100.0, said.toDouble(), 0.051) << said.toStdString();
  EXPECT_TRUE(idleLook());
  EXPECT_EQ(platform::mci::openDeviceCount(), 0);
  EXPECT_TRUE(filesIn(platform::programFolder()).isEmpty()) << "the spool went with the capture";
}

// Replacing an MP3: the encoding goes to a temporary file beside it, which takes its place only
// when whole; a disk that fills keeps the old MP3 byte for byte.
TEST_F(FaultTest, Mp3ReplacementThatFailsKeepsTheOldMp3) {
  const QByteArray oldMp3(5000, 'o');
  enum Fault { Full, SizeLimit };
  const struct Case {
    const char* name;
    Fault fault;
    int err;
  } cases[] = {{"full disk", Full, ENOSPC}, {"file-size limit", SizeLimit, EFBIG}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = tempPath(QString::fromLatin1(c.name));
    std::unique_ptr<SmallDisk> disk;
    if (c.fault == Full) {
      disk = std::make_unique<SmallDisk>(folder, 1024 * 1024);
      if (!disk->mounted()) continue;  // no tmpfs here
    }
    QDir().mkpath(folder);
    const QString wav = folder + QStringLiteral("/song.wav"), mp3 = folder + QStringLiteral("/song.mp3");
    writeTone(wav, 44100, 2, 44100 * 2);
    writeFile(mp3, oldMp3);
    if (disk) disk->fill();
    prompts->log.clear();
    prompts->messageAnswers.push_back(vbYes);  // replace it
    r->Check3->SetValue(1);
    r->Text6->SetText(wav);
    {
      std::unique_ptr<FileSizeLimit> limit;
      if (c.fault == SizeLimit) limit = std::make_unique<FileSizeLimit>(20000);
      r->Command20_Click();
    }
    EXPECT_EQ(readFile(mp3), oldMp3);
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("song.mp3"), QStringLiteral("song.wav")}));
    EXPECT_TRUE(r->Erbox->Caption().startsWith(QStringLiteral("Encoding stopped: cannot write ") + mp3)) << r->Erbox->Caption().toStdString();
    const QStringList told = messages();
    ASSERT_EQ(told.size(), 2);  // the question, then the failure
    EXPECT_TRUE(told[1].contains(mp3) && told[1].contains(reasonText(c.err))) << told[1].toStdString();
    EXPECT_EQ(r->Text6->Text(), wav);
    EXPECT_TRUE(idleLook());
  }
}

// An encoding that does not finish leaves no file under the MP3's name but the old one.
TEST_F(FaultTest, UnfinishedEncodingLeavesOnlyTheOldMp3) {
  const struct Case {
    const char* name;
    bool oldMp3;
    bool unload;  // else "Stop Encoding"
  } cases[] = {
      {"unload, no MP3 before", false, true},
      {"unload while replacing", true, true},
      {"Stop Encoding while replacing", true, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r = Record::instance();
    r->Check2->SetValue(0);
    const QString folder = tempPath(QStringLiteral("case%1").arg(n++));
    QDir().mkpath(folder);
    const QString wav = folder + QStringLiteral("/long.wav"), mp3 = folder + QStringLiteral("/long.mp3");
    writeTone(wav, 44100, 2, 44100 * 10);
    if (c.oldMp3) {
      writeFile(mp3, "the old mp3");
      prompts->messageAnswers.push_back(vbYes);
    }
    if (c.unload) whileEncoding([] { Record::unloadForm(); });
    else whileEncoding([this] { r->Command20_Click(); });
    r->Text6->SetText(wav);
    r->Command20_Click();
    if (c.oldMp3) {
      EXPECT_EQ(readFile(mp3), QByteArray("the old mp3"));
    } else {
      EXPECT_FALSE(QFileInfo::exists(mp3));
    }
    QStringList want{QStringLiteral("long.wav")};
    if (c.oldMp3) want.prepend(QStringLiteral("long.mp3"));
    EXPECT_EQ(filesIn(folder), want);
    if (!c.unload) {
      EXPECT_EQ(r->Erbox->Caption(), QStringLiteral("Encoding Cancelled ") + mp3);
    }
    platform::destroyPendingNow();
  }
}

namespace {
// ThreadSanitizer (clang 14) stops the test when it starts a child process: the kill case runs
// in the other builds.
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

// Runs a keyboard recording over `target` (answered Yes to overwrite) and returns once the
// capture holds a little sound.
void recordOverFromTheKeyboard(Record*& r, const QString& target, platform::ScriptedPrompts& prompts) {
  Record::OpenForKeyboard();
  r = Record::instance();
  r->Text6->SetText(target);
  prompts.messageAnswers.push_back(vbYes);
  r->Cmdrecord_Click();
  ASSERT_FALSE(r->CmdStopRecording->isHidden()) << "the recording did not start";
  QString ms;
  for (int guard = 0; guard < 2000 && ms.toInt() < 100; ++guard) {
    QThread::msleep(5);
    QCoreApplication::processEvents();
    platform::mciSendString(QStringLiteral("status capture length"), &ms);
  }
}
}  // namespace

// Runs only as the child of the kill test: records over a WAV until it is killed.
TEST_F(FaultTest, RecordsOverAWavUntilKilled) {
  const QByteArray target = qgetenv("MELLORA_RECORD_OVER");
  if (target.isEmpty()) GTEST_SKIP() << "the kill test's child";
  platform::virtualclock::enable(false);
  recordOverFromTheKeyboard(r, QFile::decodeName(target), *prompts);
  std::printf("recording\n");
  std::fflush(stdout);
  for (int i = 0; i < 6000; ++i) {  // ends by itself if nobody kills it
    QThread::msleep(10);
    QCoreApplication::processEvents();
  }
}

// Recording over an existing WAV: the old file stays while the take is recorded, and through a
// save that fails, a recorder closed with its take given up, and a kill; only a take saved
// whole replaces it.
TEST_F(FaultTest, RecordingOverAWavKeepsItUntilTheTakeIsSavedWhole) {
  platform::virtualclock::enable(false);  // the capture runs in real time
  enum End { Stop, CloseRecorder, CloseAndGiveUp, Kill };
  const struct Case {
    const char* name;
    End end;
    bool fullDisk;
    bool replaced;
  } cases[] = {
      {"stopped, saved", Stop, false, true},
      {"stopped, disk full", Stop, true, false},
      {"recorder closed, saved", CloseRecorder, false, true},
      {"recorder closed, disk full, take given up", CloseAndGiveUp, true, false},
      {"killed", Kill, false, false},
  };
  const QByteArray old = "the old take";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = tempPath(QString::fromLatin1(c.name));
    SmallDisk disk(folder, 256 * 1024);
    if ((c.fullDisk && !disk.mounted()) || (c.end == Kill && kThreadSanitizer)) continue;  // no tmpfs, or no child
    const QString target = folder + QStringLiteral("/take.wav");
    writeFile(target, old);
    if (c.fullDisk) disk.fill();
    prompts->log.clear();
    if (c.end == Kill) {
      QProcess child;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("MELLORA_RECORD_OVER"), target);
      env.insert(QStringLiteral("TMPDIR"), tempPath(QString()));  // the child's own folders go with this test's
      child.setProcessEnvironment(env);
      const QByteArray out = startChildUntil(child, QStringLiteral("FaultTest.RecordsOverAWavUntilKilled"), "recording");
      ASSERT_TRUE(out.contains("recording")) << out.toStdString() << child.readAllStandardError().toStdString();
      EXPECT_EQ(readFile(target), old) << "kept while recording";
      child.kill();  // SIGKILL
      child.waitForFinished();
    } else {
      recordOverFromTheKeyboard(r, target, *prompts);
      EXPECT_EQ(readFile(target), old) << "kept while recording";
      if (c.end == Stop) {
        r->CmdStopRecording_Click();
      } else {
        if (c.end == CloseAndGiveUp) prompts->messageAnswers.push_back(vbYes);  // lose the take
        EXPECT_TRUE(Record::unloadForm());
      }
    }
    if (c.replaced) {
      EXPECT_GT(wavFrames(target), 0) << "the new take is the file now";
    } else {
      EXPECT_EQ(readFile(target), old);
    }
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("take.wav")});
    // A kept take is given up before the next case.
    if (Record::isLoaded() && Record::instance()->TakeUnsaved()) {
      prompts->messageAnswers.push_back(vbYes);
      Record::unloadForm();
    }
    Record::unloadForm();
    platform::destroyPendingNow();
  }
}
