#include "platform/Audio.h"

#include "platform/SoundLibs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <portaudio.h>

namespace platform::audio {
namespace {

constexpr int kBlock = 256;  // frames per render call of the null sink

struct State {
  // Held by the audio thread while it mixes, so a removed source is never called afterwards.
  std::mutex mixMutex;
  std::vector<Source*> sources;
  std::vector<float> scratch = std::vector<float>(kBlock * kChannels);

  bool running = false;  // user-interface thread only
  bool nullSink = false;
  bool forced = false;
  bool paInitialized = false;
  bool paUnavailable = false;  // initialisation failed once: do not try again in this run
  bool exitHookSet = false;
  PaStream* stream = nullptr;

  std::thread nullThread;
  std::mutex stopMutex;
  std::condition_variable stopCv;
  bool stopRequested = false;

  std::atomic<uint64_t> frames{0};

  std::atomic<bool> capturing{false};
  std::mutex capMutex;
  std::vector<float> ring;  // interleaved samples
  size_t ringRead = 0;      // in samples
  size_t ringFill = 0;      // in samples
  std::atomic<uint64_t> dropped{0};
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

void pushCapture(State& s, const float* data, size_t samples) {
  std::lock_guard<std::mutex> lock(s.capMutex);
  const size_t cap = s.ring.size();
  if (cap == 0) return;
  const size_t room = cap - s.ringFill;
  const size_t take = std::min(room, samples);
  size_t write = (s.ringRead + s.ringFill) % cap;
  for (size_t done = 0; done < take;) {
    const size_t n = std::min(take - done, cap - write);
    std::memcpy(s.ring.data() + write, data + done, n * sizeof(float));
    done += n;
    write = (write + n) % cap;
  }
  s.ringFill += take;
  if (take < samples) s.dropped += (samples - take) / kChannels;
}

// Renders `frames` frames of the mix into out. Runs on the audio thread.
void mix(float* out, int frames) {
  State& s = st();
  {
    std::lock_guard<std::mutex> lock(s.mixMutex);
    for (int done = 0; done < frames;) {
      const int n = std::min(kBlock, frames - done);
      float* dst = out + static_cast<size_t>(done) * kChannels;
      std::fill(dst, dst + n * kChannels, 0.0f);
      for (Source* src : s.sources) {
        std::fill(s.scratch.begin(), s.scratch.begin() + n * kChannels, 0.0f);
        src->render(s.scratch.data(), n);
        for (int i = 0; i < n * kChannels; ++i) dst[i] += s.scratch[static_cast<size_t>(i)];
      }
      for (int i = 0; i < n * kChannels; ++i) dst[i] = std::clamp(dst[i], -1.0f, 1.0f);
      done += n;
    }
  }
  s.frames += static_cast<uint64_t>(frames);
  if (s.capturing.load(std::memory_order_acquire))
    pushCapture(s, out, static_cast<size_t>(frames) * kChannels);
}

int paCallback(const void*, void* output, unsigned long frameCount, const PaStreamCallbackTimeInfo*,
               PaStreamCallbackFlags, void*) {
  mix(static_cast<float*>(output), static_cast<int>(frameCount));
  return paContinue;
}

// The null sink: renders block after block at the stream rate and throws the sound away.
void nullLoop() {
  State& s = st();
  using clock = std::chrono::steady_clock;
  std::vector<float> buffer(kBlock * kChannels);
  clock::time_point base = clock::now();
  uint64_t blocks = 0;
  std::unique_lock<std::mutex> lock(s.stopMutex);
  while (!s.stopRequested) {
    lock.unlock();
    mix(buffer.data(), kBlock);
    lock.lock();
    ++blocks;
    clock::time_point next =
        base + std::chrono::nanoseconds(static_cast<int64_t>(blocks * kBlock * 1000000000ULL / kSampleRate));
    // Far behind (a stalled machine, a debugger): go on from now rather than rendering a burst.
    if (clock::now() - next > std::chrono::milliseconds(200)) {
      base = clock::now();
      blocks = 0;
      next = base;
    }
    s.stopCv.wait_until(lock, next, [&s] { return s.stopRequested; });
  }
}

// Some host APIs (JACK, ALSA's configuration) write straight to stderr when they find no server or
// no card; that noise stays out of the terminal while PortAudio looks for devices.
bool openDevice(State& s) {
  if (s.paUnavailable) return false;
  quietSoundLibraries();
  StderrSilenced quiet;
  if (!s.paInitialized) {
    if (Pa_Initialize() != paNoError) {
      s.paUnavailable = true;
      return false;
    }
    s.paInitialized = true;
  }
  const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
  const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
  if (!info) return false;
  PaStreamParameters out{};
  out.device = device;
  out.channelCount = kChannels;
  out.sampleFormat = paFloat32;
  // Short buffers stall some ALSA plugins (the PulseAudio bridge among them); the default high
  // latency plays steadily everywhere, and a key press still sounds within a few tens of ms.
  out.suggestedLatency = info->defaultHighOutputLatency;
  PaStream* stream = nullptr;
  if (Pa_OpenStream(&stream, nullptr, &out, kSampleRate, paFramesPerBufferUnspecified, paNoFlag, paCallback,
                    nullptr) != paNoError)
    return false;
  if (Pa_StartStream(stream) != paNoError) {
    Pa_CloseStream(stream);
    return false;
  }
  s.stream = stream;
  return true;
}

void startNullSink(State& s) {
  {
    std::lock_guard<std::mutex> lock(s.stopMutex);
    s.stopRequested = false;
  }
  s.nullThread = std::thread(nullLoop);
}

void stopStream(State& s) {
  if (!s.running) return;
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
  s.running = false;
  s.nullSink = false;
}

}  // namespace

void start() {
  State& s = st();
  if (s.running) return;
  if (!s.exitHookSet) {
    s.exitHookSet = true;
    std::atexit([] { shutdown(); });
  }
  s.frames = 0;
  const bool wantNull = s.forced || nullForcedByEnvironment();
  if (!wantNull && openDevice(s)) {
    s.nullSink = false;
  } else {
    startNullSink(s);
    s.nullSink = true;
  }
  s.running = true;
}

bool running() { return st().running; }
bool usingNullSink() { return st().running && st().nullSink; }

void forceNullSink(bool on) {
  State& s = st();
  s.forced = on;
  if (s.running && s.nullSink != (on || nullForcedByEnvironment())) {
    stopStream(s);
    start();
  }
}

void shutdown() {
  State& s = st();
  stopStream(s);
  if (s.paInitialized) {
    StderrSilenced quiet;
    Pa_Terminate();
    s.paInitialized = false;
  }
  stopCapture();
  std::lock_guard<std::mutex> lock(s.capMutex);
  std::vector<float>().swap(s.ring);
  s.ringRead = s.ringFill = 0;
}

void addSource(Source* source) {
  State& s = st();
  if (source) {
    std::lock_guard<std::mutex> lock(s.mixMutex);
    if (std::find(s.sources.begin(), s.sources.end(), source) == s.sources.end()) s.sources.push_back(source);
  }
  start();
}

void removeSource(Source* source) {
  State& s = st();
  std::lock_guard<std::mutex> lock(s.mixMutex);
  s.sources.erase(std::remove(s.sources.begin(), s.sources.end(), source), s.sources.end());
}

uint64_t framesRendered() { return st().frames.load(); }

void startCapture(double seconds) {
  State& s = st();
  const double secs = std::clamp(seconds, 0.1, 600.0);
  std::vector<float> ring(static_cast<size_t>(secs * kSampleRate) * kChannels);
  {
    std::lock_guard<std::mutex> lock(s.capMutex);
    s.ring.swap(ring);
    s.ringRead = s.ringFill = 0;
    s.dropped = 0;
  }
  s.capturing.store(true, std::memory_order_release);
}

void stopCapture() { st().capturing.store(false, std::memory_order_release); }

bool capturing() { return st().capturing.load(); }

size_t drainCapture(std::vector<float>& out) {
  State& s = st();
  std::lock_guard<std::mutex> lock(s.capMutex);
  const size_t cap = s.ring.size();
  const size_t fill = s.ringFill;
  if (cap == 0 || fill == 0) return 0;
  out.reserve(out.size() + fill);
  const size_t first = std::min(fill, cap - s.ringRead);
  out.insert(out.end(), s.ring.begin() + static_cast<std::ptrdiff_t>(s.ringRead),
             s.ring.begin() + static_cast<std::ptrdiff_t>(s.ringRead + first));
  out.insert(out.end(), s.ring.begin(), s.ring.begin() + static_cast<std::ptrdiff_t>(fill - first));
  s.ringRead = (s.ringRead + fill) % cap;
  s.ringFill = 0;
  return fill / kChannels;
}

uint64_t captureDroppedFrames() { return st().dropped.load(); }

}  // namespace platform::audio
