#pragma once
// How the media devices count time: in frames of the audio stream, and never more than the
// longest length a file counts as. Private to the media devices (Mci*.cpp); a MIDI file's own
// ticks and tempo map are read by MidiTiming.h.
#include <cstdint>

#include "platform/Audio.h"

namespace platform::mci::detail {

constexpr int kRate = audio::kSampleRate;

// The longest a file counts as, whatever its numbers say: lengths and positions in milliseconds
// stay well inside 32 bits.
constexpr double kMaxMediaSeconds = 20.0 * 24 * 3600;

// Stream frames of `seconds`, within the longest length.
uint64_t framesOf(double seconds);

}  // namespace platform::mci::detail
