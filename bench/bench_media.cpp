// Memory and time of the player on large MIDI files: one just within the size it takes (16 MB of
// notes, opened, its length read, and a second of it played), and one of 100 MB, which it refuses.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstring>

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
  return 0;
}
