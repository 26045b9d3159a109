/*
 * Closes the MIDI output through the one handle Module1 shares.
 */
#include "core/Module1.h"
#include "platform/MidiOut.h"

namespace Module1 {
void CloseMidiOut() { midiOutClose(MidiOutHandle); }
}  // namespace Module1
