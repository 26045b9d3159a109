#pragma once
// Opening the keyboard window from the composer.
namespace ModSynth {

// Shows the keyboard window, unless a second copy of the program is running (it then ends) or
// the system has no MIDI output device (told to the user; the program goes on).
void OpenSynthesizer();

}  // namespace ModSynth
