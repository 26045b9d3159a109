// The recorder's file player and file commands: the commands sent, the status texts and the
// progress of a real play, pause and stop, opening by file type, and renaming.
#include <QCoreApplication>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/Form1.h"
#include "platform/Audio.h"
#include "tests/recorder/recorder_fixture.h"

using namespace Module1;

class PlayerTest : public RecorderTest {
 protected:
  // Runs fn once the player is playing, from inside its loop.
  void whilePlaying(int afterMs, std::function<void()> fn) {
    QTimer::singleShot(afterMs, r, [fn] { fn(); });
  }
  // Plays the file box's file with "Play", the program's sound captured into `heard`; false when
  // it had not ended by itself after `limitMs`, and "Stop" ended it. `bytesRead`: what the
  // process read meanwhile.
  bool playsToItsEnd(std::vector<float>& heard, int limitMs, qint64* bytesRead = nullptr) {
    bool hung = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, r, [&] {
      hung = true;
      r->Cmd2_Click(3);
    });
    guard.start(limitMs);
    platform::audio::startCapture(10.0);
    const qint64 before = bytesReadSoFar();
    r->Cmd2_Click(1);
    if (bytesRead) *bytesRead = bytesReadSoFar() - before;
    platform::audio::stopCapture();
    platform::audio::drainCapture(heard);
    guard.stop();
    return !hung;
  }
};

TEST_F(PlayerTest, PlaysAWavToItsEndWithProgress) {
  const QString wav = tempPath(QStringLiteral("one second.wav"));
  writeTone(wav, 44100, 2, 44100);
  r->Text6->SetText(wav);
  QStringList percents;
  auto* probe = new QTimer(r);
  QObject::connect(probe, &QTimer::timeout, r, [&] { percents << r->Status->Caption(); });
  probe->start(50);
  r->Cmd2_Click(1);
  probe->stop();
  ASSERT_FALSE(trace.isEmpty());
  EXPECT_TRUE(trace[0].startsWith(QStringLiteral("open \"") + wav + QStringLiteral("\" type MPEGVideo Alias audiomp3 parent ")));
  EXPECT_TRUE(trace[0].endsWith(QStringLiteral(" Style 1073741824")));
  EXPECT_TRUE(trace.contains(QStringLiteral("play audiomp3 from 0 to 25"))) << trace.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(trace.mid(trace.size() - 2), (QStringList{QStringLiteral("Stop audiomp3"), QStringLiteral("Close audiomp3")}));
  const QStringList log = logTexts();
  EXPECT_EQ(log.mid(0, 2), (QStringList{QStringLiteral("File Opened"), QStringLiteral("Playing")}));
  EXPECT_EQ(log.mid(log.size() - 2), (QStringList{QStringLiteral("Music Stopped"), QStringLiteral("Music File closed.")}));
  EXPECT_EQ(r->MediaFrames, QStringLiteral("25"));
  EXPECT_EQ(r->MediaFps, QStringLiteral("25"));
  EXPECT_EQ(r->lblTime->Caption(), QStringLiteral(":"));
  EXPECT_EQ(r->PlayerStopped, -1);
  EXPECT_TRUE(percents.filter(QRegularExpression(QStringLiteral("^[1-9][0-9]? %$"))).size() > 0) << percents.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(r->Status->Caption().isEmpty());
}

namespace {

// An MP3 made by the command-line encoder (the same library the recorder encodes with). A plain
// fork and exec rather than QProcess: the thread sanitizer's runtime follows fork() but not the
// clone() that QProcess uses.
bool encodeWithLame(const QString& wav, const QString& mp3, const QStringList& options) {
  std::vector<QByteArray> args{QByteArrayLiteral("lame"), QByteArrayLiteral("--quiet")};
  for (const QString& o : options) args.push_back(o.toLocal8Bit());
  args.push_back(QFile::encodeName(wav));
  args.push_back(QFile::encodeName(mp3));
  std::vector<char*> argv;
  for (QByteArray& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Seconds of the 441 Hz tone in captured stereo frames, counted in 10 ms blocks.
double toneSeconds(const std::vector<float>& stereo) {
  int blocks = 0;
  for (size_t at = 0; at + 441 * 2 <= stereo.size(); at += 441 * 2) {
    float peak = 0;
    for (size_t i = at; i < at + 441 * 2; ++i) peak = std::max(peak, std::abs(stereo[i]));
    if (peak > 0.2f) ++blocks;
  }
  return blocks / 100.0;
}

}  // namespace

// Real MP3s as a user plays them: the name in the file box, then "Play". Each one plays to its end
// (a damaged part is skipped) and the player closes; what it played is heard in the mix.
TEST_F(PlayerTest, RealMp3sPlayToTheirEnd) {
  if (QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty()) GTEST_SKIP() << "no lame encoder";
  const QString monoWav = tempPath(QStringLiteral("mono.wav")), stereoWav = tempPath(QStringLiteral("take.wav"));
  writeTone(monoWav, 44100, 1, 44100 * 2);
  writeTone(stereoWav, 44100, 2, 44100 * 2);
  const QString mono = tempPath(QStringLiteral("mono 128.mp3")), joint = tempPath(QStringLiteral("joint 224.mp3"));
  ASSERT_TRUE(encodeWithLame(monoWav, mono, {QStringLiteral("-m"), QStringLiteral("m"), QStringLiteral("-b"), QStringLiteral("128")}));
  ASSERT_TRUE(encodeWithLame(stereoWav, joint, {QStringLiteral("-m"), QStringLiteral("j"), QStringLiteral("-b"), QStringLiteral("224")}));
  // The recorder's own encoding of the same take.
  r->Check3->SetValue(0);
  r->Text6->SetText(stereoWav);
  r->Command20_Click();
  const QString own = tempPath(QStringLiteral("take.mp3"));
  ASSERT_TRUE(QFileInfo::exists(own));
  // Cut inside a frame (a 224 kbit/s frame is 731 or 732 bytes), and zeroed over its middle third.
  const QByteArray whole = readFile(joint);
  const QString cut = tempPath(QStringLiteral("cut.mp3")), zeroed = tempPath(QStringLiteral("zeroed.mp3"));
  writeFile(cut, whole.left(whole.size() / 2 + 365));
  QByteArray holes = whole;
  for (qsizetype i = whole.size() / 3; i < whole.size() * 2 / 3; ++i) holes[i] = 0;
  writeFile(zeroed, holes);

  struct Case {
    const char* name;
    QString path;
    double heardAtLeast, heardAtMost;  // seconds of the tone
  } cases[] = {
      {"mono 128 kbit/s", mono, 1.9, 2.1},
      {"joint stereo 224 kbit/s", joint, 1.9, 2.1},
      {"the recorder's own", own, 1.9, 2.1},
      {"cut in a frame", cut, 0.9, 1.1},
      {"zeroed middle", zeroed, 1.2, 1.45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto logBefore = logTexts().size();
    r->Text6->SetText(c.path);
    std::vector<float> heard;
    EXPECT_TRUE(playsToItsEnd(heard, 20000)) << "the play never reached its end";
    const QStringList log = logTexts().mid(logBefore);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first(), QStringLiteral("File Opened"));
    EXPECT_TRUE(log.contains(QStringLiteral("Music Stopped"))) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(log.last(), QStringLiteral("Music File closed."));
    EXPECT_EQ(platform::mci::openDeviceCount(), 0);
    const double seconds = toneSeconds(heard);
    EXPECT_GE(seconds, c.heardAtLeast);
    EXPECT_LE(seconds, c.heardAtMost);
  }
}

namespace {

// A file of `head`, then `tail` bytes of zeros or of random bytes.
void writeWithTail(const QString& path, const QByteArray& head, qint64 tail, bool random) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(head), head.size());
  QByteArray piece(1 << 20, '\0');
  uint32_t x = 12345;
  for (qint64 left = tail; left > 0; left -= piece.size()) {
    if (random)
      for (char& c : piece) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
      }
    const QByteArray part = piece.left(static_cast<qsizetype>(std::min<qint64>(left, piece.size())));
    ASSERT_EQ(f.write(part), part.size());
  }
}

}  // namespace

// Whatever a file is named, the player plays it as what it is: the name in the file box, then "Play".
TEST_F(PlayerTest, FilesPlayAsWhatTheyAreWhateverTheirName) {
  const bool haveLame = !QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty();
  const QString wav = tempPath(QStringLiteral("tone.wav")), mp3 = tempPath(QStringLiteral("tone.mp3"));
  writeTone(wav, 44100, 2, 44100);
  if (haveLame) {
    ASSERT_TRUE(encodeWithLame(wav, mp3, {}));
  }
  const QByteArray midi = midiFile(2);  // one second of notes, then a second of ringing
  struct Case {
    const char* name;
    QByteArray bytes;
    QString frames;  // the length the player tells, at 25 frames a second
    bool tone;       // the WAV's tone is heard in the mix
  } cases[] = {
      {"a WAV named .mp3", readFile(wav), QStringLiteral("25"), true},
      {"a WAV named .mid", readFile(wav), QStringLiteral("25"), true},
      {"a WAV named .au", readFile(wav), QStringLiteral("25"), true},
      {"an MP3 named .wav", haveLame ? readFile(mp3) : QByteArray(), QStringLiteral("25"), true},
      {"an MP3 named .mid", haveLame ? readFile(mp3) : QByteArray(), QStringLiteral("25"), true},
      {"a MIDI file named .au", midi, QStringLiteral("50"), false},
      {"a MIDI file named .mp3", midi, QStringLiteral("50"), false},
      {"a MIDI file named .wav", midi, QStringLiteral("50"), false},
  };
  for (const Case& c : cases) {
    if (c.bytes.isEmpty()) continue;  // no encoder for the MP3s
    SCOPED_TRACE(c.name);
    const QString name = QString::fromLatin1(c.name);
    const QString path = tempPath(QStringLiteral("played") + name.mid(name.lastIndexOf(QLatin1Char('.'))));
    writeFile(path, c.bytes);
    const auto logBefore = logTexts().size();
    r->Text6->SetText(path);
    std::vector<float> heard;
    platform::audio::startCapture(5.0);
    r->Cmd2_Click(1);
    platform::audio::stopCapture();
    platform::audio::drainCapture(heard);
    const QStringList log = logTexts().mid(logBefore);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first(), QStringLiteral("File Opened")) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Music Stopped")));
    EXPECT_EQ(r->MediaFrames, c.frames);
    if (c.tone) {
      EXPECT_GE(toneSeconds(heard), 0.9);
    }
    EXPECT_EQ(platform::mci::openDeviceCount(), 0);
  }
}

// Large files that are no sound are refused as any other such file, and from their first bytes:
// the open reads a small part of them, not all of it.
TEST_F(PlayerTest, LargeFilesThatAreNoSoundAreRefusedFromTheirStart) {
  constexpr qint64 kSize = 20 * 1024 * 1024;
  struct Case {
    const char* name;
    QByteArray head;
    bool random;
  } cases[] = {
      {"zeros.mp3", {}, false},
      {"zeros.wav", {}, false},
      {"random.mp3", {}, true},
      {"random.wav", {}, true},
      {"random.au", {}, true},
      {"random after a tag.mp3", QByteArray::fromHex("49443303000000000100"), true},  // ID3, 128 bytes of tag
      {"zeros after a WAV header.wav", QByteArray("RIFF\xff\xff\xff\x7fWAVEfmt ", 16), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = tempPath(QString::fromLatin1(c.name));
    writeWithTail(path, c.head, kSize, c.random);
    const auto logBefore = logTexts().size();
    r->Text6->SetText(path);
    const qint64 before = bytesReadSoFar();
    r->Cmd2_Click(1);
    const qint64 read = bytesReadSoFar() - before;
    EXPECT_LT(read, 3 * 1024 * 1024) << "the whole file was searched for sound";
    const QStringList log = logTexts().mid(logBefore);
    EXPECT_TRUE(log.contains(QStringLiteral("Error: Can't open this file. Try another file."))) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(r->PlayerStopped, -1);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(platform::mci::openDeviceCount(), 0);
    QFile::remove(path);
  }
}

// An MP3 followed by a long junk tail plays its sound and ends there, and "Stop" during it ends
// the play. Made without the encoder's info frame, so nothing tells the decoder where the sound ends.
TEST_F(PlayerTest, AnMp3WithAJunkTailPlaysItsSoundAndStops) {
  if (QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty()) GTEST_SKIP() << "no lame encoder";
  const QString wav = tempPath(QStringLiteral("three seconds.wav")), mp3 = tempPath(QStringLiteral("three seconds.mp3"));
  writeTone(wav, 44100, 2, 44100 * 3);
  ASSERT_TRUE(encodeWithLame(wav, mp3, {QStringLiteral("-t")}));
  const QByteArray sound = readFile(mp3);
  constexpr qint64 kTail = 20 * 1024 * 1024;
  for (const bool random : {false, true}) {
    SCOPED_TRACE(random ? "random tail" : "tail of zeros");
    const QString path = tempPath(QStringLiteral("with tail.mp3"));
    writeWithTail(path, sound, kTail, random);
    r->Text6->SetText(path);
    // To its end: the tone, and the play is over once the sound is.
    std::vector<float> heard;
    qint64 read = 0;
    EXPECT_TRUE(playsToItsEnd(heard, 30000, &read)) << "the play never reached its end";
    EXPECT_LT(read, sound.size() + 4 * 1024 * 1024) << "the tail was read through";
    EXPECT_GE(toneSeconds(heard), 2.9);
    EXPECT_LE(toneSeconds(heard), 3.1);
    EXPECT_TRUE(logTexts().contains(QStringLiteral("Music Stopped")));
    EXPECT_EQ(platform::mci::openDeviceCount(), 0);
    // "Stop" a second into a play ends it there.
    trace.clear();
    whilePlaying(1000, [this] { r->Cmd2_Click(3); });
    r->Cmd2_Click(1);
    EXPECT_EQ(trace.filter(QStringLiteral("Stop audiomp3")).size(), 1);
    EXPECT_EQ(trace.filter(QStringLiteral("Close audiomp3")).size(), 1);
    EXPECT_LT(r->PlayPosition.toInt(), 75);
    EXPECT_EQ(platform::mci::openDeviceCount(), 0);
  }
}

// Whole paths of any length: a WAV at a path of a thousand characters plays, encodes to an MP3
// beside it, and a recording is saved there.
TEST_F(PlayerTest, AThousandCharacterPathPlaysEncodesAndRecords) {
  QString folder = tempPath(QString());
  while (folder.size() < 1000 - 110) folder += QLatin1Char('/') + QString(100, QLatin1Char('d'));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString wav = folder + QLatin1Char('/') + QString(1000 - folder.size() - 5, QLatin1Char('w')) + QStringLiteral(".wav");
  ASSERT_EQ(wav.size(), 1000);
  writeTone(wav, 44100, 2, 44100);

  r->Text6->SetText(wav);
  r->Cmd2_Click(1);
  ASSERT_FALSE(trace.isEmpty());
  EXPECT_TRUE(trace[0].startsWith(QStringLiteral("open ") + wav + QStringLiteral(" type MPEGVideo Alias audiomp3 ")));
  EXPECT_EQ(logTexts().value(0), QStringLiteral("File Opened"));
  EXPECT_TRUE(logTexts().contains(QStringLiteral("Music Stopped")));
  EXPECT_EQ(r->MediaFrames, QStringLiteral("25"));

  // "Encode File": the MP3 beside the WAV, which plays too.
  r->Check3->SetValue(0);
  r->Text6->SetText(wav);
  r->Command20_Click();
  const QString mp3 = wav.left(wav.size() - 4) + QStringLiteral(".mp3");
  ASSERT_TRUE(QFileInfo::exists(mp3));
  r->Text6->SetText(mp3);
  r->Cmd2_Click(1);
  EXPECT_GE(r->MediaFrames.toInt(), 25);  // and the encoder's padding
  EXPECT_LE(r->MediaFrames.toInt(), 26);

  // A recording of a MIDI file saved at a long path.
  const QString mid = folder + QStringLiteral("/tune.mid");
  writeFile(mid, midiFile(2));
  const QString take = folder + QLatin1Char('/') + QString(1000 - folder.size() - 5, QLatin1Char('t')) + QStringLiteral(".wav");
  r->Optsourcemid->SetValue(true);
  r->Text6->SetText(mid);
  prompts->fileAnswers.push_back({take, 1});
  r->Cmdrecord_Click();
  EXPECT_EQ(r->Text6->Text(), take);
  EXPECT_GT(QFileInfo(take).size(), 44100 * 4);
  r->Text6->SetText(take);
  r->Cmd2_Click(1);
  EXPECT_GE(r->MediaFrames.toInt(), 50);
  EXPECT_TRUE(logTexts().filter(QStringLiteral("Error")).isEmpty()) << logTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(PlayerTest, PauseResumeAndStopDuringAPlay) {
  const QString wav = tempPath(QStringLiteral("long.wav"));
  writeTone(wav, 44100, 2, 44100 * 20);
  r->Text6->SetText(wav);
  QStringList seen;
  QString pausedAt, laterAt;
  // Each step is timed from the one before, so a late timer on a busy machine keeps the order,
  // and the positions are read once the loop has gone round since the pause.
  whilePlaying(150, [&] {
    r->Cmd2_Click(2);
    seen << r->Erbox->Caption();
    whilePlaying(250, [&] {
      pausedAt = r->PlayPosition;
      whilePlaying(300, [&] {
        laterAt = r->PlayPosition;
        r->Cmd2_Click(2);
        seen << r->Erbox->Caption();
        whilePlaying(500, [&] { r->Cmd2_Click(3); });
      });
    });
  });
  r->Cmd2_Click(1);
  EXPECT_EQ(seen, (QStringList{QStringLiteral("Paused"), QStringLiteral("Playing")}));
  ASSERT_FALSE(pausedAt.isEmpty());
  EXPECT_EQ(pausedAt.toInt(), laterAt.toInt()) << "a paused play does not move";
  EXPECT_EQ(StopRequest, 0);
  const QStringList log = logTexts();
  EXPECT_TRUE(log.contains(QStringLiteral("Music Stopped")));
  EXPECT_TRUE(log.contains(QStringLiteral("Music File closed.")));
  // The loop found the device gone and ended with a timed entry.
  EXPECT_EQ(log.last(), QStringLiteral("Music File closed."));
  EXPECT_EQ(trace.filter(QStringLiteral("Close audiomp3")).size(), 1);
  EXPECT_EQ(platform::mci::openDeviceCount(), 0);
}

TEST_F(PlayerTest, UnloadDuringAPlayEndsItsLoop) {
  const QString wav = tempPath(QStringLiteral("long.wav"));
  writeTone(wav, 44100, 2, 44100 * 20);
  r->Text6->SetText(wav);
  whilePlaying(200, [] { Record::unloadForm(); });
  r->Cmd2_Click(1);
  EXPECT_FALSE(Record::isLoaded());
  EXPECT_EQ(platform::mci::openDeviceCount(), 0);
}

TEST_F(PlayerTest, EmptyAndMissingMediaShowNoProgress) {
  const QString empty = tempPath(QStringLiteral("empty.wav"));
  writeTone(empty, 44100, 2, 0);
  r->Text6->SetText(empty);
  r->Cmd2_Click(1);
  EXPECT_TRUE(r->Status->Caption().isEmpty());
  EXPECT_EQ(r->lblTime->Caption(), QStringLiteral(":"));
  EXPECT_EQ(platform::mci::openDeviceCount(), 0);
  // A file that does not exist: nothing is sent.
  trace.clear();
  r->Text6->SetText(tempPath(QStringLiteral("nothing.mp3")));
  r->Cmd2_Click(1);
  EXPECT_TRUE(trace.isEmpty());
  // A file the device cannot open: both messages, and the player counts as stopped.
  const QString junk = tempPath(QStringLiteral("junk.mp3"));
  writeFile(junk, QByteArray(100, 'j'));
  r->Text6->SetText(junk);
  r->Cmd2_Click(1);
  const QStringList log = logTexts();
  EXPECT_TRUE(log.contains(QStringLiteral("Error: Can't open this file. Try another file.")));
  EXPECT_EQ(log.last(), QStringLiteral("Error: Can't play this file. Try another file."));
  EXPECT_EQ(r->PlayerStopped, -1);
  // Only a file refused for its size gets a message box, which names it and says why.
  EXPECT_TRUE(messages().isEmpty());
  const QString big = tempPath(QStringLiteral("big.mid"));
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromHex("4d546864000000060000000101e04d54726b") + QByteArray::fromHex("01000000") +
            QByteArray(16 * 1024 * 1024, '\0'));
  }
  r->Text6->SetText(big);
  r->Cmd2_Click(1);
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].contains(big));
  EXPECT_TRUE(messages()[0].contains(QStringLiteral("larger than 16 MB")));
  EXPECT_EQ(r->PlayerStopped, -1);
}

TEST_F(PlayerTest, OpenFileChoosesTheSourceByType) {
  const QString sng = tempPath(QStringLiteral("song.sng"));
  QFile::copy(dataPath(QStringLiteral("small_full.sng")), sng);
  const QString mp3 = tempPath(QStringLiteral("x.mp3"));
  writeFile(mp3, "x");
  f1->ClearNoteArrays();
  prompts->fileAnswers.push_back({sng, 1});
  r->Cmd2_Click(0);
  EXPECT_EQ(prompts->log.back().dialog.title, QStringLiteral("Open File"));
  EXPECT_EQ(r->Text6->Text(), sng);
  EXPECT_TRUE(r->Optsourcesng->Value());
  bool notes = false;
  for (int c = 0; c <= 1000 && !notes; ++c)
    for (int t = 0; t < TrackCount && !notes; ++t) notes = IsNoteStart(NoteArray.get(t, c));
  EXPECT_TRUE(notes) << "the score is in the composer";
  EXPECT_EQ(dev->log.back().kind, QStringLiteral("close"));
  prompts->fileAnswers.push_back({mp3, 1});
  r->Cmd2_Click(0);
  EXPECT_TRUE(r->Optsourcemid->Value());
  EXPECT_EQ(r->Text6->Text(), mp3);
  // Cancelled: nothing changes.
  r->Cmd2_Click(0);
  EXPECT_EQ(r->Text6->Text(), mp3);
}

// A score source far larger than any score is refused unread; the composer keeps its score.
TEST_F(PlayerTest, AScoreSourceTooLargeForAScoreIsRefused) {
  const QString sng = tempPath(QStringLiteral("huge.sng"));
  writeSparseFile(sng, 2LL << 30);
  f1->ClearNoteArrays();
  NoteArray.set(3, 7, 64);
  prompts->fileAnswers.push_back({sng, 1});
  r->Cmd2_Click(0);
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].contains(QLatin1Char('"') + sng + QLatin1Char('"')));
  EXPECT_EQ(NoteArray.get(3, 7), 64);
  // The lessons' open, which reads a score twice, says it once.
  prompts->fileAnswers.push_back({sng, 1});
  r->C4_Click();
  EXPECT_EQ(messages().size(), 2);
  EXPECT_EQ(NoteArray.get(3, 7), 64);
}

TEST_F(PlayerTest, RenameFile) {
  const QDir other(tempPath(QStringLiteral("other")));
  QDir().mkpath(other.path());
  struct Case {
    const char* name;
    const char* source;  // in the test folder
    const char* typed;   // the Save As answer in "other"; nullptr: cancelled; "=": the source itself
    const char* status;  // %1 the source path, %2 the target
    const char* target;  // where the file ends, in "other"; nullptr: it stays
  } cases[] = {
      {"typed name gets the extension", "x.wav", "y", "%1 has been Renamed", "y.wav"},
      {"other extension is replaced", "a.mp3", "name.txt", "%1 has been Renamed", "name.mp3"},
      {"onto an existing file", "b.mid", "taken.mid", "%1 has been Renamed", "taken.mid"},
      {"cancelled", "c.wav", nullptr, "Can't use the name .wav", nullptr},
      {"the file itself", "d.wav", "=", "Cancelled", nullptr},
      {"a folder that does not exist", "e.wav", "missing/e.wav", "Can't rename %1 to %2", nullptr},
      {"unknown type", "f.txt", "g", "Cancelled", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString source = tempPath(QString::fromLatin1(c.source));
    writeFile(source, c.source);
    writeFile(other.filePath(QStringLiteral("taken.mid")), "old");
    QString typed;
    if (c.typed) typed = QLatin1String(c.typed) == QLatin1String("=") ? source : other.filePath(QString::fromLatin1(c.typed));
    prompts->fileAnswers.push_back({typed, 1});
    r->Text6->SetText(source);
    r->Cmd2_Click(4);
    const QString target = c.target ? other.filePath(QString::fromLatin1(c.target)) : QString();
    const QString status = QString::fromLatin1(c.status).replace(QStringLiteral("%1"), source).replace(QStringLiteral("%2"), typed);
    EXPECT_TRUE(r->Erbox->Caption().startsWith(status))
        << r->Erbox->Caption().toStdString();
    if (c.target) {
      EXPECT_FALSE(QFileInfo::exists(source));
      EXPECT_EQ(readFile(target), QByteArray(c.source));
      EXPECT_EQ(r->Text6->Text(), target);
    } else {
      EXPECT_EQ(readFile(source), QByteArray(c.source));
    }
  }
  r->Text6->SetText(tempPath(QStringLiteral("none.wav")));
  r->Cmd2_Click(4);
  EXPECT_EQ(r->Erbox->Caption(), QStringLiteral("Invalid source file"));
}

// Pictures of the recorder's two tabs, idle and while a recording runs (the longest status line).
TEST_F(PlayerTest, DISABLED_RecorderScreens) {
  const QString dirName = qEnvironmentVariable("MELLORA_SCREENSHOT_DIR");
  if (dirName.isEmpty()) GTEST_SKIP() << "MELLORA_SCREENSHOT_DIR not set";
  r->Show();
  auto shot = [&](const QString& name) {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(r->grab().save(dirName + QLatin1Char('/') + name + QStringLiteral(".png")));
  };
  r->Text6->SetText(QStringLiteral("/home/someone/.local/share/Mellora J4/Songs/12345.wav"));
  r->SetStatus(QStringLiteral("Recording to a Temp file: \n/home/someone/.local/share/Mellora J4/Songs/12345.wav"));
  r->lblTime->SetCaption(QStringLiteral("01:23"));
  r->lblKhz->SetCaption(QStringLiteral("44"));
  r->lblmode->SetCaption(QStringLiteral("stereo"));
  r->lblbitrate->SetCaption(QStringLiteral("224"));
  shot(QStringLiteral("recorder_idle"));
  r->DisableRecording();
  r->Label8->SetCaption(QStringLiteral("Recording"));
  r->Status->SetCaption(QStringLiteral("45 %"));
  r->L2->resize(r->P2->width() * 45 / 100, r->L2->height());
  r->SetStatus(QStringLiteral("The MIDI output \"Port 2\" is an external device: the recorder cannot hear it, so this "
                              "recording will be silent. Choose the built-in synthesizer to record it."));
  shot(QStringLiteral("recorder_recording"));
  r->EnableRecording();
  r->SSTab1->setCurrentIndex(1);
  shot(QStringLiteral("recorder_preferences"));
}
