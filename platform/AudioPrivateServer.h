#pragma once
// A sound server of the caller's own, for tests and benchmarks: a PulseAudio daemon with its own
// runtime folder and socket, one null sink ("capsink") and no hardware, ended by its process id.
// The program's stream can be pointed at it, and the sink's monitor recorded, so what reached the
// server is measured rather than assumed. Nothing here touches a user's own sound server.
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::audio {

class SinkRecorder;

class PrivateSoundServer {
 public:
  PrivateSoundServer();
  ~PrivateSoundServer();
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

  static bool installed();  // the daemon is on the machine
  // Starts the daemon and its sink's recording, and returns once the sink plays at its low
  // latency (a new null sink first renders one block of seconds at once). False: it did not start.
  bool start();
  void stop();
  // Ends the daemon the way a crash would, the program's stream still pointed at it.
  void endDaemon();
  bool running() const { return pid_ > 0; }
  QString address() const;  // "unix:<socket>"
  int64_t pid() const { return pid_; }
  // The program's stream plays through this server from now on (restarted on it), or again
  // through whatever it chose before.
  void use();
  void unuse();
  QString log() const;  // what the daemon printed
  SinkRecorder& sink() { return *sink_; }  // the sink's monitor, recorded from start() to stop()

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<SinkRecorder> sink_;
  int64_t pid_ = 0;
  bool using_ = false;
  QByteArray oldServer_;
  bool hadServer_ = false;
};

// Records the private server's sink monitor on a thread: 44100 Hz stereo float, with the
// steady-clock time of every frame as the server reported it.
class SinkRecorder {
 public:
  ~SinkRecorder() { stop(); }
  bool start(const QString& serverAddress);
  void stop();
  // The frames recorded so far (interleaved stereo).
  std::vector<float> samples() const;
  size_t frames() const;
  // Steady-clock seconds at which frame `frame` of the recording left the sink (the sink took it
  // from the program; a device would play it after its own buffer), from the read that came back
  // soonest.
  double secondsOfFrame(double frame) const;
  // The longest wait between two reads since the last call, in seconds.
  double longestWait();
  // Forgets the frame times gathered so far (those of a sink that rendered ahead at its start).
  void restartTiming();
  // CPU seconds the recording's own thread has used: a measurement of the program leaves it out.
  double cpuSeconds() const { return cpu_.load(); }

 private:
  void run(void* simple);
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<float> data_;
  double offset_ = 1e300;  // seconds of frame 0, the smallest seen
  double lastRead_ = 0, longestWait_ = 0;
  std::atomic<double> cpu_{0};
};

}  // namespace platform::audio
