// A 1001-column score with chords at tempo 400, played on the real clock into the scripted
// (logging) MIDI device: how steady the column period is and what the play costs in CPU.
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "bench/BenchCommon.h"
#include "core/Form1.h"
#include "core/Module1.h"
#include "frame/Form3.h"
#include "platform/Clock.h"
#include "platform/MidiOut.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompts.h"
#include "platform/Settings.h"

using bench::cpuSeconds;
using bench::percentile;
using bench::wallSeconds;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  bench::Studio studio(bench::Studio::Clock::Real);
  platform::midi::ScriptedDevices& dev = platform::midi::installScripted({QStringLiteral("Synth")});

  Form3::instance();
  Form1* f1 = Form1::instance();
  // The main window's first activation reopens the device and would stop a play: let it pass.
  for (int i = 0; i < 5; ++i) platform::DoEvents();
  using namespace Module1;
  f1->ClearNoteArrays();
  VolumeArray.fill(110);
  for (int c = 0; c <= MaxColumn; ++c) {
    NoteArray.set(0, c, static_cast<int16_t>(60 + c % 5));  // a chord in every column
    PolyArray.set(1, c, static_cast<int16_t>(1 + c % 5));
    NoteArray.set(1, c, static_cast<int16_t>(c % 2 ? 70 : 72));
    NoteArray.set(2, c, static_cast<int16_t>(c % 4 == 0 ? 50 : 1050));
    NoteArray.set(8, c, static_cast<int16_t>(c % 2 ? -1 : 40));
    InstrumentArray.set(8, c, 128 + c % 10);
  }
  Tempo = 400;
  ShowPlayPosition = -1;
  dev.clear();

  const double wall0 = wallSeconds();
  const double cpu0 = cpuSeconds();
  f1->PlayAndStop_Click(0);
  const double cpu = cpuSeconds() - cpu0;
  const double wall = wallSeconds() - wall0;

  // A column's onset is its first message: the release of track 0's chord (column 0: the first
  // message of the play).
  std::vector<double> onsets;
  uint32_t previous = 0;
  for (const platform::midi::MidiCall& c : dev.log) {
    if (c.kind != QLatin1String("msg")) continue;
    const bool releaseOfTrack0 = (c.msg & 0xFF) == 0x80;
    if (onsets.empty() || (releaseOfTrack0 && (previous & 0xFF) != 0x80)) onsets.push_back(c.seconds);
    previous = c.msg;
  }
  // Column 1001 (past the score) sends nothing; what follows it is the end steps' release.
  if (onsets.size() > static_cast<size_t>(MaxColumn) + 1) onsets.resize(static_cast<size_t>(MaxColumn) + 1);
  std::vector<double> err;
  for (size_t i = 1; i < onsets.size(); ++i) err.push_back((onsets[i] - onsets[i - 1] - StepSeconds) * 1000.0);
  std::vector<double> absErr;
  for (double e : err) absErr.push_back(e < 0 ? -e : e);

  std::printf("columns_played: %zu count\n", onsets.size());
  std::printf("period_error_p50: %.3f ms\n", percentile(err, 0.50));
  std::printf("period_error_p99: %.3f ms\n", percentile(err, 0.99));
  std::printf("period_error_max: %.3f ms\n", absErr.empty() ? 0.0 : *std::max_element(absErr.begin(), absErr.end()));
  std::printf("play_cpu: %.2f %%\n", wall > 0 ? 100.0 * cpu / wall : 0.0);
  Form1::unloadForm();
  Form3::unloadForm();
  platform::destroyPendingNow();
  platform::midi::shutdown();
  return 0;
}
