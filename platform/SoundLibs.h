#pragma once
// Keeps the sound libraries' own diagnostics (ALSA, FluidSynth, JACK, the SoundFont readers) off
// the terminal: on machines without a sound card or sequencer they would print on every device
// look-up, and a broken SoundFont is reported to the user by the program itself.
namespace platform {

// Sets quiet log handlers for ALSA and FluidSynth. Safe to call often.
void quietSoundLibraries();

// Points stderr at /dev/null for its lifetime, for library calls that write there directly.
class StderrSilenced {
 public:
  StderrSilenced();
  ~StderrSilenced();
  StderrSilenced(const StderrSilenced&) = delete;
  StderrSilenced& operator=(const StderrSilenced&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace platform
