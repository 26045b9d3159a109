#pragma once
// The built-in General MIDI synthesizer (FluidSynth), MIDI device 0 and the MIDI Mapper. One
// instance lives for the whole run, since creating it and loading a SoundFont is slow; it plays
// into the audio mix. Messages come from the user-interface thread, rendering happens on the
// audio thread.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace platform::synth {

QString deviceName();  // "Mellora built-in synthesizer"

// The SoundFont files looked for, in order: the setting "SoundFont" when it is not empty, else the
// General MIDI sets in /usr/share/sounds/sf2.
QStringList soundFontCandidates();

// Creates the synthesizer on first use, (re)loads the SoundFont when the choice changed, and makes
// sure it plays into the mix. A SoundFont that cannot be found or loaded leaves the synthesizer
// silent and is reported once per run with a message box. False only when FluidSynth itself could
// not be created.
bool prepare();
bool hasSoundFont();
QString loadedSoundFont();  // path of the loaded SoundFont, "" when silent

// One short MIDI message: status byte (with channel) and its data bytes.
void send(uint8_t status, uint8_t data1, uint8_t data2);
// All notes off and sustain off on all 16 channels; programs and controllers stay.
void reset();

// Renders the synthesizer directly (interleaved stereo, written, not added). Calls are serialised
// with the audio thread's rendering; meant for tests and offline rendering.
void render(float* interleavedStereo, int frames);

// Deletes the synthesizer; runs by itself at program exit.
void shutdown();
// Tests: let the next failing SoundFont be reported again.
void resetSoundFontWarning();

}  // namespace platform::synth
