#include "platform/Audio.h"

#include "platform/AudioOutput.h"
#include "platform/SoundLibs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>

#include <alsa/asoundlib.h>
#include <dirent.h>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <link.h>
#include <portaudio.h>

#include <QCoreApplication>
#include <QThread>

// Leak reports (the sanitizer build) need ALSA's plugins kept loaded; the program itself does not.
#if defined(__SANITIZE_ADDRESS__)
#define MELLORA_KEEP_ALSA_PLUGINS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MELLORA_KEEP_ALSA_PLUGINS 1
#endif
#endif

namespace platform::audio {
namespace {

constexpr int kNullBlock = 512;     // frames per render call of the null sink
constexpr int kLowLatencyBlock = 256;  // the device's buffer when it takes a low latency
constexpr int kMiddleBlock = 512;      // a bridge that stalls on the shortest often takes this
constexpr int kFallbackBlock = 1024;   // at least this with the device's own buffer
constexpr int kMaxBlock = 8192;        // a render call asking for more is split
constexpr int kIdleSleepMs = 35;       // the null sink's longer sleep while nothing sounds
constexpr int kRealtimePriority = 4;

// Who may touch each field: [ui] the user-interface thread only; [audio] the thread that renders
// (the null sink's, PortAudio's callback or the sound server's, one at a time), inside a pass
// where it reads what the interface thread frees; [both] atomics either side reads and writes.
struct State {
  // [both] Published by the interface thread, read by the audio thread inside a pass only.
  std::array<std::atomic<Source*>, kMaxSources> slots{};
  // [both] Steady-clock nanoseconds each slot's source joined: a paused stream's time passes for
  // a source only from then.
  std::array<std::atomic<int64_t>, kMaxSources> joinedAt{};
  // [both] Odd while the audio thread is in a pass (see Pass), so a remover can wait for the one
  // pass that may still hold its source.
  std::atomic<uint64_t> epoch{0};
  std::vector<float> scratch = std::vector<float>(static_cast<size_t>(kMaxBlock) * kChannels);  // [audio]
  double blockDue = 0;  // [audio] blockDueSeconds() of the block being mixed

  bool running = false;         // [ui]
  bool forced = false;          // [ui]
  bool paInitialized = false;   // [ui]
  bool paUnavailable = false;   // [ui] initialisation failed once: do not try again in this run
  bool exitHookSet = false;     // [ui]
  PaStream* stream = nullptr;   // [ui]
  std::atomic<Output> output{Output::None};  // [both] written by the interface thread
  std::atomic<int> block{kNullBlock};        // [both] written by the interface thread
  std::atomic<int> lead{kNullBlock};         // [both] written by the interface thread
  std::atomic<int> largestCall{0};  // [both] the most frames one device callback asked for
  std::atomic<bool> lowLatency{false};       // [both] written by the interface thread

  std::thread nullThread;  // [ui] started and joined by the interface thread
  std::mutex stopMutex;    // only for the null sink's sleep; the render runs outside it
  std::condition_variable stopCv;
  std::atomic<bool> stopRequested{false};  // [both] set by the interface thread
  std::atomic<bool> wake{false};           // [both] set by the interface thread, taken by the null sink

  std::atomic<uint64_t> frames{0};  // [both] counted by the audio thread
  std::atomic<uint64_t> starts{0};  // [both] counted by the interface thread
  // [both] While the stream stands still (set by the audio thread): the steady-clock nanoseconds
  // its next frame was due, and the frame count it stopped at.
  std::atomic<int64_t> pausedAt{0};
  std::atomic<uint64_t> pausedFrames{0};
  std::atomic<int64_t> captureStartedAt{0};  // [both] steady-clock nanoseconds of the last startCapture

  std::atomic<bool> capturing{false};  // [both] set by the interface thread, read inside a pass
  // [both] Interleaved samples: the audio thread pushes inside a pass, the interface thread
  // drains; only the interface thread resets it, once no pass holds it.
  SpscQueue<float> ring;
  std::atomic<uint64_t> dropped{0};  // [both] counted by the audio thread

  std::atomic<std::thread::id> interfaceThread{};  // [both] checked builds: set by the first caller
};

// Never destroyed: the exit hook stops the audio thread, and sources may still unregister after it.
State& st() {
  static State* s = new State;
  return *s;
}

bool nullForcedByEnvironment() {
  const char* v = std::getenv("MELLORA_AUDIO");
  return v && std::strcmp(v, "null") == 0;
}

int64_t steadyNanos(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

int64_t framesOf(int64_t ns) { return ns > 0 ? ns * kSampleRate / 1000000000LL : 0; }

// The contract the pass and the slots rely on, checked in the test and sanitizer builds: one
// thread renders at a time, and the calls that publish or free what it reads run on the
// interface thread.
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MELLORA_AUDIO_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define MELLORA_AUDIO_CHECKS 1
#endif
#endif

// The interface thread: the application's, or, with no application, the first that calls.
void checkInterfaceThread([[maybe_unused]] State& s, [[maybe_unused]] const char* call) {
#ifdef MELLORA_AUDIO_CHECKS
  std::thread::id expected{};
  const std::thread::id self = std::this_thread::get_id();
  if (QCoreApplication* app = QCoreApplication::instance()) {
    if (QThread::currentThread() == app->thread()) return;
  } else if (s.interfaceThread.compare_exchange_strong(expected, self) || expected == self) {
    return;
  }
  qFatal("audio: %s called off the interface thread", call);
#endif
}

// Everything the audio thread does with a source or the capture ring happens while a Pass lives.
class Pass {
 public:
  explicit Pass(State& s) : s_(s) {
    [[maybe_unused]] const uint64_t before = s_.epoch.fetch_add(1);  // odd: in a pass
#ifdef MELLORA_AUDIO_CHECKS
    if (before & 1) qFatal("audio: two threads render at once");
#endif
  }
  ~Pass() { s_.epoch.fetch_add(1); }
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

 private:
  State& s_;
};

// Returns once no pass that began before the call is still running. The caller has already
// unpublished what it frees (a slot, the capturing flag), so a later pass cannot see it.
void waitForPass(State& s) {
  const uint64_t e = s.epoch.load();
  if ((e & 1) == 0) return;
  while (s.epoch.load() == e) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void pushCapture(State& s, const float* data, size_t samples) {
  const size_t pushed = s.ring.pushMany(data, samples);
  if (pushed < samples) s.dropped.fetch_add((samples - pushed) / kChannels, std::memory_order_relaxed);
}

// Silence for a capture while the stream stood still. Inside a pass.
void pushCaptureSilence(State& s, int64_t frames) {
  std::fill(s.scratch.begin(), s.scratch.end(), 0.0f);
  while (frames > 0) {
    const int64_t n = std::min<int64_t>(frames, kMaxBlock);
    pushCapture(s, s.scratch.data(), static_cast<size_t>(n) * kChannels);
    frames -= n;
  }
}

bool allSourcesIdle(State& s) {
  const Pass pass(s);
  for (std::atomic<Source*>& slot : s.slots) {
    const Source* src = slot.load();
    if (src && !src->idle()) return false;
  }
  return true;
}

// Mixes every source into out and hands the mix to a running capture, in one pass.
void mixSources(State& s, float* out, int frames, int64_t dueNs) {
  const Pass pass(s);
  for (int done = 0; done < frames;) {
    const int n = std::min(kMaxBlock, frames - done);
    float* dst = out + static_cast<size_t>(done) * kChannels;
    const size_t samples = static_cast<size_t>(n) * kChannels;
    s.blockDue = static_cast<double>(dueNs) / 1e9 + static_cast<double>(done) / kSampleRate;
    std::fill(dst, dst + samples, 0.0f);
    for (std::atomic<Source*>& slot : s.slots) {
      Source* src = slot.load();
      if (!src) continue;
      std::fill(s.scratch.begin(), s.scratch.begin() + static_cast<std::ptrdiff_t>(samples), 0.0f);
      src->render(s.scratch.data(), n);
      for (size_t i = 0; i < samples; ++i) dst[i] += s.scratch[i];
    }
    for (size_t i = 0; i < samples; ++i) dst[i] = std::clamp(dst[i], -1.0f, 1.0f);
    done += n;
  }
  if (s.capturing.load()) pushCapture(s, out, static_cast<size_t>(frames) * kChannels);
}

// Renders `frames` frames of the mix into out; the first is due at dueNs. Runs on the audio thread.
void mix(float* out, int frames, int64_t dueNs) {
  State& s = st();
  mixSources(s, out, frames, dueNs);
  s.frames.fetch_add(static_cast<uint64_t>(frames));
}

int paCallback(const void*, void* output, unsigned long frameCount, const PaStreamCallbackTimeInfo*,
               PaStreamCallbackFlags, void*) {
  State& s = st();
  static thread_local bool raised = false;
  if (!raised) {
    raised = true;
    detail::raiseThreadPriority();
  }
  const int n = static_cast<int>(frameCount);
  if (n > s.largestCall.load(std::memory_order_relaxed)) s.largestCall.store(n, std::memory_order_relaxed);
  mix(static_cast<float*>(output), n, steadyNanos(std::chrono::steady_clock::now()));
  return paContinue;
}

// Tells every source how long the stream stood still, from `from` (or its joining, when later) to
// `to`, in steady-clock nanoseconds; a running capture gets the silence of the time since it
// started (or since `from`). Returns the frames from `from`. Runs on the audio thread.
int64_t skipAll(State& s, int64_t from, int64_t to) {
  const Pass pass(s);
  for (size_t i = 0; i < s.slots.size(); ++i)
    if (Source* src = s.slots[i].load()) src->skip(framesOf(to - std::max(from, s.joinedAt[i].load())));
  if (s.capturing.load()) pushCaptureSilence(s, framesOf(to - std::max(from, s.captureStartedAt.load())));
  return framesOf(to - from);
}

// The null sink: renders block after block at the stream rate and throws the sound away.
void nullLoop() {
  State& s = st();
  detail::raiseThreadPriority();
  using clock = std::chrono::steady_clock;
  std::vector<float> buffer(static_cast<size_t>(kNullBlock) * kChannels);
  clock::time_point base = clock::now();
  uint64_t blocks = 0;
  auto dueOf = [&base](uint64_t n) {
    return base + std::chrono::nanoseconds(static_cast<int64_t>(n * kNullBlock * 1000000000ULL / kSampleRate));
  };
  while (!s.stopRequested.load()) {
    const bool pause = !s.capturing.load() && allSourcesIdle(s);
    if (pause && blocks > 0) {
      // Nothing sounds and nothing records: sleep until a message (or a capture) comes, then go
      // on from then, the sources' frame counts moved on by the time that passed.
      const clock::time_point due = dueOf(blocks);
      s.pausedFrames.store(s.frames.load());
      s.pausedAt.store(std::max<int64_t>(1, steadyNanos(due)));
      {
        std::unique_lock<std::mutex> lock(s.stopMutex);
        s.stopCv.wait(lock, [&s] { return s.stopRequested.load() || s.wake.exchange(false) || s.capturing.load(); });
      }
      // A capture that woke it gets its silence from the moment it started, however late the
      // thread runs: only the time before is skipped, the rest is rendered in one go.
      clock::time_point resume = clock::now();
      if (s.capturing.load()) {
        const clock::time_point started{std::chrono::nanoseconds(s.captureStartedAt.load())};
        resume = std::max(due, std::min(resume, started));
      }
      const int64_t skipped = skipAll(s, steadyNanos(due), steadyNanos(resume));
      s.frames.fetch_add(static_cast<uint64_t>(skipped));
      s.pausedAt.store(0);
      base = resume;
      blocks = 0;
      continue;
    }
    mix(buffer.data(), kNullBlock, steadyNanos(dueOf(blocks)));
    ++blocks;
    clock::time_point next = dueOf(blocks);
    // Far behind (a stalled machine, a debugger): go on from now rather than rendering a burst.
    if (clock::now() - next > std::chrono::milliseconds(200)) {
      base = clock::now();
      blocks = 0;
      next = base;
    }
    if (clock::now() >= next) continue;  // catching up after an idle sleep
    const bool idle = allSourcesIdle(s);
    std::unique_lock<std::mutex> lock(s.stopMutex);
    // Nothing sounds (a capture runs): sleep longer and render the silence in one go after; a
    // message cuts the sleep short.
    if (idle)
      s.stopCv.wait_until(lock, next + std::chrono::milliseconds(kIdleSleepMs),
                          [&s] { return s.stopRequested.load() || s.wake.exchange(false); });
    // A wake never renders a block before its time: the stream would run ahead of the clock, and
    // the send times mapped through it would shift when it fell back.
    s.stopCv.wait_until(lock, next, [&s] { return s.stopRequested.load(); });
  }
}

// Opens and starts the default device with the given buffer (0: the device's choice). With
// `checkPace`, the stream must also keep pace with the clock: some ALSA bridges accept a short
// buffer and then stall.
bool tryOpen(State& s, PaDeviceIndex device, double latency, int block, bool checkPace) {
  PaStreamParameters out{};
  out.device = device;
  out.channelCount = kChannels;
  out.sampleFormat = paFloat32;
  out.suggestedLatency = latency;
  PaStream* stream = nullptr;
  const unsigned long perBuffer = block > 0 ? static_cast<unsigned long>(block) : paFramesPerBufferUnspecified;
  if (Pa_OpenStream(&stream, nullptr, &out, kSampleRate, perBuffer, paNoFlag, paCallback, nullptr) != paNoError)
    return false;
  s.frames = 0;
  s.largestCall = 0;
  if (Pa_StartStream(stream) != paNoError) {
    Pa_CloseStream(stream);
    return false;
  }
  // A device takes a moment to start a stream.
  for (int i = 0; i < 200 && s.frames.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  bool ok = s.frames.load() > 0;
  if (ok && checkPace) {
    // Past its start, a short buffer that stalls falls far behind the clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const uint64_t first = s.frames.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ok = s.frames.load() - first >= static_cast<uint64_t>(kSampleRate * 0.2 * 0.6);
  }
  if (!ok) {
    Pa_AbortStream(stream);
    Pa_CloseStream(stream);
    qCDebug(soundLog, "audio device did not play with a buffer of %d frames", block);
    return false;
  }
  s.stream = stream;
  s.block = block > 0 ? block : std::max(kFallbackBlock, s.largestCall.load());
  s.lead = s.block.load();
  return true;
}

#ifdef MELLORA_KEEP_ALSA_PLUGINS
// ALSA unloads the plugins it loaded for a device when PortAudio terminates. Keeping them loaded
// until exit lets leak reports name the library an allocation came from.
void keepAlsaPluginsLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "libasound_module_")) {
          if (void* h = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(h);
        }
        return 0;
      },
      nullptr);
}

// PortAudio opens every device ALSA's configuration names while it looks for devices, loading
// and unloading their plugins, some of which leak when nothing answers. Loaded once for the whole
// run instead, they stay, and leak reports can name them. Costly (every plugin and what it pulls
// in), so only in the leak-checked build.
void preloadAlsaPlugins() {
  static const bool done = [] {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&snd_pcm_open), &info) || !info.dli_fname) return true;
    std::string dir = info.dli_fname;
    dir = dir.substr(0, dir.find_last_of('/') + 1) + "alsa-lib";
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        const bool device = name.rfind("libasound_module_pcm_", 0) == 0 || name.rfind("libasound_module_ctl_", 0) == 0 ||
                            name.rfind("libasound_module_conf_", 0) == 0;
        if (device && name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
          dlopen((dir + "/" + name).c_str(), RTLD_LAZY | RTLD_NODELETE);
      }
      closedir(d);
    }
    return true;
  }();
  (void)done;
}
#else
void keepAlsaPluginsLoaded() {}
void preloadAlsaPlugins() {}
#endif

bool openDevice(State& s) {
  if (s.paUnavailable) return false;
  quietSoundLibraries();
  preloadAlsaPlugins();
  if (!s.paInitialized) {
    if (Pa_Initialize() != paNoError) {
      s.paUnavailable = true;
      qCDebug(soundLog, "PortAudio did not initialise");
      return false;
    }
    s.paInitialized = true;
  }
  const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
  const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
  if (!info) {
    qCDebug(soundLog, "no default audio output device");
    return false;
  }
  // A low latency so the keyboard window plays live; the larger buffer where the device refuses.
  const bool low = tryOpen(s, device, std::max(info->defaultLowOutputLatency, 0.010), kLowLatencyBlock, true) ||
                   tryOpen(s, device, std::max(info->defaultLowOutputLatency, 0.025), kMiddleBlock, true);
  s.lowLatency = low;
  const bool opened = low || tryOpen(s, device, info->defaultHighOutputLatency, 0, false);
  keepAlsaPluginsLoaded();
  return opened;
}

void startNullSink(State& s) {
  s.stopRequested = false;
  s.block = kNullBlock;
  s.lead = kNullBlock;
  s.lowLatency = false;
  s.nullThread = std::thread(nullLoop);
}

void stopStream(State& s) {
  if (!s.running) return;
  if (s.output.load() == Output::SoundServer) detail::serverClose();
  if (s.stream) {
    Pa_StopStream(s.stream);
    Pa_CloseStream(s.stream);
    s.stream = nullptr;
  }
  if (s.nullThread.joinable()) {
    {
      std::lock_guard<std::mutex> lock(s.stopMutex);
      s.stopRequested = true;
    }
    s.stopCv.notify_all();
    s.nullThread.join();
  }
  s.pausedAt = 0;
  s.running = false;
  s.output = Output::None;
}

}  // namespace

namespace detail {

void mixBlock(float* out, int frames, int64_t dueNs) { mix(out, frames, dueNs); }

bool mayPause() {
  State& s = st();
  return !s.capturing.load() && allSourcesIdle(s);
}

void pausedFrom(int64_t dueNs) {
  State& s = st();
  s.pausedFrames.store(s.frames.load());
  s.pausedAt.store(std::max<int64_t>(1, dueNs));
}

void resumedAt(int64_t dueNs) {
  State& s = st();
  const int64_t from = s.pausedAt.load();
  if (from == 0) return;
  if (dueNs > from) s.frames.fetch_add(static_cast<uint64_t>(skipAll(s, from, dueNs)));
  s.pausedAt.store(0);
}

int64_t steadyNowNs() { return steadyNanos(std::chrono::steady_clock::now()); }

void raiseThreadPriority() {
  // Below the sound server's own threads, above every ordinary one: a busy machine's loops and
  // builds no longer delay the mix. Needs the right (CAP_SYS_NICE, or an rtprio limit, as an
  // audio group gives); without it the thread stays as it was.
  sched_param param{};
  param.sched_priority = std::min(kRealtimePriority, sched_get_priority_max(SCHED_RR));
  const int err = pthread_setschedparam(pthread_self(), SCHED_RR, &param);
  if (err != 0) qCDebug(soundLog, "the audio thread keeps its normal priority: %s", std::strerror(err));
}

}  // namespace detail

void start() {
  State& s = st();
  checkInterfaceThread(s, "start");
  if (s.running) return;
  if (!s.exitHookSet) {
    s.exitHookSet = true;
    std::atexit([] { shutdown(); });
  }
  s.frames = 0;
  s.pausedAt = 0;
  s.starts.fetch_add(1);
  const bool wantNull = s.forced || nullForcedByEnvironment();
  detail::ServerStream granted;
  if (!wantNull && detail::serverOpen(granted)) {
    s.block = granted.blockFrames;
    s.lead = granted.leadFrames;
    s.lowLatency = true;
    s.output = Output::SoundServer;
  } else if (!wantNull && openDevice(s)) {
    s.output = Output::Device;
  } else {
    s.frames = 0;
    startNullSink(s);
    s.output = Output::NullSink;
  }
  s.running = true;
}

bool running() { return st().running; }
Output output() { return st().output.load(); }
bool usingNullSink() { return st().output.load() == Output::NullSink; }
int blockFrames() {
  const State& s = st();
  if (s.output.load() == Output::Device) return std::max(s.block.load(), s.largestCall.load());
  return s.block.load();
}
int leadFrames() {
  const State& s = st();
  if (s.output.load() == Output::Device) return std::max(s.lead.load(), s.largestCall.load());
  return s.lead.load();
}
double blockDueSeconds() { return st().blockDue; }
uint64_t streamStarts() { return st().starts.load(); }
bool lowLatency() { return st().running && st().lowLatency.load(); }
uint64_t underruns() { return output() == Output::SoundServer ? detail::serverUnderruns() : 0; }

bool paused() {
  State& s = st();
  if (s.output.load() == Output::SoundServer) return detail::serverPaused();
  return s.pausedAt.load() != 0;
}

void forceNullSink(bool on) {
  State& s = st();
  s.forced = on;
  if (s.running && usingNullSink() != (on || nullForcedByEnvironment())) {
    stopStream(s);
    start();
  }
}

void shutdown() {
  State& s = st();
  stopStream(s);
  if (s.paInitialized) {
    Pa_Terminate();
    s.paInitialized = false;
  }
  stopCapture();
  s.ring.reset(0);
}

bool addSource(Source* source) {
  State& s = st();
  checkInterfaceThread(s, "addSource");
  bool added = source == nullptr;
  if (source) {
    for (auto& slot : s.slots)
      if (slot.load() == source) added = true;
    for (size_t i = 0; i < s.slots.size() && !added; ++i) {
      if (s.slots[i].load()) continue;
      s.joinedAt[i].store(steadyNanos(std::chrono::steady_clock::now()));
      Source* expected = nullptr;
      added = s.slots[i].compare_exchange_strong(expected, source);
    }
  }
  start();
  if (source) wake();  // a new source may sound: a paused stream goes on
  return added;
}

void removeSource(Source* source) {
  State& s = st();
  checkInterfaceThread(s, "removeSource");
  if (!source) return;
  bool found = false;
  for (auto& slot : s.slots) {
    Source* expected = source;
    found = slot.compare_exchange_strong(expected, nullptr) || found;
  }
  if (found) waitForPass(s);
}

uint64_t framesRendered() {
  State& s = st();
  const uint64_t frames = s.frames.load();
  const int64_t pausedAt = s.pausedAt.load();
  if (pausedAt == 0) return frames;
  const int64_t since = steadyNanos(std::chrono::steady_clock::now()) - pausedAt;
  const uint64_t standing = s.pausedFrames.load() + static_cast<uint64_t>(framesOf(since));
  return std::max(frames, standing);
}

void wake() {
  State& s = st();
  checkInterfaceThread(s, "wake");
  if (s.output.load() == Output::SoundServer) {
    if (detail::serverLost()) {
      // A server that ended or restarted: open the stream again, there or on the next output.
      qCDebug(soundLog, "the sound server went away; opening the stream again");
      stopStream(s);
      start();
      if (s.output.load() != Output::SoundServer) wake();
      return;
    }
    detail::serverWake();
    return;
  }
  if (!s.nullThread.joinable()) return;
  {
    // Under the lock: a null sink about to pause sees the flag or gets the notification.
    std::lock_guard<std::mutex> lock(s.stopMutex);
    s.wake.store(true);
  }
  s.stopCv.notify_all();
}

void startCapture(double seconds) {
  State& s = st();
  checkInterfaceThread(s, "startCapture");
  const double secs = std::clamp(seconds, 0.1, 600.0);
  s.capturing.store(false);
  waitForPass(s);  // the audio thread is out of the ring before it is replaced
  s.ring.reset(static_cast<size_t>(secs * kSampleRate) * kChannels);
  s.dropped = 0;
  s.captureStartedAt.store(steadyNanos(std::chrono::steady_clock::now()));
  s.capturing.store(true);
  wake();  // a paused stream renders again, so the capture gets every frame
}

void stopCapture() { st().capturing.store(false); }

bool capturing() { return st().capturing.load(); }

size_t drainCapture(std::vector<float>& out) {
  State& s = st();
  const size_t fill = s.ring.size() / kChannels * kChannels;
  if (fill == 0) return 0;
  const size_t old = out.size();
  out.resize(old + fill);
  const size_t got = s.ring.popMany(out.data() + old, fill);
  out.resize(old + got);
  return got / kChannels;
}

uint64_t captureDroppedFrames() { return st().dropped.load(); }

}  // namespace platform::audio
