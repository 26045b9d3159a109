// MP3 encoding of a 60 s 44.1 kHz stereo WAV: the recorder's own encoding (chunk by chunk, with
// the window's events pumped as in the program) against the command-line encoder at the same
// bitrate, mode and quality, in one run.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sndfile.h>
#include <vector>

#include "bench/BenchCommon.h"
#include "platform/Audio.h"
#include "platform/Lame.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompts.h"
#include "platform/Settings.h"
#include "recorder/Record.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 60;

// Chords with a little noise: the encoder has real work to do.
bool writeWav(const QString& path) {
  // The format is set before sf_open because libsndfile reads it from this struct when opening for
  // writing.
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
  if (!f) return false;
  // A fixed seed repeats the same noise sequence on each run, so timings of separate runs compare
  // like with like.
  std::mt19937 rng(7);
  std::normal_distribution<float> noise(0.0f, 0.02f);
  // Holds one second of interleaved stereo, 88200 floats, and is refilled for each second; the
  // write below counts frames, hence kRate and not twice that.
  std::vector<float> buf(static_cast<size_t>(kRate) * 2);
  for (int s = 0; s < kSeconds; ++s) {
    // The root climbs a semitone each second and wraps after twelve: 110 Hz at s = 0, about 207.7
    // Hz at s = 11, 110 Hz again at s = 12.
    const double root = 110.0 * std::pow(2.0, (s % 12) / 12.0);
    for (int i = 0; i < kRate; ++i) {
      const double t = static_cast<double>(s * kRate + i) / kRate;
      // Root, major third and fifth add up to at most 0.45, which leaves the noise ample room
      // below full scale.
      const double v = 0.2 * std::sin(2 * M_PI * root * t) + 0.15 * std::sin(2 * M_PI * root * 1.25 * t) +
                       0.1 * std::sin(2 * M_PI * root * 1.5 * t);
      buf[static_cast<size_t>(2 * i)] = static_cast<float>(v) + noise(rng);
      buf[static_cast<size_t>(2 * i + 1)] = static_cast<float>(0.8 * v) + noise(rng);
    }
    sf_writef_float(f, buf.data(), kRate);
  }
  return sf_close(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication, which picks its platform plugin while it is constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  bench::Studio studio(bench::Studio::Clock::Real);
  QTemporaryDir& dir = studio.dir;
  const QString wav = dir.filePath(QStringLiteral("bench.wav"));
  if (!writeWav(wav)) {
    std::fprintf(stderr, "bench_mp3: cannot write %s\n", qPrintable(wav));
    return 1;
  }
  if (!platform::lame::available()) {
    std::fprintf(stderr, "bench_mp3: the encoder library does not load\n");
    return 1;
  }

  const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
  if (lame.isEmpty()) std::fprintf(stderr, "bench_mp3: no lame program for the reference (scripts/bootstrap installs it)\n");
  // Maps the preset chosen in the loop below (index 9) to the encoder's quality number, so that -q
  // matches the recorder's setting.
  const int quality = platform::lame::qualityForPreset(Record::QualityPresets(9));
  const QString mp3 = dir.filePath(QStringLiteral("bench.mp3"));

  // Each side runs three times, alternating, and keeps its best time: the machine may be busy.
  double ours = 1e9, reference = 1e9;
  for (int round = 0; round < 3; ++round) {
    // Without this, a file left by an earlier round would satisfy the existence check after a
    // failed encoding.
    QFile::remove(mp3);
    Record* r = Record::instance();
    r->Check3->SetValue(0);
    r->cbxFormat->SetListIndex(3);  // joint stereo, 44.1 kHz
    r->Combo4->SetListIndex(11);    // 224 kbit/s
    r->Combo3->SetListIndex(9);     // "Studio"
    r->Text6->SetText(wav);
    QElapsedTimer t;
    t.start();
    r->Command20_Click();
    // Read before the form is unloaded, so the teardown is not counted.
    ours = std::min(ours, static_cast<double>(t.nsecsElapsed()) / 1e9);
    Record::unloadForm();
    if (!QFile::exists(mp3)) {
      std::fprintf(stderr, "bench_mp3: the recorder wrote no MP3\n");
      return 1;
    }
    if (lame.isEmpty()) continue;
    QProcess p;
    t.restart();
    // The reference time includes starting the process, as the timer restarts just before it.
    p.start(lame, {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("224"), QStringLiteral("-m"), QStringLiteral("j"),
                   QStringLiteral("-q"), QString::number(quality), QStringLiteral("-t"), wav, dir.filePath(QStringLiteral("ref.mp3"))});
    p.waitForFinished(120000);
    reference = std::min(reference, static_cast<double>(t.nsecsElapsed()) / 1e9);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
      std::fprintf(stderr, "bench_mp3: lame failed\n");
      return 1;
    }
  }
  // Seconds of audio per second of encoding: 1.5 s for the 60 s file gives 40.0 x.
  std::printf("mp3_realtime_factor: %.1f x\n", kSeconds / ours);
  std::printf("mp3_encode_seconds: %.3f s\n", ours);
  // With no lame program, reference still holds its 1e9 start value, so the ratio would mean
  // nothing.
  if (lame.isEmpty()) return 0;
  std::printf("mp3_lame_seconds: %.3f s\n", reference);
  // Below 1 the recorder was faster than the command-line program.
  std::printf("mp3_encode_ratio: %.2f\n", ours / reference);
  return 0;
}
