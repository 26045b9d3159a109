// The multimedia command strings and the recorder's layer over them, on the null sink.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <sndfile.h>
#include <string>
#include <utility>
#include <vector>

#include "platform/Audio.h"
#include "platform/Mci.h"
#include "platform/MciResampler.h"
#include "platform/Settings.h"
#include "recorder/Record.h"
#include "recorder/modMultimedia.h"
#include "tests/testing.h"

using namespace modMultimedia;
using platform::mciSendString;

namespace {

// A steady tone in the mix.
class Tone : public platform::audio::Source {
 public:
  void render(float* out, int frames) override {
    for (int i = 0; i < frames; ++i, ++n) {
      const float v = 0.5f * static_cast<float>(std::sin(2 * M_PI * 441.0 * n / 44100.0));
      out[2 * i] += v;
      out[2 * i + 1] += v;
    }
  }
  long n = 0;
};

// Lets the audio stream render at least `frames` more frames.
void renderFor(uint64_t frames) {
  const uint64_t start = platform::audio::framesRendered();
  for (int guard = 0; guard < 2000 && platform::audio::framesRendered() < start + frames; ++guard) {
    QThread::msleep(5);
    QCoreApplication::processEvents();
  }
}

void writeWav(const QString& path, int rate, int channels, int frames) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  std::vector<float> buf(static_cast<size_t>(frames * channels), 0.25f);
  sf_writef_float(f, buf.data(), frames);
  sf_close(f);
}

class MciTest : public StudioTest {
 protected:
  void TearDown() override {
    mciSendString(QStringLiteral("close all"));
    StudioTest::TearDown();
  }
};

}  // namespace

TEST_F(MciTest, CaptureWritesTheMixInTheChosenFormat) {
  Tone tone;
  platform::audio::addSource(&tone);
  struct Case {
    int rate, channels, bits;
  } cases[] = {{44100, 2, 16}, {44100, 1, 8}, {48000, 2, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate * 100 + c.channels * 10 + c.bits);
    ASSERT_EQ(mciSendString(QStringLiteral("open new type waveaudio alias capture")), 0u);
    const int align = c.bits * c.channels / 8;
    const QString set = QStringLiteral("set capture samplespersec %1 channels %2 bitspersample %3 alignment %4 bytespersec %5")
                            .arg(c.rate).arg(c.channels).arg(c.bits).arg(align).arg(c.rate * align);
    ASSERT_EQ(mciSendString(set), 0u);
    ASSERT_EQ(mciSendString(QStringLiteral("record capture")), 0u);
    QString mode;
    mciSendString(QStringLiteral("status capture mode"), &mode);
    EXPECT_EQ(mode, QStringLiteral("recording"));
    renderFor(44100 / 4);
    ASSERT_EQ(mciSendString(QStringLiteral("stop capture")), 0u);
    QString can;
    ASSERT_EQ(mciSendString(QStringLiteral("capability capture can save"), &can), 0u);
    EXPECT_EQ(can.left(4), QStringLiteral("true"));
    const QString path = tempPath(QStringLiteral("my take.wav"));  // blanks in the name
    ASSERT_EQ(mciSendString(QStringLiteral("save capture ") + path), 0u);
    EXPECT_EQ(mciSendString(QStringLiteral("delete capture")), 0u);
    EXPECT_EQ(CloseCapture(path), Success);

    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.samplerate, c.rate);
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, c.bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    EXPECT_GE(info.frames, c.rate / 5);
    std::vector<float> data(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(f, data.data(), info.frames);
    sf_close(f);
    // The tone's level, neither lost nor clipped. Read as the 99th percentile of the samples'
    // size, not their largest: the take starts and ends in the middle of a wave, and a rate
    // converter rings by up to a tenth of that step for a few samples at such an edge.
    for (float& v : data) v = std::abs(v);
    std::sort(data.begin(), data.end());
    ASSERT_FALSE(data.empty());
    EXPECT_NEAR(data[data.size() * 99 / 100], 0.5f, 0.05f);
  }
  platform::audio::removeSource(&tone);
}

TEST_F(MciTest, CaptureRefusesBadFormatsAndReportsErrors) {
  ASSERT_EQ(mciSendString(QStringLiteral("open new type waveaudio alias capture")), 0u);
  // A format that matches no row sends zeros.
  EXPECT_NE(mciSendString(QStringLiteral("set capture samplespersec 0 channels 0 bitspersample 0 alignment 0 bytespersec 0")), 0u);
  EXPECT_NE(mciSendString(QStringLiteral("set capture samplespersec 44100 channels 2 bitspersample 16 alignment 2 bytespersec 88200")), 0u);
  // A second open under the same alias fails and leaves the first device open.
  EXPECT_NE(mciSendString(QStringLiteral("open new type waveaudio alias capture")), 0u);
  EXPECT_EQ(platform::mci::openDeviceCount(), 1);
  // Saving where no file can be written fails and leaves nothing.
  EXPECT_NE(mciSendString(QStringLiteral("save capture ") + tempPath(QStringLiteral("no/such/folder/x.wav"))), 0u);
  EXPECT_EQ(CloseCapture(QString()), Success);
  EXPECT_NE(CloseCapture(QString()), Success);
  EXPECT_EQ(platform::mci::openDeviceCount(), 0);
}

TEST_F(MciTest, PlayerLengthsPositionsAndPlayToTheEnd) {
  const QString path = tempPath(QStringLiteral("two seconds.wav"));
  writeWav(path, 22050, 1, 44100);  // 2 s, resampled to the stream
  ASSERT_EQ(OpenMedia(0, QStringLiteral("audiomp3"), path, QStringLiteral("MPEGVideo")), Success);
  EXPECT_EQ(GetLengthMs(QStringLiteral("audiomp3")), 2000);
  EXPECT_EQ(GetLengthFrames(QStringLiteral("audiomp3")), 50);
  int32_t fps = 0;
  ASSERT_TRUE(GetFramesPerSecond(QStringLiteral("audiomp3"), fps));
  EXPECT_EQ(fps, 25);

  QString from = QStringLiteral("0"), to = QStringLiteral("0");
  EXPECT_EQ(PlayMedia(QStringLiteral("audiomp3"), from, to), Success);
  EXPECT_EQ(to, QStringLiteral("50"));
  QString mode;
  mciSendString(QStringLiteral("status audiomp3 mode"), &mode);
  EXPECT_EQ(mode, QStringLiteral("playing"));
  EXPECT_EQ(PauseMedia(QStringLiteral("audiomp3")), Success);
  mciSendString(QStringLiteral("status audiomp3 mode"), &mode);
  EXPECT_EQ(mode, QStringLiteral("paused"));
  EXPECT_EQ(ResumeMedia(QStringLiteral("audiomp3")), Success);

  // Play the last 0.2 s and wait for the end.
  from = QStringLiteral("45");
  to = QStringLiteral("0");
  ASSERT_EQ(PlayMedia(QStringLiteral("audiomp3"), from, to), Success);
  int32_t length = 0;
  for (int guard = 0; guard < 400 && !IsMediaAtEnd(QStringLiteral("audiomp3"), length); ++guard) renderFor(2205);
  EXPECT_EQ(length, 50);
  EXPECT_TRUE(IsMediaAtEnd(QStringLiteral("audiomp3"), length));
  mciSendString(QStringLiteral("status audiomp3 mode"), &mode);
  EXPECT_EQ(mode, QStringLiteral("stopped"));

  EXPECT_EQ(StopMedia(QStringLiteral("audiomp3")), Success);
  EXPECT_EQ(CloseMedia(QStringLiteral("audiomp3")), Success);
  EXPECT_NE(CloseMedia(QStringLiteral("audiomp3")), Success);
}

TEST_F(MciTest, FailedOpensAndQueries) {
  EXPECT_NE(OpenMedia(0, QStringLiteral("audiomp3"), tempPath(QStringLiteral("missing.mp3")), QStringLiteral("MPEGVideo")),
            Success);
  const QString junk = tempPath(QStringLiteral("junk.mp3"));
  writeFile(junk, QByteArray("not a sound file at all"));
  EXPECT_NE(OpenMedia(0, QStringLiteral("audiomp3"), junk, QStringLiteral("MPEGVideo")), Success);
  EXPECT_EQ(platform::mci::openDeviceCount(), 0);

  // No device: the length query fails, the to position becomes "-1" and the play fails.
  QString from = QStringLiteral("0"), to = QStringLiteral("0");
  EXPECT_NE(PlayMedia(QStringLiteral("audiomp3"), from, to), Success);
  EXPECT_EQ(to, QStringLiteral("-1"));
  EXPECT_EQ(GetPosition(QStringLiteral("audiomp3")), -1);
  int32_t fps = 7;
  ASSERT_TRUE(GetFramesPerSecond(QStringLiteral("audiomp3"), fps));
  EXPECT_EQ(fps, -1);
  int32_t length = -1;
  EXPECT_FALSE(IsMediaAtEnd(QStringLiteral("audiomp3"), length));
  EXPECT_EQ(length, -1);  // a stored failure stays
}

TEST_F(MciTest, ForeignCommandStringsOnlyEverFail) {
  const char* const commands[] = {
      "", "   ", "open", "open type waveaudio", "open new type waveaudio alias all", "open new type cdaudio alias x",
      "open /bin/sh type waveaudio alias x", "play", "play nothing", "status", "set capture time format hours",
      "record capture; rm -rf /", "sysinfo all quantity", "save", "close", "play audiomp3 from -5",
      "open \"unterminated type MPEGVideo alias y", "$(touch /tmp/x)", "status capture length length",
  };
  for (const char* c : commands) {
    SCOPED_TRACE(c);
    QString reply = QStringLiteral("old");
    EXPECT_NE(mciSendString(QString::fromLatin1(c), &reply), 0u);
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_FALSE(platform::mciGetErrorString(mciSendString(QString::fromLatin1(c))).isEmpty());
  }
  EXPECT_EQ(platform::mci::openDeviceCount(), 0);
  EXPECT_EQ(CloseAllMedia(), Success);
}

TEST_F(MciTest, MidiFilesPlayForTheirLength) {
  const QByteArray bytes = QByteArray::fromHex(
      "4d546864000000060000000101e0"  // format 0, one track, 480 ticks a beat
      "4d54726b0000000d"
      "00903c64"                      // note on
      "8360803c00"                    // a beat later, note off
      "00ff2f00");
  const QString path = tempPath(QStringLiteral("note.mid"));
  writeFile(path, bytes);
  ASSERT_EQ(OpenMedia(0, QStringLiteral("audiomp3"), path, QStringLiteral("MPEGVideo")), Success);
  const int32_t ms = GetLengthMs(QStringLiteral("audiomp3"));
  EXPECT_GE(ms, 450);
  EXPECT_LE(ms, 1600);  // a second of ring-out after the last event
}

// A standard MIDI file of one track at 480 ticks a beat from (delta ticks, event bytes) pairs.
QByteArray midiFile(const std::vector<std::pair<uint32_t, QByteArray>>& events) {
  QByteArray track;
  for (const auto& [delta, bytes] : events) {
    QByteArray v(1, static_cast<char>(delta & 0x7F));
    for (uint32_t d = delta >> 7; d > 0; d >>= 7) v.prepend(static_cast<char>(0x80 | (d & 0x7F)));
    track += v + bytes;
  }
  track += QByteArray::fromHex("00ff2f00");
  QByteArray out = QByteArray::fromHex("4d546864000000060000000101e0") + "MTrk";
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((track.size() >> shift) & 0xFF);
  return out + track;
}
QByteArray tempo(uint32_t usPerBeat) {
  return QByteArray::fromHex("ff5103") + QByteArray(1, static_cast<char>(usPerBeat >> 16)) +
         QByteArray(1, static_cast<char>(usPerBeat >> 8)) + QByteArray(1, static_cast<char>(usPerBeat));
}
QByteArray on(int key) { return QByteArray::fromHex("90") + char(key) + char(100); }
QByteArray off(int key) { return QByteArray::fromHex("80") + char(key) + char(0); }

// Plays the open player from `fromMs` and returns the peak of what the mix carried meanwhile.
float peakWhilePlaying(const QString& alias, int fromMs, int forMs) {
  mciSendString(QStringLiteral("set %1 time format ms").arg(alias));
  platform::audio::startCapture(12.0);
  EXPECT_EQ(mciSendString(QStringLiteral("play %1 from %2").arg(alias).arg(fromMs)), 0u);
  // On a loaded machine the decoder may start late: the player then waits for it, so render on
  // until it has played the stretch (at most 10 s of stream).
  for (int turn = 0; turn < 100; ++turn) {
    renderFor(4410);
    QString pos;
    mciSendString(QStringLiteral("status %1 position").arg(alias), &pos);
    if (pos.toInt() >= fromMs + forMs) break;
  }
  platform::audio::stopCapture();
  std::vector<float> captured;
  platform::audio::drainCapture(captured);
  float peak = 0;
  for (float v : captured) peak = std::max(peak, std::abs(v));
  return peak;
}

TEST_F(MciTest, MidiFilesPlayForTheirLengthAndSound) {
  // 10 s: eight beats at 120 a minute, then six at 60, an organ chord on every beat.
  std::vector<std::pair<uint32_t, QByteArray>> ten = {{0, tempo(500000)}, {0, QByteArray::fromHex("c013")}};
  for (int beat = 0; beat < 14; ++beat) {
    if (beat == 8) ten.push_back({0, tempo(1000000)});
    ten.push_back({0, on(60)});
    ten.push_back({480, off(60)});
  }
  // 30 minutes: a note held throughout, a short one in its last second.
  const std::vector<std::pair<uint32_t, QByteArray>> long30 = {
      {0, QByteArray::fromHex("c013")}, {0, on(48)}, {1727520, on(72)}, {480, off(72)}, {0, off(48)}};
  struct Case {
    const char* name;
    QByteArray bytes;
    int lengthMs, soundFromMs;
  } cases[] = {{"ten.mid", midiFile(ten), 10000, 8100}, {"long.mid", midiFile(long30), 1800000, 1798800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = tempPath(QString::fromLatin1(c.name));
    writeFile(path, c.bytes);
    ASSERT_EQ(OpenMedia(0, QStringLiteral("song"), path, QStringLiteral("MPEGVideo")), Success);
    const int32_t ms = GetLengthMs(QStringLiteral("song"));
    EXPECT_GE(ms, c.lengthMs);
    EXPECT_LE(ms, c.lengthMs + 1100);  // a second of ring-out after the last event
    EXPECT_GT(peakWhilePlaying(QStringLiteral("song"), c.soundFromMs, 500), 0.01f);
    QString pos;
    mciSendString(QStringLiteral("status song position"), &pos);
    EXPECT_GT(pos.toInt(), c.soundFromMs);
    EXPECT_EQ(CloseMedia(QStringLiteral("song")), Success);
  }
}

TEST_F(MciTest, MidiFilesShareOnePlayerSynthesizer) {
  const QString path = tempPath(QStringLiteral("a.mid"));
  writeFile(path, midiFile({{0, on(60)}, {480, off(60)}}));
  int loads = -1;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(OpenMedia(0, QStringLiteral("song"), path, QStringLiteral("MPEGVideo")), Success);
    ASSERT_EQ(mciSendString(QStringLiteral("play song")), 0u);
    renderFor(2205);
    EXPECT_EQ(CloseMedia(QStringLiteral("song")), Success);
    if (i == 0) loads = platform::mci::playerSoundFontLoads();
  }
  EXPECT_GE(loads, 0);
  EXPECT_LE(loads, 1);  // loaded at most once in this process, never again per open
  EXPECT_EQ(platform::mci::playerSoundFontLoads(), loads);
}

// The player decodes ahead into a ring of two seconds: a longer play comes out whole, in order.
TEST_F(MciTest, PlayerStreamsAFileLongerThanItsBuffer) {
  const QString path = tempPath(QStringLiteral("steps.wav"));
  {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> second(44100 * 2);
    for (int k = 0; k < 4; ++k) {  // second k holds the level 0.1 x (k + 1); 3.5 s in all
      std::fill(second.begin(), second.end(), 0.1f * static_cast<float>(k + 1));
      sf_writef_float(f, second.data(), k == 3 ? 22050 : 44100);
    }
    sf_close(f);
  }
  ASSERT_EQ(OpenMedia(0, QStringLiteral("steps"), path, QStringLiteral("MPEGVideo")), Success);
  mciSendString(QStringLiteral("set steps time format ms"));
  platform::audio::startCapture(5.0);
  ASSERT_EQ(mciSendString(QStringLiteral("play steps from 500")), 0u);
  QString mode = QStringLiteral("playing");
  std::vector<float> captured;
  // Drained as it goes: a decoder that starts late adds silence before the sound, not a full ring.
  for (int guard = 0; guard < 100 && mode == QLatin1String("playing"); ++guard) {
    renderFor(4410);
    platform::audio::drainCapture(captured);
    mciSendString(QStringLiteral("status steps mode"), &mode);
  }
  platform::audio::stopCapture();
  platform::audio::drainCapture(captured);
  // Frames heard per level, in the order heard.
  std::vector<std::pair<int, int>> runs;
  for (size_t i = 0; i < captured.size(); i += 2) {
    const int level = static_cast<int>(std::lround(captured[i] * 10));
    if (level == 0) continue;
    if (runs.empty() || runs.back().first != level) runs.push_back({level, 0});
    ++runs.back().second;
  }
  const std::vector<std::pair<int, int>> want = {{1, 22050}, {2, 44100}, {3, 44100}, {4, 22050}};
  EXPECT_EQ(runs, want);
  EXPECT_EQ(mode, QStringLiteral("stopped"));
}

TEST_F(MciTest, PathsOfAnyCharactersOpen) {
  for (const char* name : {"take \"one\".wav", "\"lead.wav", "two  blanks \"\".wav", "type alias.wav"}) {
    SCOPED_TRACE(name);
    const QString path = tempPath(QString::fromUtf8(name));
    writeWav(path, 44100, 1, 4410);
    ASSERT_EQ(OpenMedia(0, QStringLiteral("clip"), path, QStringLiteral("MPEGVideo")), Success);
    EXPECT_EQ(GetLengthMs(QStringLiteral("clip")), 100);
    EXPECT_EQ(CloseMedia(QStringLiteral("clip")), Success);
    const QString cmd = QStringLiteral("open ") + platform::mci::quotePath(path) + QStringLiteral(" type MPEGVideo alias c2");
    EXPECT_EQ(mciSendString(cmd), 0u);
    EXPECT_EQ(mciSendString(QStringLiteral("close c2")), 0u);
  }
}

// The one rate converter of the player and the capture's save, fed as they feed it: reads of
// uneven sizes, then the end. Every frame comes out (nothing is held back at the end nor lost
// between reads), the tone keeps its level, and at equal rates the frames pass through as they are.
TEST(MciResampler, KeepsTheWholeSoundAtEveryRatio) {
  const std::pair<int, int> rates[] = {{44100, 44100}, {22050, 44100}, {8000, 44100}, {48000, 44100},
                                       {44100, 22050}, {44100, 48000}, {44100, 8000}};
  for (const auto& [from, to] : rates) {
    SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
    const size_t frames = static_cast<size_t>(from);  // one second
    std::vector<float> in(frames * 2);
    for (size_t i = 0; i < frames; ++i) in[2 * i] = in[2 * i + 1] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 441.0 * i / from));
    platform::mci::detail::Resampler rs(from, to, 2048);
    ASSERT_TRUE(rs.ready());
    std::vector<float> out;
    size_t fed = 0;
    for (size_t round = 0;; ++round) {
      const size_t take = std::min({rs.room(), frames - fed, round % 3 == 1 ? size_t{700} : rs.room()});
      std::copy(in.begin() + static_cast<long>(fed * 2), in.begin() + static_cast<long>((fed + take) * 2), rs.input());
      rs.added(take);
      fed += take;
      const float* got = nullptr;
      size_t count = 0;
      ASSERT_TRUE(rs.convert(fed == frames, got, count));
      ASSERT_LE(count, rs.maxOutput());
      out.insert(out.end(), got, got + count * 2);
      if (fed == frames && count == 0) break;
      ASSERT_LT(round, 10000u);
    }
    if (from == to) {
      EXPECT_EQ(out, in);
      continue;
    }
    const double want = static_cast<double>(frames) * to / from;
    EXPECT_NEAR(static_cast<double>(out.size() / 2), want, 2.0);
    float peak = 0;
    for (size_t i = out.size() / 4; i < out.size() * 3 / 4; ++i) peak = std::max(peak, std::abs(out[i]));
    EXPECT_NEAR(peak, 0.5f, 0.02f);
  }
}

// A capture saved below the stream rate is filtered first: a 15 kHz tone, above what 22.05 kHz
// can hold, must not come back folded down into the audible range.
TEST_F(MciTest, CapturesSavedAtLowRatesDoNotAlias) {
  struct High : platform::audio::Source {
    void render(float* out, int frames) override {
      for (int i = 0; i < frames; ++i, ++n) out[2 * i] = out[2 * i + 1] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 15000.0 * n / 44100.0));
    }
    long n = 0;
  } high;
  platform::audio::addSource(&high);
  ASSERT_EQ(mciSendString(QStringLiteral("open new type waveaudio alias capture")), 0u);
  ASSERT_EQ(mciSendString(QStringLiteral("set capture samplespersec 22050 channels 1 bitspersample 16 alignment 2 bytespersec 44100")), 0u);
  ASSERT_EQ(mciSendString(QStringLiteral("record capture")), 0u);
  renderFor(44100 / 4);
  ASSERT_EQ(mciSendString(QStringLiteral("stop capture")), 0u);
  platform::audio::removeSource(&high);
  const QString path = tempPath(QStringLiteral("low.wav"));
  ASSERT_EQ(mciSendString(QStringLiteral("save capture ") + path), 0u);
  SF_INFO info{};
  SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  std::vector<float> data(static_cast<size_t>(info.frames));
  sf_readf_float(f, data.data(), info.frames);
  sf_close(f);
  ASSERT_GT(data.size(), 4000u);
  // Away from the ends (where the tone starts and stops), what is left is near silence.
  double energy = 0;
  for (size_t i = 1000; i + 1000 < data.size(); ++i) energy += static_cast<double>(data[i]) * data[i];
  const double rms = std::sqrt(energy / static_cast<double>(data.size() - 2000));
  EXPECT_LT(rms, 0.02);  // the tone itself has 0.35
}

// A save that fails part way (here: the file size limit, as a full disk would) keeps the old file
// whole and leaves no temporary file behind.
TEST_F(MciTest, AFailingCaptureSaveLeavesTheOldFile) {
  const QString path = tempPath(QStringLiteral("keep.wav"));
  writeFile(path, QByteArray("the old take"));
  Tone tone;
  platform::audio::addSource(&tone);
  ASSERT_EQ(mciSendString(QStringLiteral("open new type waveaudio alias capture")), 0u);
  ASSERT_EQ(mciSendString(QStringLiteral("record capture")), 0u);
  renderFor(44100 / 2);
  ASSERT_EQ(mciSendString(QStringLiteral("stop capture")), 0u);
  platform::audio::removeSource(&tone);

  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 20000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const uint32_t result = mciSendString(QStringLiteral("save capture ") + path);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_NE(result, 0u);
  EXPECT_EQ(readFile(path), QByteArray("the old take"));
  EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.wav")});

  // Without the limit the same save replaces it.
  ASSERT_EQ(mciSendString(QStringLiteral("save capture ") + path), 0u);
  EXPECT_GT(readFile(path).size(), 40000);
  EXPECT_TRUE(readFile(path).startsWith("RIFF"));
}

TEST_F(MciTest, ConfigurationEntryAndShortPaths) {
  EXPECT_EQ(ReadMciEntry(QStringLiteral("NoSuchKey")), QStringLiteral("None"));
  WriteMciEntry(QStringLiteral("MPEGVideo"), QStringLiteral("mciqtz.drv"));
  EXPECT_EQ(ReadMciEntry(QStringLiteral("mpegvideo")), QStringLiteral("mciqtz.drv"));
  EXPECT_TRUE(QFile::exists(platform::settingsFolder() + QStringLiteral("/system.ini")));
  EXPECT_EQ(GetShortPath(QStringLiteral("/no/such/file")), QStringLiteral("/no/such/file"));
}

TEST_F(MciTest, Mp3HeaderFields) {
  struct Case {
    QByteArray bytes;
    const char *khz, *mode, *bitrate;
  } cases[] = {
      {QByteArray::fromHex("fffb90c4"), "44", "mono", "128"},
      {QByteArray("ID3\x03\x00", 5), "44", "stereo", "48"},
      {QByteArray("RIFF...."), "48", "stereo", "56"},
      {QByteArray("ab"), "44", "stereo", "0"},
      {QByteArray::fromHex("fffbe000"), "44", "stereo", "320"},
  };
  Record* r = Record::instance();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitrate);
    const QString path = tempPath(QStringLiteral("h%1.mp3").arg(n++));
    writeFile(path, c.bytes);
    ASSERT_TRUE(ShowMp3Header(path));
    EXPECT_EQ(r->lblKhz->Caption(), QString::fromLatin1(c.khz));
    EXPECT_EQ(r->lblmode->Caption(), QString::fromLatin1(c.mode));
    EXPECT_EQ(r->lblbitrate->Caption(), QString::fromLatin1(c.bitrate));
  }
  // Index 3 leaves the kilohertz as they were; an unreadable file writes nothing.
  const QString reserved = tempPath(QStringLiteral("r.mp3"));
  writeFile(reserved, QByteArray::fromHex("fffb9cc4"));
  ASSERT_TRUE(ShowMp3Header(reserved));
  EXPECT_EQ(r->lblKhz->Caption(), QStringLiteral("44"));
  r->lblmode->SetCaption(QStringLiteral("x"));
  EXPECT_FALSE(ShowMp3Header(tempPath(QStringLiteral("missing.mp3"))));
  EXPECT_EQ(r->lblmode->Caption(), QStringLiteral("x"));
}
