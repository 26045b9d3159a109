#include "synth/cMetronome.h"

#include <cmath>

#include "platform/Clock.h"

cMetronome::cMetronome(QObject* parent) : QObject(parent) {
  timMain.setInterval(25);
  timMain.setTimerType(Qt::PreciseTimer);
  connect(&timMain, &QTimer::timeout, this, [this] { timMain_Timer(); });
}

void cMetronome::ResetClock() {
  ClockStart = ClockNow = 0;
  ClockFrequency = QueryPerformanceFrequency();
  if (ClockFrequency <= 0) ClockFrequency = 1;
  ClockRunning = false;
}

void cMetronome::StartClock() {
  if (ClockRunning) return;
  ClockStart = QueryPerformanceCounter();
  ClockRunning = true;
}

double cMetronome::ClockSeconds() {
  if (ClockRunning) ClockNow = QueryPerformanceCounter();
  return static_cast<double>(ClockNow - ClockStart) / static_cast<double>(ClockFrequency);
}

void cMetronome::StartMetronome() {
  ResetClock();
  // Below one beat a minute there is no beat to wait for: the timer runs and raises nothing.
  BeatIntervalSeconds = beatsPerMinute_ >= 1 ? 60.0 / beatsPerMinute_ : 0.0;
  NextBeatSeconds = BeatIntervalSeconds;
  timMain.start();
  StartClock();
}

void cMetronome::StopMetronome() {
  timMain.stop();
  ResetClock();
  CurrentBeat = 0;
}

void cMetronome::timMain_Timer() {
  if (inTick_ || !timMain.isActive()) return;
  inTick_ = true;
  const double t1 = ClockSeconds();
  const double t2 = ClockSeconds();
  // Any beat due by now is raised, also after a late tick; at most one per tick.
  const bool due = BeatIntervalSeconds > 0 && (NextBeatSeconds == t1 || NextBeatSeconds < t2);
  if (due) {
    ++CurrentBeat;
    if (CurrentBeat > beatsPerMeasure_) CurrentBeat = 1;
    int32_t beat = CurrentBeat;
    if (auto h = onBeat) h(beat);
    CurrentBeat = beat;
    NextBeatSeconds += BeatIntervalSeconds;
    // A late tick skips the beats it missed: the next one is due after now.
    if (NextBeatSeconds <= t2) {
      const double missed = std::floor((t2 - NextBeatSeconds) / BeatIntervalSeconds) + 1;
      NextBeatSeconds += missed * BeatIntervalSeconds;
    }
  }
  LastTickSeconds = ClockSeconds();
  inTick_ = false;
}
