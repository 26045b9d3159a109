// Memory and time of the player on large MIDI files: one just within the size it takes (16 MB of
// notes, opened, its length read, and a second of it played), and one of 100 MB, which it refuses.
// Then the time an "open" takes to refuse large files that are no sound (zeros and random bytes,
// named .mp3 and .wav), and the time a "close" takes a second into the play of an MP3 with a
// 200 MB junk tail (the command-line encoder makes the MP3; without it that figure is left out).
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <cstring>
#include <thread>

#include "bench/BenchCommon.h"
#include "platform/Mci.h"

namespace {

// Peak resident memory of the process so far, in megabytes.
double peakRssMb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// Written in pieces, so that making the file does not raise the peak being measured.
bool writeMidi(const QString& path, qint64 bytes) {
  const QByteArray pair = QByteArray::fromHex("0a803c00") + QByteArray::fromHex("00903c64");  // note off, note on
  const qint64 count = (bytes - 40) / pair.size();
  const qint64 trackSize = 4 + count * pair.size() + 4;
  QByteArray head = QByteArray::fromHex("4d546864000000060000000101e0") + "MTrk";
  for (int shift = 24; shift >= 0; shift -= 8) head += static_cast<char>((trackSize >> shift) & 0xFF);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(head + QByteArray::fromHex("00903c64")) != head.size() + 4) return false;
  const QByteArray piece = pair.repeated(65536);
  for (qint64 left = count; left > 0; left -= 65536) {
    const QByteArray part = left >= 65536 ? piece : pair.repeated(left);
    if (f.write(part) != part.size()) return false;
  }
  return f.write(QByteArray::fromHex("00ff2f00")) == 4;
}

// `head`, then `tail` bytes of zeros or of random bytes.
bool writeJunk(const QString& path, const QByteArray& head, qint64 tail, bool random) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(head) != head.size()) return false;
  QByteArray piece(1 << 20, '\0');
  uint32_t x = 1;
  for (qint64 left = tail; left > 0; left -= piece.size()) {
    if (random)
      for (char& c : piece) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
      }
    if (f.write(piece.constData(), std::min<qint64>(left, piece.size())) < 0) return false;
  }
  return true;
}

// Milliseconds of one command.
double commandMs(const QString& command) {
  const double t0 = bench::wallSeconds();
  platform::mciSendString(command);
  return (bench::wallSeconds() - t0) * 1000;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bench::Studio studio(bench::Studio::Clock::Real);
  const QString within = studio.dir.path() + QStringLiteral("/within.mid");
  const QString beyond = studio.dir.path() + QStringLiteral("/beyond.mid");
  if (!writeMidi(within, 16 * 1024 * 1024 - 1024) || !writeMidi(beyond, 100LL * 1024 * 1024)) return 1;
  const qint64 size = QFile(within).size();

  const double before = peakRssMb();
  double t0 = bench::wallSeconds();
  uint64_t length = 0, rendered = 0;
  if (platform::mci::probeFile(within, 44100, &length, &rendered) != 0 || rendered == 0) return 1;
  const double played = bench::wallSeconds() - t0;
  const double growth = peakRssMb() - before;

  t0 = bench::wallSeconds();
  const uint32_t refused = platform::mci::probeFile(beyond, 44100, &length, &rendered);
  const double refuse = bench::wallSeconds() - t0;
  if (refused == 0) return 1;

  std::printf("midi_16mb_open_and_play_1s: %.0f ms\n", played * 1000);
  std::printf("midi_16mb_peak_memory_growth: %.0f MB\n", growth);
  std::printf("midi_16mb_peak_memory_per_file_size: %.1f x\n", growth / (static_cast<double>(size) / 1048576.0));
  std::printf("midi_100mb_refused: %.1f ms\n", refuse * 1000);
  QFile::remove(within);
  QFile::remove(beyond);

  for (const qint64 mb : {20, 200}) {
    double worst = 0;
    for (const bool random : {false, true})
      for (const char* ext : {"mp3", "wav"}) {
        const QString junk = studio.dir.path() + QStringLiteral("/junk.") + QLatin1String(ext);
        if (!writeJunk(junk, {}, mb * 1024 * 1024, random)) return 1;
        const double ms = commandMs(QStringLiteral("open %1 type MPEGVideo alias junk").arg(junk));
        if (platform::mci::openDeviceCount() != 0) return 1;  // it must be refused
        worst = std::max(worst, ms);
        QFile::remove(junk);
      }
    std::printf("junk_%lldmb_open_refused_worst: %.1f ms\n", static_cast<long long>(mb), worst);
  }

  const QString wav = studio.dir.path() + QStringLiteral("/tone.wav"), mp3 = studio.dir.path() + QStringLiteral("/tone.mp3");
  if (!QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty()) {
    QByteArray pcm;
    for (int i = 0; i < 44100 * 3; ++i) {
      const auto v = static_cast<int16_t>(8000 * ((i / 50) % 2 ? 1 : -1));
      for (int c = 0; c < 4; ++c) pcm += static_cast<char>(c % 2 ? v >> 8 : v & 0xFF);
    }
    QByteArray header("RIFF");
    auto le32 = [&header](uint32_t v) { for (int i = 0; i < 4; ++i) header += static_cast<char>((v >> (8 * i)) & 0xFF); };
    le32(36 + static_cast<uint32_t>(pcm.size()));
    header += "WAVEfmt ";
    le32(16);
    header += QByteArray::fromHex("01000200");
    le32(44100);
    le32(44100 * 4);
    header += QByteArray::fromHex("04001000") + "data";
    le32(static_cast<uint32_t>(pcm.size()));
    QFile w(wav);
    if (!w.open(QIODevice::WriteOnly) || w.write(header + pcm) < 0) return 1;
    w.close();
    // No info frame: nothing tells the decoder where the sound ends.
    if (QProcess::execute(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-t"), wav, mp3}) != 0) return 1;
    QFile m(mp3);
    if (!m.open(QIODevice::ReadOnly)) return 1;
    const QByteArray sound = m.readAll();
    double worst = 0;
    for (const bool random : {false, true}) {
      const QString tailed = studio.dir.path() + QStringLiteral("/tailed.mp3");
      if (!writeJunk(tailed, sound, 200LL * 1024 * 1024, random)) return 1;
      double openMs = commandMs(QStringLiteral("open %1 type MPEGVideo alias tailed").arg(tailed));
      if (platform::mci::openDeviceCount() != 1) return 1;
      platform::mciSendString(QStringLiteral("play tailed"));
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      const double closeMs = commandMs(QStringLiteral("close tailed"));
      worst = std::max({worst, openMs, closeMs});
      QFile::remove(tailed);
    }
    std::printf("mp3_with_200mb_tail_open_or_close_worst: %.1f ms\n", worst);
  }
  return 0;
}
