// Where the notes land in the sound: a score of short woodblock hits, one every other column at
// tempo 300, played through the built-in synthesizer into the null sink with the capture tap on.
// The onsets found in the captured sound give |interval - 2 x StepSeconds|, once as it is and once
// with the user-interface thread stalled for 20 ms every ten columns; the exported MIDI file
// rendered by FluidSynth's own file player gives the reference. Also the CPU the play takes and
// the CPU of the idle program (windows open, nothing playing) over ten seconds.
//
// With pulseaudio installed, the same through a private sound server (its own runtime folder and
// socket, a null sink, no hardware), its sink's monitor recorded: 200 hits N times
// (BENCH_SERVER_RUNS, default 10), the worst run's onset errors at the sink and in the capture,
// the runs that lost or moved a note, the idle CPU through the server, a key's latency at the sink
// after idling, and what opening the server's stream adds to the start-up.
//
// BENCH_BUSY=1 measures a busy machine instead: as many busy loops as the machine has cores and a
// parallel build-like load (compilers in a loop), each started and ended by its process group id,
// beside BENCH_BUSY_RUNS (default 10) plays of 200 hits on each path (the private server's sink,
// and the null sink's capture), then half as many on each with the user-interface thread blocked
// for 100 ms every ten columns. A run is broken when an onset is missing, merged or extra, or any
// interval is more than 2 ms off.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <ctime>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <fluidsynth.h>

#include "bench/BenchCommon.h"
#include "core/Form1.h"
#include "core/Module1.h"
#include "frame/Form3.h"
#include "platform/Audio.h"
#include "platform/AudioPrivateServer.h"
#include "platform/Clock.h"
#include "platform/MidiOut.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompts.h"
#include "platform/Settings.h"
#include "platform/Synth.h"
#include "synth/frmsynth.h"

namespace {

constexpr int kRate = platform::audio::kSampleRate;
constexpr int kNotes = 150;

using bench::cpuSeconds;
using bench::percentile;
using bench::wallSeconds;

// Frames where a hit starts: the level passes 0.02 after at least 1000 frames below it.
std::vector<double> onsetSeconds(const std::vector<float>& stereo) {
  std::vector<double> out;
  int quiet = 1000;
  for (size_t i = 0; i < stereo.size() / 2; ++i) {
    const float v = std::max(std::fabs(stereo[2 * i]), std::fabs(stereo[2 * i + 1]));
    if (v > 0.02f) {
      if (quiet >= 1000) out.push_back(static_cast<double>(i) / kRate);
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return out;
}

void printErrors(const char* prefix, const std::vector<double>& onsets, double step) {
  std::vector<double> err;
  for (size_t i = 1; i < onsets.size(); ++i) err.push_back(std::fabs(onsets[i] - onsets[i - 1] - 2 * step) * 1000.0);
  std::printf("%s_onsets: %zu count\n", prefix, onsets.size());
  if (std::getenv("BENCH_DEBUG"))
    for (size_t i = 1; i < onsets.size(); ++i)
      if (std::fabs(onsets[i] - onsets[i - 1] - 2 * step) > 0.002) std::fprintf(stderr, "%s %zu %.4f\n", prefix, i, onsets[i] - onsets[i - 1]);
  std::printf("%s_p50: %.3f ms\n", prefix, percentile(err, 0.50));
  std::printf("%s_p99: %.3f ms\n", prefix, percentile(err, 0.99));
  std::printf("%s_max: %.3f ms\n", prefix, err.empty() ? 0.0 : *std::max_element(err.begin(), err.end()));
}

// Plays the score once into the capture; returns the onsets and the play's share of a core.
// `stallMs`: the user-interface thread is blocked that long every ten columns (0: never).
std::vector<double> playCaptured(Form1* f1, int stallMs, double& cpuPercent, double* capturedSeconds = nullptr,
                                 double* playSeconds = nullptr) {
  const double step = Module1::StepSeconds > 0 ? Module1::StepSeconds : 0.046;
  QTimer stall;
  stall.setInterval(static_cast<int>(std::lround(10 * step * 1000)));
  QObject::connect(&stall, &QTimer::timeout, [stallMs] { std::this_thread::sleep_for(std::chrono::milliseconds(stallMs)); });
  if (stallMs > 0) stall.start();
  platform::audio::startCapture(120.0);
  const double wall0 = wallSeconds();
  const double cpu0 = cpuSeconds();
  f1->PlayAndStop_Click(0);
  const double cpu = cpuSeconds() - cpu0;
  const double wall = wallSeconds() - wall0;
  stall.stop();
  platform::pumpFor(0.3);  // the last hit's sound reaches the tap
  platform::audio::stopCapture();
  std::vector<float> captured;
  platform::audio::drainCapture(captured);
  cpuPercent = wall > 0 ? 100.0 * cpu / wall : 0.0;
  if (capturedSeconds) *capturedSeconds = static_cast<double>(captured.size() / 2) / kRate;
  if (playSeconds) *playSeconds = wallSeconds() - wall0;
  return onsetSeconds(captured);
}

std::vector<double> errorsMs(const std::vector<double>& onsets, double step) {
  std::vector<double> err;
  for (size_t i = 1; i < onsets.size(); ++i) err.push_back(std::fabs(onsets[i] - onsets[i - 1] - 2 * step) * 1000.0);
  return err;
}

double median(std::vector<double> v) { return percentile(std::move(v), 0.5); }

// CPU seconds (user and system) another process has used, from /proc.
double processCpuSeconds(int64_t pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = f.readAll();
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return 0;
  return (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Waits (pumping events) until the stream stands still, at most `seconds`.
void waitForPause(double seconds) {
  const double end = wallSeconds() + seconds;
  while (!platform::audio::paused() && wallSeconds() < end) platform::pumpFor(0.01);
}

// The sound-server figures. The windows are open; the score holds `notes` hits.
void serverMode(Form1* f1, int notes) {
  platform::audio::PrivateSoundServer server;
  if (!server.start()) {
    std::fprintf(stderr, "bench_sound: the private sound server did not start\n%s", qPrintable(server.log()));
    return;
  }
  // Opening the stream: the server's against the null sink's, each from a stopped stream.
  std::vector<double> nullOpen, serverOpen;
  qputenv("PULSE_SERVER", server.address().toLocal8Bit());
  for (int i = 0; i < 5; ++i) {
    platform::audio::shutdown();
    platform::audio::forceNullSink(true);
    double t = wallSeconds();
    platform::audio::start();
    nullOpen.push_back(wallSeconds() - t);
    platform::audio::shutdown();
    platform::audio::forceNullSink(false);
    t = wallSeconds();
    platform::audio::start();
    serverOpen.push_back(wallSeconds() - t);
  }
  qunsetenv("PULSE_SERVER");
  server.use();
  if (platform::audio::output() != platform::audio::Output::SoundServer) {
    std::fprintf(stderr, "bench_sound: the stream did not open on the private sound server\n");
    return;
  }
  const int runs = std::getenv("BENCH_SERVER_RUNS") ? std::max(1, std::atoi(std::getenv("BENCH_SERVER_RUNS"))) : 10;
  int broken = 0;
  double worstSink = 0, worstCapture = 0;
  uint64_t underruns = 0;
  for (int r = 0; r < runs; ++r) {
    waitForPause(5.0);  // each run starts from an idle, corked stream, as a user's play does
    const size_t sinkFrom = server.sink().frames();
    const uint64_t under0 = platform::audio::underruns();
    double cpu = 0, capturedSeconds = 0, playSeconds = 0;
    const std::vector<double> captured = playCaptured(f1, 0, cpu, &capturedSeconds, &playSeconds);
    platform::pumpFor(0.2);
    std::vector<float> atSink = server.sink().samples();
    atSink.erase(atSink.begin(), atSink.begin() + static_cast<std::ptrdiff_t>(std::min(atSink.size(), sinkFrom * 2)));
    const std::vector<double> heard = onsetSeconds(atSink);
    const double step = Module1::StepSeconds;
    const double pSink = percentile(errorsMs(heard, step), 0.99);
    const double pCapture = percentile(errorsMs(captured, step), 0.99);
    const uint64_t lost = platform::audio::underruns() - under0;
    underruns += lost;
    // A run is broken when a note is missing or moved anywhere, the server ran dry, or the capture
    // is shorter than the time it ran.
    const bool bad = heard.size() != static_cast<size_t>(notes) || captured.size() != static_cast<size_t>(notes) ||
                     lost > 0 || pSink > 1.5 || pCapture > 1.5 || capturedSeconds < playSeconds - 0.05;
    if (bad) ++broken;
    if (std::getenv("BENCH_DEBUG"))
      std::fprintf(stderr, "server run %d: sink %zu onsets p99 %.3f ms, capture %zu p99 %.3f ms, %.3f of %.3f s, underruns %llu\n",
                   r, heard.size(), pSink, captured.size(), pCapture, capturedSeconds, playSeconds,
                   static_cast<unsigned long long>(lost));
    worstSink = std::max(worstSink, pSink);
    worstCapture = std::max(worstCapture, pCapture);
  }
  std::printf("server_runs_broken: %d of %d\n", broken, runs);
  std::printf("server_onset_error_p99: %.3f ms\n", worstSink);
  std::printf("server_capture_onset_error_p99: %.3f ms\n", worstCapture);
  std::printf("server_underruns: %llu count\n", static_cast<unsigned long long>(underruns));

  // Idle through the server: every thread of the program, 20 s, the windows open, the benchmark's
  // own recording of the sink stopped meanwhile; and the server's own share (its null sink keeps
  // its clock running for the corked stream, which a desktop's server would suspend).
  waitForPause(5.0);
  server.sink().stop();
  QEventLoop idle;
  QTimer::singleShot(20000, &idle, &QEventLoop::quit);
  const double c0 = cpuSeconds(), w0 = wallSeconds();
  const double d0 = processCpuSeconds(server.pid());
  idle.exec();
  const double w = wallSeconds() - w0;
  std::printf("server_idle_cpu: %.2f %%\n", 100.0 * (cpuSeconds() - c0) / w);
  std::printf("server_idle_cpu_daemon: %.2f %%\n", 100.0 * (processCpuSeconds(server.pid()) - d0) / w);
  std::printf("server_idle_paused: %d flag\n", platform::audio::paused() ? 1 : 0);
  server.sink().start(server.address());
  platform::pumpFor(1.0);
  server.sink().restartTiming();
  platform::pumpFor(1.0);

  // A key after idling: from the message to its onset at the sink.
  std::vector<double> latencies;
  for (int k = 0; k < 7; ++k) {
    if (k > 0) {
      waitForPause(5.0);
      platform::pumpFor(1.0);
    }
    const size_t from = server.sink().frames();
    const double sent = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    midiOutShortMsg(Module1::MidiOutHandle, 0x7F4C99);  // the high woodblock, full velocity
    platform::pumpFor(0.5);
    std::vector<float> after = server.sink().samples();
    after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(std::min(after.size(), from * 2)));
    const std::vector<double> on = onsetSeconds(after);
    if (!on.empty()) latencies.push_back((server.sink().secondsOfFrame(static_cast<double>(from) + on[0] * kRate) - sent) * 1000);
  }
  std::printf("server_key_latency_ms: %.2f ms\n", median(latencies));
  if (std::getenv("BENCH_DEBUG"))
    for (double l : latencies) std::fprintf(stderr, "key latency %.2f ms\n", l);
  std::printf("server_startup_extra_s: %.4f s\n", median(serverOpen) - median(nullOpen));
  server.stop();
}

// ---- the busy machine ----------------------------------------------------------------------

// Busy loops on every core and a looping parallel compile, each in a process group of its own so
// it ends, compilers included, by that id.
class Load {
 public:
  ~Load() { stop(); }
  void start(const QString& folder) {
    const QString source = folder + QStringLiteral("/load.cpp");
    QFile f(source);
    if (f.open(QIODevice::WriteOnly)) {
      f.write("#include <map>\n#include <regex>\n#include <sstream>\n#include <string>\n#include <vector>\n"
              "template <int N> struct F { static int v(std::map<std::string, int>& m) {\n"
              "  std::ostringstream s; s << N; m[s.str()] = N; return F<N - 1>::v(m) + N; } };\n"
              "template <> struct F<0> { static int v(std::map<std::string, int>&) { return 0; } };\n"
              "int run(const std::string& t) { std::regex r(\"([a-z]+)([0-9]*)\"); std::map<std::string, int> m;\n"
              "  std::smatch x; if (std::regex_search(t, x, r)) m[x[1]] = 1; return F<400>::v(m); }\n");
      f.close();
    }
    const long cores = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    for (long i = 0; i < cores; ++i) spawn("while :; do :; done");
    for (int i = 0; i < 8; ++i)
      spawn(QStringLiteral("while :; do c++ -O2 -std=c++17 -c '%1' -o '%2/load%3.o'; done").arg(source, folder).arg(i).toLocal8Bit());
  }
  void stop() {
    for (pid_t pid : pids_) ::kill(-pid, SIGKILL);
    for (pid_t pid : pids_) {
      int status = 0;
      waitpid(pid, &status, 0);
    }
    pids_.clear();
  }

 private:
  void spawn(const QByteArray& command) {
    const pid_t pid = fork();
    if (pid < 0) return;
    if (pid == 0) {
      setpgid(0, 0);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
      }
      close_range(3, ~0U, 0);
      execl("/bin/sh", "sh", "-c", command.constData(), static_cast<char*>(nullptr));
      _exit(127);
    }
    setpgid(pid, pid);
    pids_.push_back(pid);
  }
  std::vector<pid_t> pids_;
};

double loadAverage() {
  QFile f(QStringLiteral("/proc/loadavg"));
  return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : 0;
}

// One path's runs: how many broke, and the worst run's p99.
struct Runs {
  int broken = 0, runs = 0;
  double worstP99 = 0;
  void add(const std::vector<double>& onsets, int notes, double step, const char* what) {
    const std::vector<double> err = errorsMs(onsets, step);
    const double p99 = percentile(err, 0.99);
    const double worst = err.empty() ? 0 : *std::max_element(err.begin(), err.end());
    const bool bad = onsets.size() != static_cast<size_t>(notes) || worst > 2.0;
    ++runs;
    if (bad) ++broken;
    worstP99 = std::max(worstP99, p99);
    if (std::getenv("BENCH_DEBUG"))
    {
      std::fprintf(stderr, "%s run %d: %zu onsets, p99 %.3f ms, max %.3f ms, load %.1f\n", what, runs, onsets.size(), p99,
                   worst, loadAverage());
      for (size_t i = 0; i < err.size(); ++i)
        if (err[i] > 2.0) std::fprintf(stderr, "  interval %zu off by %.3f ms\n", i, err[i]);
    }
  }
};

// The onsets one play leaves at the private server's sink.
std::vector<double> playAtSink(Form1* f1, platform::audio::PrivateSoundServer& server, int stallMs, uint64_t& underruns) {
  waitForPause(5.0);
  const size_t from = server.sink().frames();
  const uint64_t under0 = platform::audio::underruns();
  double cpu = 0;
  playCaptured(f1, stallMs, cpu);
  platform::pumpFor(0.2);
  std::vector<float> atSink = server.sink().samples();
  atSink.erase(atSink.begin(), atSink.begin() + static_cast<std::ptrdiff_t>(std::min(atSink.size(), from * 2)));
  underruns += platform::audio::underruns() - under0;
  return onsetSeconds(atSink);
}

void busyMode(Form1* f1, int notes, const QString& folder) {
  platform::audio::PrivateSoundServer server;
  if (!server.start()) {
    std::fprintf(stderr, "bench_sound: the private sound server did not start\n%s", qPrintable(server.log()));
    return;
  }
  server.use();
  if (platform::audio::output() != platform::audio::Output::SoundServer) {
    std::fprintf(stderr, "bench_sound: the stream did not open on the private sound server\n");
    return;
  }
  const int runs = std::getenv("BENCH_BUSY_RUNS") ? std::max(2, std::atoi(std::getenv("BENCH_BUSY_RUNS"))) : 10;
  constexpr int kStallMs = 100;
  std::printf("busy_load_before: %.1f load\n", loadAverage());
  platform::pumpFor(3.0);  // the stream is open a while before the first play, as the program's is
  Load load;
  load.start(folder);
  platform::pumpFor(3.0);
  Runs serverRuns, nullRuns, stallRuns;
  uint64_t underruns = 0;
  const bool serverToo = !std::getenv("BENCH_BUSY_NULL_ONLY");
  // The period is read after the play that sets it: the first play comes before any other.
  auto serverPlay = [&](Runs& into, int stallMs, const char* what) {
    const std::vector<double> onsets = playAtSink(f1, server, stallMs, underruns);
    into.add(onsets, notes, Module1::StepSeconds, what);
  };
  for (int r = 0; r < runs && serverToo; ++r) serverPlay(serverRuns, 0, "busy server");
  for (int r = 0; r < runs / 2 && serverToo; ++r) serverPlay(stallRuns, kStallMs, "stalled server");

  // A key after idling, from the message to its onset at the sink.
  std::vector<double> latencies;
  for (int k = 0; k < 7 && serverToo; ++k) {
    waitForPause(5.0);
    platform::pumpFor(1.0);
    const size_t from = server.sink().frames();
    const double sent = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    midiOutShortMsg(Module1::MidiOutHandle, 0x7F4C99);
    platform::pumpFor(0.5);
    std::vector<float> after = server.sink().samples();
    after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(std::min(after.size(), from * 2)));
    const std::vector<double> on = onsetSeconds(after);
    if (!on.empty()) latencies.push_back((server.sink().secondsOfFrame(static_cast<double>(from) + on[0] * kRate) - sent) * 1000);
  }
  const double loadMid = loadAverage();

  server.unuse();
  platform::audio::forceNullSink(true);
  platform::audio::start();
  platform::pumpFor(1.0);
  double cpu = 0;
  auto nullPlay = [&](Runs& into, int stallMs, const char* what) {
    const std::vector<double> onsets = playCaptured(f1, stallMs, cpu);
    into.add(onsets, notes, Module1::StepSeconds, what);
  };
  for (int r = 0; r < runs; ++r) nullPlay(nullRuns, 0, "busy null");
  for (int r = 0; r < runs - runs / 2; ++r) nullPlay(stallRuns, kStallMs, "stalled null");
  const double loadEnd = loadAverage();
  load.stop();
  server.stop();

  std::printf("busy_load: %.1f load\n", std::max(loadMid, loadEnd));
  std::printf("busy_null_runs_broken: %d of %d\n", nullRuns.broken, nullRuns.runs);
  std::printf("busy_server_runs_broken: %d of %d\n", serverRuns.broken, serverRuns.runs);
  std::printf("busy_onset_error_p99: %.3f ms\n", std::max(nullRuns.worstP99, serverRuns.worstP99));
  std::printf("busy_server_underruns: %llu count\n", static_cast<unsigned long long>(underruns));
  std::printf("busy_key_latency_ms: %.2f ms\n", median(latencies));
  std::printf("busy_key_latency_max_ms: %.2f ms\n", latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end()));
  std::printf("busy_stall_runs_broken: %d of %d\n", stallRuns.broken, stallRuns.runs);
  std::printf("busy_stall_onset_error_p99: %.3f ms\n", stallRuns.worstP99);
}

// The exported file through FluidSynth's own player, rendered offline.
std::vector<double> referenceRender(const QString& midiPath, const QString& soundFont) {
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setnum(settings, "synth.sample-rate", kRate);
  fluid_settings_setstr(settings, "player.timing-source", "sample");
  fluid_synth_t* synth = new_fluid_synth(settings);
  fluid_synth_sfload(synth, QFile::encodeName(soundFont).constData(), 1);
  fluid_player_t* player = new_fluid_player(synth);
  fluid_player_add(player, QFile::encodeName(midiPath).constData());
  fluid_player_play(player);
  std::vector<float> out;
  std::vector<float> block(512 * 2);
  while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING && out.size() < static_cast<size_t>(kRate) * 2 * 120) {
    fluid_synth_write_float(synth, 512, block.data(), 0, 2, block.data(), 1, 2);
    out.insert(out.end(), block.begin(), block.end());
  }
  delete_fluid_player(player);
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  return onsetSeconds(out);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  bench::Studio studio(bench::Studio::Clock::Real);
  QTemporaryDir& dir = studio.dir;

  Form3* f3 = Form3::instance();
  Form1* f1 = Form1::instance();
  for (int i = 0; i < 5; ++i) platform::DoEvents();
  using namespace Module1;
  midiOutClose(MidiOutHandle);
  if (midiOutOpen(MidiOutHandle, 0) != MMSYSERR_NOERROR || !platform::synth::hasSoundFont()) {
    std::fprintf(stderr, "bench_sound: the built-in synthesizer has no SoundFont\n");
    return 1;
  }
  f1->ClearNoteArrays();
  VolumeArray.fill(127);
  for (auto* h : f3->TrackHide) h->SetValue(0);
  for (int c = 0; c < 2 * kNotes; c += 2) {
    NoteArray.set(0, c, 60);
    InstrumentArray.set(0, c, 128 + 76 - 35);  // the high woodblock
  }
  Tempo = 300;
  ShowPlayPosition = -1;

  if (std::getenv("BENCH_BUSY")) {
    if (!platform::audio::PrivateSoundServer::installed()) {
      std::fprintf(stderr, "bench_sound: the busy mode needs pulseaudio\n");
      return 1;
    }
    constexpr int kBusyNotes = 200;
    for (int c = 0; c < 2 * kBusyNotes; c += 2) {
      NoteArray.set(0, c, 60);
      InstrumentArray.set(0, c, 128 + 76 - 35);
    }
    busyMode(f1, kBusyNotes, dir.path());
    Form1::unloadForm();
    Form3::unloadForm();
    platform::destroyPendingNow();
    platform::midi::shutdown();
    return 0;
  }

  double cpuPlain = 0, cpuStalled = 0;
  if (std::getenv("BENCH_IDLE_AUDIO_ONLY")) {
    Form1::unloadForm();
    Form3::unloadForm();
    platform::destroyPendingNow();
    platform::pumpFor(0.5);
    QEventLoop idle;
    QTimer::singleShot(5000, &idle, &QEventLoop::quit);
    const double c0 = cpuSeconds(), w0 = wallSeconds();
    idle.exec();
    std::printf("idle_cpu_audio_only: %.2f %%\n", 100.0 * (cpuSeconds() - c0) / (wallSeconds() - w0));
    return 0;
  }
  const std::vector<double> plain = playCaptured(f1, 0, cpuPlain);
  const double step = StepSeconds;
  const std::vector<double> stalled = playCaptured(f1, 20, cpuStalled);
  printErrors("onset_error", plain, step);
  printErrors("onset_error_stalled", stalled, step);

  f1->ScorePath = dir.path() + QStringLiteral("/bench.mid");
  if (f1->MidiFile()) {
    // The file keeps its own tempo, rounded as the exporter writes it: measured against its grid.
    const std::vector<double> ref = referenceRender(f1->ScorePath, platform::synth::loadedSoundFont());
    std::vector<double> intervals;
    for (size_t i = 1; i < ref.size(); ++i) intervals.push_back(ref[i] - ref[i - 1]);
    const double fileStep = percentile(intervals, 0.5) / 2;
    std::printf("reference_column_period: %.3f ms\n", fileStep * 1000);
    printErrors("onset_error_reference", ref, fileStep);
  }
  std::printf("play_cpu: %.2f %%\n", cpuPlain);

  // Idle: the main window, the setup toolbar and the keyboard window open, nothing playing.
  if (!std::getenv("BENCH_IDLE_AUDIO_ONLY")) {  // the audio path's own share, for comparison
    frmsynth::instance()->show();
    f1->show();
    f3->show();
  }
  platform::pumpFor(1.0);  // tails of the plays die away
  QEventLoop loop;
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  const double cpu0 = cpuSeconds();
  const double wall0 = wallSeconds();
  loop.exec();
  std::printf("idle_cpu: %.2f %%\n", 100.0 * (cpuSeconds() - cpu0) / (wallSeconds() - wall0));
  std::printf("synth_idle: %d flag\n", platform::synth::idle() ? 1 : 0);

  if (platform::audio::PrivateSoundServer::installed() && !std::getenv("BENCH_NO_SERVER")) {
    constexpr int kServerNotes = 200;
    for (int c = 0; c < 2 * kServerNotes; c += 2) {
      NoteArray.set(0, c, 60);
      InstrumentArray.set(0, c, 128 + 76 - 35);
    }
    serverMode(f1, kServerNotes);
  }

  frmsynth::unloadForm();
  Form1::unloadForm();
  Form3::unloadForm();
  platform::destroyPendingNow();
  platform::midi::shutdown();
  return 0;
}
