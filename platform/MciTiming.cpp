// The media devices' time: seconds to stream frames within the longest length a file counts as
// (a MIDI file's tempo map is read by MidiTiming.cpp).
#include "platform/MciTiming.h"

#include <algorithm>

namespace platform::mci {

namespace detail {

uint64_t framesOf(double seconds) {
  if (!(seconds > 0)) return 0;
  return static_cast<uint64_t>(std::min(seconds, kMaxMediaSeconds) * kRate);
}

}  // namespace detail

}  // namespace platform::mci
