/*
 * Keeps stopwatches as slots in parallel vectors indexed by watch number. NewWatch hands out a
 * number and StartWatch must run on it before WatchElapsed can give a time; the counter frequency
 * and call overhead are shared by the watches and measured anew at each start.
 */
#include "core/mStopWatch.h"

#include "platform/Clock.h"

namespace mStopWatch {

int32_t NewWatch() {
  ++WatchCount;
  // Slot 0 is no watch, so the first watch needs two entries.
  const size_t n = static_cast<size_t>(WatchCount) + 1;
  WatchStart.resize(n, 0);
  WatchStop.resize(n, 0);
  WatchRunning.resize(n, 0);
  return WatchCount;
}

int32_t StartWatch(int32_t i) {
  if (i > WatchCount || i < 1) return 0;
  const size_t k = static_cast<size_t>(i);
  WatchRunning[k] = -1;
  CounterFrequency = QueryPerformanceFrequency();
  WatchStart[k] = QueryPerformanceCounter();
  WatchStop[k] = QueryPerformanceCounter();
  // Two readings back to back give the cost of a call; the real start is taken after this
  // measurement.
  CallOverhead = WatchStop[k] - WatchStart[k];
  WatchStart[k] = QueryPerformanceCounter();
  return 1;
}

float WatchElapsed(int32_t i) {
  if (i > WatchCount || i < 1) return -1.0f;
  const size_t k = static_cast<size_t>(i);
  if (WatchRunning[k] == 0) return 0.0f;
  WatchStop[k] = QueryPerformanceCounter();
  if (CounterFrequency <= 0) return 0.0f;
  return static_cast<float>(static_cast<double>(WatchStop[k] - WatchStart[k] - CallOverhead) /
                            static_cast<double>(CounterFrequency));
}

}  // namespace mStopWatch
