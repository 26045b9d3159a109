// Any bytes given to the MIDI tempo-map reader: no crash, no access out of bounds, no overflow,
// and times and ticks that convert back within the file.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/MidiTiming.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const platform::midifile::Timing t = platform::midifile::readTiming(data, size);
  if (!t.valid) return 0;
  if (t.endTick < 0 || t.tempos.size() > size / 7 + 1) __builtin_trap();
  const double end = t.seconds(t.endTick);
  if (!std::isfinite(end) || end < 0) __builtin_trap();
  for (const double f : {0.0, 0.25, 0.5, 0.999, 1.0, 2.0}) {
    const int64_t tick = t.tickAt(end * f);
    if (tick < 0 || tick > t.endTick) __builtin_trap();
  }
  return 0;
}
