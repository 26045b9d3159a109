#include "platform/Synth.h"

#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Product.h"
#include "platform/Prompts.h"
#include "platform/SoundLibs.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>

#include <fluidsynth.h>

namespace platform::synth {
namespace {

const char* const kSoundFontFolder = "/usr/share/sounds/sf2/";
const char* const kSoundFontNames[] = {"default-GM.sf2", "FluidR3_GM.sf2", "TimGM6mb.sf2"};

constexpr size_t kQueueCapacity = 16384;
constexpr size_t kPendingCapacity = 8192;
// Reverb and chorus ring on after the last voice ends; rendering stops only after this.
constexpr uint64_t kTailFrames = static_cast<uint64_t>(audio::kSampleRate) * 3;
// ... or sooner, once the tail has stayed below half a 16-bit step for this long: inaudible, and
// lost in any saved recording.
constexpr float kSilentLevel = 1.0f / 65536.0f;
constexpr uint64_t kSilentFrames = 4096;


enum class Kind : uint8_t { Message, Reset, Drop };

struct Event {
  uint64_t frame = 0;  // frame of the synthesizer's stream count
  Kind kind = Kind::Message;
  uint8_t status = 0, data1 = 0, data2 = 0;
};

// `dueSeconds`: the steady-clock time the block's first frame is due to leave the program.
void renderTimed(float* out, int frames, double dueSeconds);

class SynthSource : public audio::Source {
 public:
  void render(float* interleavedStereo, int frames) override {
    renderTimed(interleavedStereo, frames, audio::blockDueSeconds());
  }
  bool idle() const override;
  // The paused stream's time passes for the synthesizer too, so send times keep their frames.
  void skip(int64_t frames) override;
};

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double clockSeconds() {
  return static_cast<double>(QueryPerformanceCounter()) / static_cast<double>(QueryPerformanceFrequency());
}

struct State {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  int soundFontId = -1;
  QString soundFontPath;  // loaded, "" when silent
  QString choiceKey;      // the SoundFont choice last acted on, so a failing one is not retried per open
  bool warned = false;
  bool exitHookSet = false;
  bool inMix = false;     // user-interface thread only
  bool offline = false;   // useOfflineClock: frame 0 is offlineClock
  double offlineClock = 0;
  SynthSource source;

  audio::SpscQueue<Event> queue{kQueueCapacity};  // user-interface thread -> renderer

  // The renderer's side (the audio thread, or render() while the synthesizer is out of the mix).
  std::atomic<uint64_t> count{0};  // frames asked for since joining the stream
  uint64_t rendered = 0;           // frames FluidSynth really rendered: its 64-frame grid
  uint64_t quietFrames = kTailFrames;  // rendered with no voice sounding
  uint64_t silentFrames = 0;            // of those, rendered below kSilentLevel
  std::atomic<bool> idle{true};
  std::array<Event, kPendingCapacity> pending{};
  size_t pendingCount = 0;
  // Stream frame minus steady-clock seconds x rate, as the audio thread last saw it; the
  // user-interface thread maps a send time to a frame through it.
  std::atomic<double> offset{0};
  FrameMapping mapping;  // the renderer's; published as `offset`
  uint64_t streamStarts = 0;  // the stream's start the offset belongs to
};

// Never destroyed: shutdown() releases what it holds, at exit or earlier.
State& st() {
  static State* s = new State;
  return *s;
}

bool SynthSource::idle() const { return st().idle.load(std::memory_order_relaxed) && st().queue.empty(); }
void SynthSource::skip(int64_t frames) {
  if (frames > 0) st().count.fetch_add(static_cast<uint64_t>(frames), std::memory_order_release);
}

// ---- the renderer ---------------------------------------------------------------------------

void apply(State& s, const Event& e) {
  fluid_synth_t* synth = s.synth;
  const int ch = e.status & 0x0F;
  switch (e.status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth, ch, e.data1); break;
    case 0x90:
      if (e.data2 == 0) fluid_synth_noteoff(synth, ch, e.data1);
      else fluid_synth_noteon(synth, ch, e.data1, e.data2);
      break;
    case 0xA0: fluid_synth_key_pressure(synth, ch, e.data1, e.data2); break;
    case 0xB0: fluid_synth_cc(synth, ch, e.data1, e.data2); break;
    case 0xC0: fluid_synth_program_change(synth, ch, e.data1); break;
    case 0xD0: fluid_synth_channel_pressure(synth, ch, e.data1); break;
    case 0xE0: fluid_synth_pitch_bend(synth, ch, e.data1 | (e.data2 << 7)); break;
    default:
      if (e.status == 0xFF) fluid_synth_system_reset(synth);
      break;
  }
  s.quietFrames = 0;
  s.silentFrames = 0;
}

void silence(State& s) {
  for (int ch = 0; ch < 16; ++ch) {
    fluid_synth_cc(s.synth, ch, 64, 0);
    fluid_synth_cc(s.synth, ch, 123, 0);
  }
  s.quietFrames = 0;
  s.silentFrames = 0;
}

// Applies the waiting messages due by `frame`, in their order.
void applyDue(State& s, uint64_t frame) {
  size_t n = 0;
  while (n < s.pendingCount && s.pending[n].frame <= frame) apply(s, s.pending[n++]);
  if (n == 0) return;
  std::move(s.pending.begin() + static_cast<std::ptrdiff_t>(n),
            s.pending.begin() + static_cast<std::ptrdiff_t>(s.pendingCount), s.pending.begin());
  s.pendingCount -= n;
}

// Keeps the waiting messages sorted by frame; equal frames keep their sending order.
void addPending(State& s, const Event& e) {
  if (s.pendingCount == kPendingCapacity) applyDue(s, s.pending[0].frame);  // full: the earliest goes now
  size_t i = s.pendingCount;
  while (i > 0 && s.pending[i - 1].frame > e.frame) {
    s.pending[i] = s.pending[i - 1];
    --i;
  }
  s.pending[i] = e;
  ++s.pendingCount;
}

void takeQueued(State& s) {
  Event e;
  while (s.queue.pop(e)) {
    if (e.kind == Kind::Reset) {
      // What was due by the reset still happens (a program change just sent); the rest is dropped.
      applyDue(s, e.frame);
      s.pendingCount = 0;
      if (s.synth) silence(s);
    } else if (e.kind == Kind::Drop) {
      applyDue(s, e.frame);
      // Released keys stay released; nothing starts.
      for (size_t i = 0; i < s.pendingCount; ++i) {
        Event& p = s.pending[i];
        const uint8_t type = p.status & 0xF0;
        const bool noteOff = type == 0x80 || (type == 0x90 && p.data2 == 0);
        if (noteOff && s.synth) {
          p.frame = e.frame;
          apply(s, p);
        }
      }
      s.pendingCount = 0;
    } else {
      addPending(s, e);
    }
  }
}

// No voice sounds and the effects' tail has died away.
bool quiet(const State& s) { return s.quietFrames >= kTailFrames || s.silentFrames >= kSilentFrames; }

void renderSynth(State& s, float* out, int frames) {
  if (frames <= 0) return;
  fluid_synth_write_float(s.synth, frames, out, 0, 2, out, 1, 2);
  s.rendered += static_cast<uint64_t>(frames);
}

// Renders `frames` frames from the stream count on, applying each message at the first
// 64-frame step of the synthesizer that starts at or after its frame.
void renderTimed(float* out, int frames, double dueSeconds) {
  State& s = st();
  const uint64_t start = s.count.load(std::memory_order_relaxed);
  if (!s.offline) {
    // A new stream (another output) keeps no time of the old one.
    if (const uint64_t starts = audio::streamStarts(); starts != s.streamStarts) {
      s.streamStarts = starts;
      s.mapping.restart();
    }
    s.mapping.observe(start, dueSeconds, frames, audio::blockFrames());
    s.offset.store(s.mapping.offset(), std::memory_order_relaxed);
  }
  takeQueued(s);
  const uint64_t end = start + static_cast<uint64_t>(frames);
  if (!s.synth) {
    s.pendingCount = 0;
    s.count.store(end, std::memory_order_release);
    return;
  }
  uint64_t pos = start;
  while (pos < end) {
    applyDue(s, pos);
    uint64_t stop = end;
    if (s.pendingCount > 0) {
      const uint64_t frame = s.pending[0].frame;
      // Idle, FluidSynth stands still part way into a step and resumes with the rest of it: the
      // message goes in that much before its frame, so its step starts there.
      const uint64_t rest = (kStepFrames - s.rendered % kStepFrames) % kStepFrames;
      if (quiet(s)) {
        if (frame < end + rest) stop = std::min(end, frame > pos + rest ? frame - rest : pos);
      } else if (frame < end) {
        // In FluidSynth's own count: the step boundary at or after the message's frame.
        const uint64_t target = s.rendered + (frame - pos);
        const uint64_t boundary = (target + kStepFrames - 1) / kStepFrames * kStepFrames;
        stop = std::min(end, pos + (boundary - s.rendered));
      }
      if (stop == pos) {  // already on its step: apply and go on
        applyDue(s, s.pending[0].frame);
        continue;
      }
    }
    const int n = static_cast<int>(stop - pos);
    if (!quiet(s)) {
      float* block = out + (pos - start) * 2;
      renderSynth(s, block, n);
      if (fluid_synth_get_active_voice_count(s.synth) == 0) {
        s.quietFrames += static_cast<uint64_t>(n);
        float peak = 0;
        for (int i = 0; i < 2 * n; ++i) peak = std::max(peak, std::fabs(block[i]));
        s.silentFrames = peak < kSilentLevel ? s.silentFrames + static_cast<uint64_t>(n) : 0;
      } else {
        s.quietFrames = 0;
        s.silentFrames = 0;
      }
    }
    pos = stop;
  }
  s.idle.store(quiet(s) && s.pendingCount == 0, std::memory_order_relaxed);
  s.count.store(end, std::memory_order_release);
}

// ---- the user-interface side ----------------------------------------------------------------

// The frame of the synthesizer's stream count that a clock time sounds at.
uint64_t frameFor(State& s, double when) {
  const double rate = audio::kSampleRate;
  double frame;
  if (s.offline) {
    frame = (when - s.offlineClock) * rate;
  } else {
    const double now = clockSeconds();
    frame = steadySeconds() * rate + s.offset.load(std::memory_order_relaxed) + (when - now) * rate;
  }
  frame += latencyFrames();
  return frame <= 0 ? 0 : static_cast<uint64_t>(std::llround(frame));
}

void push(State& s, const Event& e) {
  if (!s.queue.push(e)) qCDebug(soundLog, "synthesizer queue full: a message was dropped");
  if (s.inMix) audio::wake();
}

void warnOnce(State& s, const QString& configured, const QString& failedFile) {
  if (s.warned) return;
  s.warned = true;
  QString text;
  if (!configured.isEmpty()) {
    text = QStringLiteral("The built-in synthesizer could not load the SoundFont \"%1\", so it stays silent.\n\n"
                          "Check the setting \"SoundFont\", or install a General MIDI SoundFont with:\n"
                          "sudo apt-get install timgm6mb-soundfont")
               .arg(configured);
  } else if (!failedFile.isEmpty()) {
    text = QStringLiteral("The built-in synthesizer could not load the SoundFont \"%1\", so it stays silent.\n\n"
                          "Reinstall a General MIDI SoundFont with:\nsudo apt-get install timgm6mb-soundfont")
               .arg(failedFile);
  } else {
    text = QStringLiteral("The built-in synthesizer found no SoundFont, so it stays silent.\n\n"
                          "It looked for %1.\n\nInstall a General MIDI SoundFont with:\n"
                          "sudo apt-get install timgm6mb-soundfont")
               .arg(soundFontCandidates(configured).join(QStringLiteral(", ")));
  }
  MsgBox(text, vbExclamation, ProductName);
}

void leaveMix(State& s) {
  if (!s.inMix) return;
  audio::removeSource(&s.source);  // returns once the audio thread is out of the synthesizer
  s.inMix = false;
}

void joinMix(State& s) {
  if (s.inMix || s.offline || !s.synth) return;
  // Until the audio thread has rendered, "now" is the frame the synthesizer has reached.
  s.mapping.setOffset(static_cast<double>(s.count.load()) - steadySeconds() * audio::kSampleRate);
  s.offset.store(s.mapping.offset());
  s.inMix = audio::addSource(&s.source);
}

bool create(State& s) {
  if (s.synth) return true;
  quietSoundLibraries();
  s.settings = new_fluid_settings();
  if (!s.settings) return false;
  fluid_settings_setnum(s.settings, "synth.sample-rate", audio::kSampleRate);
  // Every call into the synthesizer comes from its one renderer at a time.
  fluid_settings_setint(s.settings, "synth.threadsafe-api", 0);
  fluid_settings_setint(s.settings, "synth.cpu-cores", 1);
  s.synth = new_fluid_synth(s.settings);
  if (!s.synth) {
    delete_fluid_settings(s.settings);
    s.settings = nullptr;
    return false;
  }
  if (!s.exitHookSet) {
    s.exitHookSet = true;
    std::atexit([] { shutdown(); });
  }
  return true;
}

void unloadSoundFont(State& s) {
  if (s.soundFontId >= 0) {
    fluid_synth_all_sounds_off(s.synth, -1);  // no voice goes on with the old samples
    fluid_synth_sfunload(s.synth, s.soundFontId, 1);
  }
  s.soundFontId = -1;
  s.soundFontPath.clear();
}

// Loads the chosen SoundFont when the choice differs from the one last acted on. The synthesizer
// is out of the mix meanwhile.
void loadSoundFont(State& s, const QString& configured) {
  QString found;
  for (const QString& candidate : soundFontCandidates(configured)) {
    const QFileInfo info(candidate);
    if (info.isFile() && info.isReadable()) {
      found = candidate;
      break;
    }
  }
  const QString key = configured + QLatin1Char('\n') + found;
  if (key == s.choiceKey) return;
  s.choiceKey = key;
  const bool wasInMix = s.inMix;
  leaveMix(s);
  unloadSoundFont(s);
  int id = FLUID_FAILED;
  if (!found.isEmpty()) id = fluid_synth_sfload(s.synth, QFile::encodeName(found).constData(), 1);
  if (id != FLUID_FAILED) {
    s.soundFontId = id;
    s.soundFontPath = found;
  }
  if (wasInMix) joinMix(s);
  if (found.isEmpty()) warnOnce(s, configured, QString());
  else if (id == FLUID_FAILED) warnOnce(s, configured, found);
}

}  // namespace

void FrameMapping::observe(uint64_t start, double dueSeconds, int frames, int blockFrames) {
  const double raw = static_cast<double>(start) - dueSeconds * audio::kSampleRate;
  if (!set_) {
    setOffset(raw);
    return;
  }
  // Behind for a while (not just one late wake-up, or an idle null sink's catch-up): lost time.
  const double gap = 2.0 * blockFrames + kStepFrames;
  lateFrames_ = raw < offset_ - gap ? lateFrames_ + static_cast<uint64_t>(std::max(frames, 0)) : 0;
  // Up only as far as two of the last few blocks say: a lone early one is the output's miscount.
  recent_[next_] = raw;
  next_ = (next_ + 1) % recent_.size();
  double best = recent_[0], second = -std::numeric_limits<double>::infinity();
  for (size_t i = 1; i < recent_.size(); ++i) {
    if (recent_[i] > best) {
      second = best;
      best = recent_[i];
    } else if (recent_[i] > second) {
      second = recent_[i];
    }
  }
  const double up = second;
  if (lateFrames_ > kLateFramesToReanchor) setOffset(raw);
  else if (up > offset_) offset_ = std::min(up, offset_ + static_cast<double>(std::max(frames, 1)) / kUpFramesPer);
  else offset_ -= 0.02;
}

void FrameMapping::setOffset(double offset) {
  offset_ = offset;
  recent_.fill(offset);
  set_ = true;
  lateFrames_ = 0;
}

QString deviceName() { return QStringLiteral("Mellora built-in synthesizer"); }

QStringList soundFontCandidates(const QString& configured) {
  const QString choice = configured.trimmed();
  if (!choice.isEmpty()) return {choice};
  QStringList list;
  for (const char* name : kSoundFontNames) list << QString::fromLatin1(kSoundFontFolder) + QLatin1String(name);
  return list;
}

bool prepare(const QString& soundFont) {
  State& s = st();
  if (!create(s)) return false;
  loadSoundFont(s, soundFont.trimmed());
  joinMix(s);
  return true;
}

bool hasSoundFont() { return st().soundFontId >= 0; }
QString loadedSoundFont() { return st().soundFontPath; }

void send(uint8_t status, uint8_t data1, uint8_t data2, double when) {
  State& s = st();
  if (!s.synth) return;
  Event e;
  e.frame = frameFor(s, when);
  e.status = status;
  e.data1 = data1;
  e.data2 = data2;
  push(s, e);
}

void send(uint8_t status, uint8_t data1, uint8_t data2) { send(status, data1, data2, clockSeconds()); }

void reset() {
  State& s = st();
  if (!s.synth) return;
  Event e;
  e.kind = Kind::Reset;
  e.frame = frameFor(s, clockSeconds());
  push(s, e);
}

void dropQueued() {
  State& s = st();
  if (!s.synth) return;
  Event e;
  e.kind = Kind::Drop;
  e.frame = frameFor(s, clockSeconds());
  push(s, e);
}

int latencyFrames() { return audio::leadFrames() + audio::blockFrames() + kStepFrames; }
uint64_t streamFrames() { return st().count.load(std::memory_order_acquire); }
bool idle() { return st().idle.load(std::memory_order_relaxed); }

void render(float* interleavedStereo, int frames) {
  State& s = st();
  std::fill(interleavedStereo, interleavedStereo + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
  if (frames <= 0) return;
  const bool wasInMix = s.inMix;
  leaveMix(s);
  renderTimed(interleavedStereo, frames, steadySeconds());
  if (wasInMix) joinMix(s);
}

void useOfflineClock(double clockSeconds) {
  State& s = st();
  leaveMix(s);
  s.offline = true;
  s.offlineClock = clockSeconds;
  s.count = 0;
}

void useStreamClock() {
  State& s = st();
  if (!s.offline) return;
  s.offline = false;
  joinMix(s);
}

void shutdown() {
  State& s = st();
  leaveMix(s);
  if (s.synth) delete_fluid_synth(s.synth);
  if (s.settings) delete_fluid_settings(s.settings);
  s.synth = nullptr;
  s.settings = nullptr;
  s.soundFontId = -1;
  s.soundFontPath.clear();
  s.choiceKey.clear();
  s.pendingCount = 0;
  Event e;
  while (s.queue.pop(e)) {
  }
}

void resetSoundFontWarning() { st().warned = false; }

}  // namespace platform::synth
