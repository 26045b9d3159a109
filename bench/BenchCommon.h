#pragma once
// What every benchmark needs: clocks, percentiles, and a studio in a temporary folder (settings,
// program folder, scripted prompts) so a run never touches the user's files.
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <vector>

#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompts.h"
#include "platform/Settings.h"

namespace bench {

inline double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

inline double wallSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

inline double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

struct Studio {
  enum class Clock { Real, Virtual };
  enum class Sound { NullSink, Default };
  explicit Studio(Clock clock, Sound sound = Sound::NullSink) {
    platform::setSettingsFolder(dir.path());
    platform::setProgramFolder(dir.path());
    platform::installScriptedPrompts();
    if (sound == Sound::NullSink) platform::audio::forceNullSink(true);
    platform::virtualclock::enable(clock == Clock::Virtual);
  }
  QTemporaryDir dir;
};

}  // namespace bench
