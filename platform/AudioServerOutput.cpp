// The stream through the desktop's sound server, on its own client protocol (PulseAudio, and
// PipeWire's service of the same protocol). Unlike the ALSA bridge, it sets the server's buffer
// explicitly, corks the stream while nothing sounds and uncorks it within milliseconds, and says
// how much it has queued, so every block knows when it is due.
#include "platform/Audio.h"
#include "platform/AudioOutput.h"
#include "platform/Product.h"
#include "platform/SoundLibs.h"

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <cstdlib>

#include <pulse/pulseaudio.h>

namespace platform::audio::detail {
namespace {

constexpr size_t kFrameBytes = kChannels * sizeof(float);
constexpr uint32_t kRequestFrames = 256;  // the least it asks for at a time
constexpr pa_usec_t kConnectTimeout = 1500 * 1000;

struct Server {
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  bool timedOut = false;
  // The server's thread, under the loop's lock:
  int64_t queuedBytes = 0;  // the granted target
  uint32_t askedFrames = kServerLatencyFrames;  // the latency asked of the server now
  int64_t lastChangeNs = 0;  // the last underrun or change of the latency asked
  bool threadRaised = false;
  bool resumePending = false;
  bool wrote = false;
  // A wake raises `wakes` before it looks at `corked`; the audio thread sets `corked` before it
  // looks at `wakes` again, so a wake never finds the stream corked after the fact unseen.
  std::atomic<bool> corked{false};
  std::atomic<uint64_t> wakes{0};
  std::atomic<uint64_t> underruns{0};
  bool opened = false;              // under the loop's lock
  std::atomic<bool> lost{false};    // the server went away after the stream had opened
};

Server& sv() {
  static Server* s = new Server;
  return *s;
}

int64_t nanosOfFrames(int64_t frames) { return frames * 1000000000LL / kSampleRate; }

// The server asks for sound. Runs on the server's thread with the loop's lock held.
void askLatency(Server& v, pa_stream* p, uint32_t frames);

void onWrite(pa_stream* p, size_t, void*) {
  Server& v = sv();
  if (!v.threadRaised) {
    v.threadRaised = true;
    raiseThreadPriority();
  }
  if (v.corked.load()) return;  // answered once uncorked
  if (const uint32_t next = nextServerLatency(v.askedFrames, false, steadyNowNs() - v.lastChangeNs); next != v.askedFrames)
    askLatency(v, p, next);
  const size_t writable = pa_stream_writable_size(p);
  if (writable == static_cast<size_t>(-1)) return;
  size_t want = writable - writable % kFrameBytes;
  if (want == 0) return;
  // What the server still holds plays first; after an underrun it is negative: the server went on
  // without us and drops what comes late, so the timeline holds.
  const int64_t queued = (v.queuedBytes - static_cast<int64_t>(writable)) / static_cast<int64_t>(kFrameBytes);
  const int64_t due = steadyNowNs() + nanosOfFrames(queued);
  if (v.resumePending) {
    resumedAt(due);
    v.resumePending = false;
  }
  int64_t done = 0;
  while (want > 0) {
    void* data = nullptr;
    size_t n = want;
    if (pa_stream_begin_write(p, &data, &n) < 0 || !data) break;
    n -= n % kFrameBytes;
    if (n == 0) {
      pa_stream_cancel_write(p);
      break;
    }
    const int frames = static_cast<int>(n / kFrameBytes);
    mixBlock(static_cast<float*>(data), frames, due + nanosOfFrames(done));
    if (pa_stream_write(p, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) break;
    done += frames;
    want -= n;
  }
  v.wrote = true;
  // Nothing sounds and nothing records: cork. A wake meanwhile keeps it playing.
  const uint64_t wakes = v.wakes.load();
  if (!mayPause()) return;
  v.corked.store(true);
  if (v.wakes.load() != wakes) {
    v.corked.store(false);
    return;
  }
  if (pa_operation* op = pa_stream_cork(p, 1, nullptr, nullptr)) pa_operation_unref(op);
  pausedFrom(due + nanosOfFrames(done));
}

// The server's answer to a new latency: what it keeps queued from now on.
void onLatencySet(pa_stream* p, int success, void*) {
  if (!success) return;
  if (const pa_buffer_attr* got = pa_stream_get_buffer_attr(p)) sv().queuedBytes = got->tlength;
}

// Asks the server for a new latency. Until it answers, the queue is taken as the larger of the old
// and the new target: a block then counts as due a little late, which the synthesizer's timing
// disregards, where one counted early would move the notes.
void askLatency(Server& v, pa_stream* p, uint32_t frames) {
  const pa_buffer_attr* now = pa_stream_get_buffer_attr(p);
  if (!now) return;
  const uint32_t oldTarget = now->tlength;
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = frames * kFrameBytes;
  attr.prebuf = 0;
  attr.minreq = kRequestFrames * kFrameBytes;
  attr.fragsize = static_cast<uint32_t>(-1);
  v.lastChangeNs = steadyNowNs();
  if (pa_operation* op = pa_stream_set_buffer_attr(p, &attr, onLatencySet, nullptr)) {
    pa_operation_unref(op);
    if (frames > v.askedFrames)
      v.queuedBytes = std::max<int64_t>(v.queuedBytes, oldTarget + (frames - v.askedFrames) * kFrameBytes);
    v.askedFrames = frames;
  }
}

void onUnderflow(pa_stream* p, void*) {
  Server& v = sv();
  if (!v.wrote) return;
  v.underruns.fetch_add(1);
  v.lastChangeNs = steadyNowNs();
  if (const uint32_t next = nextServerLatency(v.askedFrames, true, 0); next != v.askedFrames) askLatency(v, p, next);
}

void onState(bool good) {
  Server& v = sv();
  if (!good && v.opened) v.lost.store(true);
  pa_threaded_mainloop_signal(v.loop, 0);
}

void onTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*) {
  sv().timedOut = true;
  pa_threaded_mainloop_signal(sv().loop, 0);
}

// Waits (lock held) until `ready` or `failed` says so, or the deadline passes.
template <typename Ready, typename Failed>
bool waitFor(Server& v, Ready ready, Failed failed) {
  while (!ready()) {
    if (failed() || v.timedOut) return false;
    pa_threaded_mainloop_wait(v.loop);
  }
  return true;
}

void release(Server& v) {
  if (v.loop) pa_threaded_mainloop_lock(v.loop);
  if (v.stream) {
    pa_stream_set_write_callback(v.stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(v.stream, nullptr, nullptr);
    pa_stream_set_state_callback(v.stream, nullptr, nullptr);
    pa_stream_disconnect(v.stream);
    pa_stream_unref(v.stream);
    v.stream = nullptr;
  }
  if (v.context) {
    pa_context_set_state_callback(v.context, nullptr, nullptr);
    pa_context_disconnect(v.context);
    pa_context_unref(v.context);
    v.context = nullptr;
  }
  if (v.loop) {
    pa_threaded_mainloop_unlock(v.loop);
    pa_threaded_mainloop_stop(v.loop);
    pa_threaded_mainloop_free(v.loop);
    v.loop = nullptr;
  }
  v.corked = false;
}

}  // namespace

uint32_t nextServerLatency(uint32_t askedFrames, bool ranDry, int64_t quietNs) {
  if (ranDry) return std::min(kMostServerLatencyFrames, askedFrames + kServerGrowFrames);
  if (askedFrames > kServerLatencyFrames && quietNs >= kServerShrinkAfterNs)
    return std::max(kServerLatencyFrames, askedFrames - std::min(askedFrames, kServerShrinkFrames));
  return askedFrames;
}

bool serverOpen(ServerStream& granted) {
  Server& v = sv();
  quietSoundLibraries();
  v.loop = pa_threaded_mainloop_new();
  if (!v.loop || pa_threaded_mainloop_start(v.loop) < 0) {
    release(v);
    return false;
  }
  pa_threaded_mainloop_lock(v.loop);
  v.timedOut = false;
  v.opened = false;
  v.lost = false;
  v.wrote = false;
  v.resumePending = false;
  v.underruns = 0;
  v.askedFrames = kServerLatencyFrames;
  v.lastChangeNs = 0;
  v.threadRaised = false;
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(v.loop);
  const QByteArray name = ProductName.toUtf8();
  v.context = pa_context_new(api, name.constData());
  pa_time_event* deadline = nullptr;
  bool ok = v.context != nullptr;
  if (ok) {
    pa_context_set_state_callback(
        v.context, [](pa_context* c, void*) { onState(PA_CONTEXT_IS_GOOD(pa_context_get_state(c))); }, nullptr);
    deadline = pa_context_rttime_new(v.context, pa_rtclock_now() + kConnectTimeout, onTimeout, nullptr);
    // Never start a server of our own: no server means the next output.
    ok = pa_context_connect(v.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
         waitFor(
             v, [&v] { return pa_context_get_state(v.context) == PA_CONTEXT_READY; },
             [&v] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(v.context)); });
  }
  if (ok) {
    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, static_cast<uint32_t>(kSampleRate), static_cast<uint8_t>(kChannels)};
    v.stream = pa_stream_new(v.context, "Playback", &format, nullptr);
    ok = v.stream != nullptr;
  }
  if (ok) {
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = kServerLatencyFrames * kFrameBytes;
    attr.prebuf = 0;  // never wait to fill: after an underrun the timeline goes on
    attr.minreq = kRequestFrames * kFrameBytes;
    attr.fragsize = static_cast<uint32_t>(-1);
    pa_stream_set_state_callback(
        v.stream, [](pa_stream* p, void*) { onState(PA_STREAM_IS_GOOD(pa_stream_get_state(p))); }, nullptr);
    pa_stream_set_write_callback(v.stream, onWrite, nullptr);
    pa_stream_set_underflow_callback(v.stream, onUnderflow, nullptr);
    ok = pa_stream_connect_playback(v.stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) >= 0 &&
         waitFor(
             v, [&v] { return pa_stream_get_state(v.stream) == PA_STREAM_READY; },
             [&v] { return !PA_STREAM_IS_GOOD(pa_stream_get_state(v.stream)); });
  }
  if (ok) {
    const pa_buffer_attr* got = pa_stream_get_buffer_attr(v.stream);
    ok = got != nullptr;
    if (ok) {
      v.queuedBytes = got->tlength;
      v.lastChangeNs = steadyNowNs();
      granted.leadFrames = static_cast<int>(got->tlength / kFrameBytes);
      granted.blockFrames = static_cast<int>(got->minreq / kFrameBytes);
    }
  }
  if (deadline) api->time_free(deadline);
  v.opened = ok;
  pa_threaded_mainloop_unlock(v.loop);
  if (!ok) {
    qCDebug(soundLog, "no sound server: %s", v.context ? pa_strerror(pa_context_errno(v.context)) : "no context");
    release(v);
  }
  return ok;
}

void serverClose() { release(sv()); }

void serverWake() {
  Server& v = sv();
  v.wakes.fetch_add(1);
  if (!v.corked.load() || !v.loop) return;
  pa_threaded_mainloop_lock(v.loop);
  if (v.corked.load() && v.stream) {
    if (pa_operation* op = pa_stream_cork(v.stream, 0, nullptr, nullptr)) pa_operation_unref(op);
    v.resumePending = true;
    v.corked.store(false);
  }
  pa_threaded_mainloop_unlock(v.loop);
}

bool serverPaused() { return sv().corked.load(); }

bool serverLost() { return sv().lost.load(); }

uint64_t serverUnderruns() { return sv().underruns.load(); }

int serverQueuedFrames() {
  Server& v = sv();
  if (!v.loop) return 0;
  pa_threaded_mainloop_lock(v.loop);
  const pa_buffer_attr* got = v.stream ? pa_stream_get_buffer_attr(v.stream) : nullptr;
  const int frames = got ? static_cast<int>(got->tlength / kFrameBytes) : 0;
  pa_threaded_mainloop_unlock(v.loop);
  return frames;
}

}  // namespace platform::audio::detail
