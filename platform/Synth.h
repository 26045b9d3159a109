#pragma once
// The built-in General MIDI synthesizer (FluidSynth), MIDI device 0 and the MIDI Mapper. One
// instance lives for the whole run, since creating it and loading a SoundFont is slow; it plays
// into the audio mix. Messages come from the user-interface thread with a send time; the audio
// thread applies each at the frame of the stream that time maps to (plus one fixed latency),
// splitting its render at FluidSynth's 64-frame steps, so onsets do not depend on the device's
// buffer. When no voice sounds and the effects' tails have died, the synthesizer is not rendered.
#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::synth {

QString deviceName();  // "Mellora built-in synthesizer"

// FluidSynth's rendering step: a message takes effect at the start of one.
constexpr int kStepFrames = 64;

// The SoundFont files looked for, in order: `configured` when it is not empty, else the General
// MIDI sets in /usr/share/sounds/sf2.
QStringList soundFontCandidates(const QString& configured);

// Creates the synthesizer on first use, (re)loads the SoundFont when the choice changed, and makes
// sure it plays into the mix. `soundFont` is the user's choice ("" for the General MIDI sets). A
// SoundFont that cannot be found or loaded leaves the synthesizer silent and is reported once per
// run with a message box. False only when FluidSynth itself could not be created.
bool prepare(const QString& soundFont);
bool hasSoundFont();
QString loadedSoundFont();  // path of the loaded SoundFont, "" when silent

// One short MIDI message: status byte (with channel) and its data bytes, to sound at `when`
// (seconds on the performance counter; a time already passed sounds at once). Without a time it
// is stamped with the moment of sending.
void send(uint8_t status, uint8_t data1, uint8_t data2, double when);
void send(uint8_t status, uint8_t data1, uint8_t data2);
// Drops every message still waiting for its time, then all notes off and sustain off on all 16
// channels; programs and controllers stay.
void reset();
// Of the messages still waiting for their time, the note-offs sound now and the rest is dropped:
// what sounds is released, nothing new starts.
void dropQueued();

// How the stream's frames line up with the steady clock, learnt from each block the audio thread
// renders: offset() is a stream frame minus its due time in seconds x the rate. A block's due time
// comes late by however late the output's thread ran, and a little early or late by how the output
// counts what it holds, more so on a busy machine. So the mapping keeps the earliest seen, following
// a slow drift down; it moves up only as far as two of the last eight blocks agree, and then at most
// one frame in kUpFramesPer, so an early block moves no note by a step and a real change is followed
// smoothly; it follows later due times at once only once they have lasted kLateFramesToReanchor (the
// stream lost time: an underrun, a stopped device).
class FrameMapping {
 public:
  static constexpr int kUpFramesPer = 256;
  static constexpr uint64_t kLateFramesToReanchor = 11025;  // a quarter of a second

  // A block of `frames` frames from stream frame `start`, its first frame due at `dueSeconds`
  // (steady clock); `blockFrames` is the output's usual block.
  void observe(uint64_t start, double dueSeconds, int frames, int blockFrames);
  // A new stream: its first block sets the mapping.
  void restart() { set_ = false; }
  // Sets the mapping outright (a source joining a stream it has not rendered yet).
  void setOffset(double offset);
  double offset() const { return offset_; }

 private:
  double offset_ = 0;
  std::array<double, 8> recent_{};  // the last blocks' own offsets
  size_t next_ = 0;
  bool set_ = false;
  uint64_t lateFrames_ = 0;
};

// The fixed latency from a send time to the frame that sounds it, in frames.
int latencyFrames();
// Frames the synthesizer has been asked to render since it joined the stream (or the offline
// clock was set), whether it rendered them or stayed idle.
uint64_t streamFrames();
// True while the synthesizer is idle (nothing sounds; it is not rendered).
bool idle();

// Renders the synthesizer directly (interleaved stereo, written, not added), through the same
// timed path as the stream. While it renders, the stream does not; meant for tests and offline
// rendering.
void render(float* interleavedStereo, int frames);

// Tests: takes the synthesizer out of the stream and maps the clock time `clockSeconds` to frame
// 0 of the renders that follow, so send times fall on known frames. useStreamClock() puts it back.
void useOfflineClock(double clockSeconds);
void useStreamClock();

// Deletes the synthesizer; runs by itself at program exit.
void shutdown();
// Tests: let the next failing SoundFont be reported again.
void resetSoundFontWarning();

}  // namespace platform::synth
