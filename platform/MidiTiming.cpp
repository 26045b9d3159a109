/*
 * Collects the tempo changes and the last event tick from the track chunks of a MIDI file, and
 * converts ticks to seconds and back from what it found. The reader fills a Timing; both
 * conversions walk its tempo list from tick 0, starting at 500000 microseconds a quarter until the
 * first change. They rely on the list being in tick order and free of zero tempos, which the
 * reader's last steps see to. A damaged track ends early and keeps what was read before the
 * damage.
 */
#include "platform/MidiTiming.h"

#include <algorithm>
#include <cstring>

namespace platform::midifile {

double Timing::seconds(int64_t tick) const {
  // 25 frames a second of 40 ticks give division -1000, so tick 500 lies at 0.5 s; the tempo list
  // plays no part.
  if (division < 0) return static_cast<double>(tick) / -division;
  double s = 0;
  int64_t at = 0;
  uint32_t tempo = 500000;
  for (const auto& [t, v] : tempos) {
    if (t >= tick) break;
    // With division 480 and a change to 250000 at tick 960, tick 1440 is 1.0 s for the first part
    // plus 0.25 s after the loop.
    s += static_cast<double>(t - at) * tempo / 1e6 / division;
    at = t;
    tempo = v;
  }
  return s + static_cast<double>(tick - at) * tempo / 1e6 / division;
}

int64_t Timing::tickAt(double secs) const {
  // Written as a negation so that NaN, too, gives tick 0.
  if (!(secs > 0)) return 0;
  double ticks = 0;
  if (division < 0) {
    ticks = secs * -division;
  } else {
    double s = 0;
    int64_t at = 0;
    uint32_t tempo = 500000;
    for (const auto& [t, v] : tempos) {
      const double next = s + static_cast<double>(t - at) * tempo / 1e6 / division;
      if (next > secs) break;
      s = next;
      at = t;
      tempo = v;
    }
    ticks = static_cast<double>(at) + (secs - s) * 1e6 * division / tempo;
  }
  // Compared as doubles before the conversion: a time past the end is the end.
  return ticks >= static_cast<double>(endTick) ? endTick : static_cast<int64_t>(ticks);
}

Timing readTiming(const uint8_t* b, size_t n) {
  Timing m;
  static const uint8_t kHead[4] = {'M', 'T', 'h', 'd'};
  const uint8_t* found = std::search(b, b + n, kHead, kHead + 4);  // also inside a RIFF wrapper
  const auto head = static_cast<size_t>(found - b);
  if (found == b + n || n - head < 14) return m;
  auto be = [&](size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
  };
  size_t p = head;
  const uint32_t headLen = be(p + 4, 4);
  const auto div = static_cast<int16_t>(be(p + 12, 2));
  if (div == 0) return m;
  if (div > 0) {
    m.division = div;
  } else {  // SMPTE: frames a second (negative) x ticks a frame
    // The bytes E7 28 split into -25 and 40, giving -1000. A zero in either byte would make the
    // conversions divide by zero, hence the return below.
    const auto fps = static_cast<int8_t>(static_cast<uint16_t>(div) >> 8);
    m.division = fps * (div & 0xFF);
    if (m.division == 0) return m;
  }
  p += 8 + static_cast<size_t>(headLen);
  while (p < n && n - p >= 8) {
    const uint32_t len = be(p + 4, 4);
    const bool track = std::memcmp(b + p, "MTrk", 4) == 0;
    // A length running past the file is cut to the bytes present, so a truncated last track is
    // still read.
    const size_t endOfChunk = p + 8 + std::min<size_t>(len, n - p - 8);
    size_t q = p + 8;
    // Moved on before parsing, so that leaving the track at any point lands on the next chunk.
    p = endOfChunk;
    if (!track) continue;
    int64_t tick = 0;  // at most 2^28 a delta, one delta per byte: far inside 64 bits
    uint8_t status = 0;
    auto varlen = [&](uint32_t& v) {
      v = 0;
      // Seven bits a byte, high bit set on all but the last: 81 48 is 1 x 128 + 72 = 200. A fourth
      // byte with the high bit still set fails.
      for (int i = 0; i < 4 && q < endOfChunk; ++i) {
        const uint8_t c = b[q++];
        v = v << 7 | (c & 0x7F);
        if (!(c & 0x80)) return true;
      }
      return false;
    };
    auto skip = [&](size_t bytes) {
      if (bytes > endOfChunk - q) return false;
      q += bytes;
      return true;
    };
    while (q < endOfChunk) {
      uint32_t delta = 0;
      if (!varlen(delta)) break;
      tick += delta;
      if (q >= endOfChunk) break;
      uint8_t c = b[q];
      if (c >= 0x80) {
        ++q;
        if (c < 0xF0) status = c;
      } else {
        // q stays on this data byte, so the skip below counts it as the event's first.
        c = status;  // running status
      }
      if (c == 0xFF) {
        if (q >= endOfChunk) break;
        const uint8_t type = b[q++];
        uint32_t l = 0;
        if (!varlen(l) || l > endOfChunk - q) break;
        if (type == 0x51 && l == 3) m.tempos.emplace_back(tick, be(q, 3));
        q += l;
        if (type == 0x2F) break;  // the end of the track is not a sound
        m.endTick = std::max(m.endTick, tick);
        continue;
      }
      if (c == 0xF0 || c == 0xF7) {
        uint32_t l = 0;
        if (!varlen(l)) break;
        m.endTick = std::max(m.endTick, tick);
        if (!skip(l)) break;
      } else if (c >= 0x80) {
        m.endTick = std::max(m.endTick, tick);
        if (!skip((c & 0xF0) == 0xC0 || (c & 0xF0) == 0xD0 ? 1 : 2)) break;
      } else {
        break;  // data without a status
      }
    }
  }
  // Stable, so of two changes on one tick the later one read takes effect.
  std::stable_sort(m.tempos.begin(), m.tempos.end(), [](const auto& a, const auto& c) { return a.first < c.first; });
  for (auto& t : m.tempos)
    if (t.second == 0) t.second = 500000;
  m.valid = true;
  return m;
}

}  // namespace platform::midifile
