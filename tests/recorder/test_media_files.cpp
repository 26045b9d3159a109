// Media files of any content: the player's lengths stay within its counting, memory stays bounded
// by the file's size, and a file it refuses says why.
#include <QFile>
#include <sndfile.h>
#include <vector>

#include "platform/Mci.h"
#include "platform/MidiTiming.h"
#include "recorder/modMultimedia.h"
#include "tests/testing.h"

using platform::mciSendString;

namespace {

QByteArray varlen(uint32_t v) {
  QByteArray out(1, static_cast<char>(v & 0x7F));
  for (v >>= 7; v > 0; v >>= 7) out.prepend(static_cast<char>(0x80 | (v & 0x7F)));
  return out;
}
QByteArray be32(uint32_t v) {
  QByteArray out;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
  return out;
}
QByteArray tempoEvent(uint32_t delta, uint32_t usPerBeat) {
  return varlen(delta) + QByteArray::fromHex("ff5103") + be32(usPerBeat).mid(1);
}
// A MIDI file of the given division and track bodies (each gets its end-of-track event).
QByteArray smf(const char* divisionHex, const std::vector<QByteArray>& tracks) {
  QByteArray out = QByteArray::fromHex("4d54686400000006") + QByteArray::fromHex("0001") +
                   QByteArray::fromHex(QByteArray::number(static_cast<int>(tracks.size()), 16).rightJustified(4, '0')) +
                   QByteArray::fromHex(divisionHex);
  for (const QByteArray& body : tracks) {
    const QByteArray t = body + QByteArray::fromHex("00ff2f00");
    out += "MTrk" + be32(static_cast<uint32_t>(t.size())) + t;
  }
  return out;
}
// A note on, then `count` times: `delta` ticks later its note off and at once the next note on.
QByteArray notes(int count, uint32_t delta) {
  const QByteArray pair = varlen(delta) + QByteArray::fromHex("3c00") + varlen(0) + QByteArray::fromHex("3c64");
  return QByteArray::fromHex("00903c64") + pair.repeated(count);
}

int64_t lengthMs(const QString& path, uint32_t* openCode = nullptr) {
  const uint32_t code = mciSendString(QStringLiteral("open %1 type MPEGVideo alias probe").arg(platform::mci::quotePath(path)));
  if (openCode) *openCode = code;
  if (code != 0) return -1;
  mciSendString(QStringLiteral("set probe time format ms"));
  QString reply;
  mciSendString(QStringLiteral("status probe length"), &reply);
  mciSendString(QStringLiteral("close probe"));
  return reply.toLongLong();
}

class MediaFileTest : public StudioTest {
 protected:
  void TearDown() override {
    mciSendString(QStringLiteral("close all"));
    StudioTest::TearDown();
  }
};

}  // namespace

TEST_F(MediaFileTest, MidiLengthsFromTheWholeFileWithinTheLongestLength) {
  constexpr int64_t kLongestMs = 20LL * 24 * 3600 * 1000;
  // A track of maximal deltas at the slowest tempo and one tick a beat: far beyond any clock.
  QByteArray slowest = tempoEvent(0, 0xFFFFFF);
  for (int i = 0; i < 20000; ++i) slowest += varlen(0x0FFFFFFF) + QByteArray::fromHex("903c64");
  // A note, 2 MB of text events, then a tempo change at the end of the file.
  QByteArray late = notes(0, 0) + QByteArray::fromHex("00ff010141").repeated(400'000);
  late += tempoEvent(0, 2'000'000) + varlen(960) + QByteArray::fromHex("803c00");
  QByteArray cut = smf("01e0", {notes(4, 480)});
  cut.chop(6);  // the track's chunk claims more than the file holds
  struct Case {
    const char* name;
    QByteArray bytes;
    int64_t minMs, maxMs;
  } cases[] = {
      {"slowest.mid", smf("0001", {slowest}), kLongestMs, kLongestMs},
      {"late tempo.mid", smf("01e0", {late}), 4000 + 1000, 4000 + 1100},  // two beats at 2 s a beat
      {"smpte.mid", smf("e728", {notes(1, 2500)}), 2500 + 1000, 2500 + 1100},  // 25 fps x 40 ticks
      {"cut.mid", cut, 1500 + 1000, 2000 + 1100},
      {"no tracks.mid", smf("01e0", {}), 1000, 1100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = tempPath(QString::fromLatin1(c.name));
    writeFile(path, c.bytes);
    const int64_t ms = lengthMs(path);
    EXPECT_GE(ms, c.minMs);
    EXPECT_LE(ms, c.maxMs);
    // Playing from the end and near it stays defined.
    uint64_t length = 0, rendered = 0;
    EXPECT_EQ(platform::mci::probeFile(path, 4096, &length, &rendered), 0u);
    EXPECT_EQ(static_cast<int64_t>(length * 1000 / 44100), ms);
    EXPECT_EQ(rendered, std::min<uint64_t>(length, 4096));
  }
  // The conversions of the slowest file's ticks stay inside the file.
  const QByteArray bytes = smf("0001", {slowest});
  const auto timing = platform::midifile::readTiming(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                     static_cast<size_t>(bytes.size()));
  EXPECT_EQ(timing.tickAt(1e300), timing.endTick);
  EXPECT_EQ(timing.tickAt(-1), 0);
}

TEST_F(MediaFileTest, FilesThePlayerCannotHoldAreRefusedWithTheirReason) {
  // Over 16 MB of MIDI: refused before any of it is read, with a text that says why.
  const QString big = tempPath(QStringLiteral("big.mid"));
  QByteArray body = notes(3'000'000, 1);
  writeFile(big, smf("01e0", {body}));
  ASSERT_GT(QFile(big).size(), 16 * 1024 * 1024);
  uint32_t code = 0;
  EXPECT_EQ(lengthMs(big, &code), -1);
  EXPECT_TRUE(platform::mciGetErrorString(code).contains(QStringLiteral("larger than 16 MB"))) << code;
  EXPECT_EQ(platform::mci::openDeviceCount(), 0);

  // A WAV whose rate is too low to resample into the player's ring is refused, not stalled on.
  struct Case {
    int rate;
    bool opens;
  } cases[] = {{1, false}, {1000, false}, {2000, true}, {8000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    const QString path = tempPath(QStringLiteral("rate %1.wav").arg(c.rate));
    SF_INFO info{};
    info.samplerate = c.rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<short> frames(static_cast<size_t>(std::max(c.rate, 100)), 1000);
    sf_writef_short(f, frames.data(), static_cast<sf_count_t>(frames.size()));
    sf_close(f);
    uint64_t length = 0, rendered = 0;
    EXPECT_EQ(platform::mci::probeFile(path, 8192, &length, &rendered) == 0, c.opens);
    if (c.opens) {
      EXPECT_EQ(rendered, std::min<uint64_t>(length, 8192));
    }
  }
}
