// Waits on the real clock: how late they return and how much CPU they take while waiting.
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "bench/BenchCommon.h"
#include "core/FileHelpers.h"
#include "core/mStopWatch.h"

using bench::cpuSeconds;

int main(int argc, char** argv) {
  // Must be set before QApplication is constructed, since that is when Qt picks its platform
  // plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int32_t w = mStopWatch::NewWatch();
  // WaitStep returns at once on a stopwatch that isn't running, so this must precede the loop.
  mStopWatch::StartWatch(w);
  std::vector<double> late;
  double waited = 0;
  const double cpu0 = cpuSeconds();
  for (int round = 0; round < 40; ++round)
    for (const float s : {0.010f, 0.046f, 0.138f}) {
      const double t0 = mStopWatch::WatchElapsed(w);
      Module1::WaitStep(w, s);
      const double t1 = mStopWatch::WatchElapsed(w);
      // Overshoot in milliseconds: a 0.010 s wait that took 0.0125 s adds 2.5.
      late.push_back((t1 - t0 - s) * 1000.0);
      waited += t1 - t0;
    }
  const double cpu = cpuSeconds() - cpu0;
  std::sort(late.begin(), late.end());
  // 40 rounds of three waits give 120 samples, so this takes index 60, the upper middle one.
  std::printf("wait_late_median: %.3f ms\n", late[late.size() / 2]);
  std::printf("wait_late_max: %.3f ms\n", late.back());
  std::printf("wait_cpu: %.2f %%\n", 100.0 * cpu / waited);
  return 0;
}
