// The media devices' time: seconds to stream frames, and a MIDI file's length as the player
// counts it (its tempo map is read by MidiTiming.cpp).
#include "platform/MciTiming.h"

#include <algorithm>

#include "platform/Mci.h"
#include "platform/MidiTiming.h"

namespace platform::mci {

namespace detail {

uint64_t framesOf(double seconds) {
  if (!(seconds > 0)) return 0;
  return static_cast<uint64_t>(std::min(seconds, kMaxMediaSeconds) * kRate);
}

}  // namespace detail

bool midiFileTiming(const QByteArray& file, int64_t& endTick, double& seconds) {
  const midifile::Timing m =
      midifile::readTiming(reinterpret_cast<const uint8_t*>(file.constData()), static_cast<size_t>(file.size()));
  endTick = m.endTick;
  seconds = m.valid ? m.seconds(m.endTick) : 0;
  return m.valid;
}

}  // namespace platform::mci
