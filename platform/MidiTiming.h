#pragma once
// The tempo map and end of a standard MIDI file (bare or inside a RIFF wrapper), read from its
// bytes, and the conversion between its ticks and seconds. Pure: bytes in, numbers out, so any
// file's numbers stay within what the player can count.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform::midifile {

struct Timing {
  bool valid = false;
  int division = 480;  // ticks a quarter note; SMPTE: ticks a second as a negative value
  int64_t endTick = 0;
  std::vector<std::pair<int64_t, uint32_t>> tempos;  // (tick, microseconds a quarter), by tick

  // Seconds from the start to `tick`; finite for any file.
  double seconds(int64_t tick) const;
  // The tick at `secs` seconds, never below 0 nor above the end of the file.
  int64_t tickAt(double secs) const;
};

// Reads every track of the file. Memory: the tempo list, at most one entry per 7 bytes of file.
Timing readTiming(const uint8_t* bytes, size_t size);

}  // namespace platform::midifile
