#pragma once
// A metronome: counts beats at a number of beats per minute and raises onBeat on each, timed on
// the high-resolution counter and polled by a 25 ms timer (so beats do not drift with the timer).
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

class cMetronome : public QObject {
  Q_OBJECT
 public:
  explicit cMetronome(QObject* parent = nullptr);

  int32_t BeatsPerMeasure() const { return beatsPerMeasure_; }
  void SetBeatsPerMeasure(int32_t v) { beatsPerMeasure_ = v; }
  int32_t BeatsPerMinute() const { return beatsPerMinute_; }
  void SetBeatsPerMinute(int32_t v) { beatsPerMinute_ = v; }

  void StartMetronome();
  void StopMetronome();
  bool running() const { return timMain.isActive(); }

  // The beat in the bar, 1 to BeatsPerMeasure; a handler that changes it changes the count.
  std::function<void(int32_t& Beat)> onBeat;

  // One poll of the timer (the timer calls it every 25 ms while running).
  void timMain_Timer();

  int32_t CurrentBeat = 0;
  double BeatIntervalSeconds = 0;
  double NextBeatSeconds = 0;
  double LastTickSeconds = 0;

 private:
  void ResetClock();
  void StartClock();
  double ClockSeconds();

  int32_t beatsPerMeasure_ = 4;
  int32_t beatsPerMinute_ = 120;
  int64_t ClockFrequency = 1, ClockStart = 0, ClockNow = 0;
  bool ClockRunning = false;
  bool inTick_ = false;
  QTimer timMain;
};
