// Any bytes read as a score file, then exported as a MIDI file with hide boxes, a first carrier
// track, chord intervals and a buffer size taken from the same bytes: the file is well formed
// (14 chunks whose lengths add up, every event with its status byte and data bytes below 128, an
// end of track closing each chunk), the player's own timing reader times it at the song's length
// and tempo, and FluidSynth's file loader reads it to the same last tick.
#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fluidsynth.h>
#include <vector>

#include "core/MidiFileWriter.h"
#include "core/Module1.h"
#include "core/ScoreFile.h"
#include "platform/MidiTiming.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

uint32_t be(const QByteArray& f, qsizetype at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | static_cast<uint8_t>(f.at(at + i));
  return v;
}

// Checks the file's structure and that every chunk ends at endOfTrack; returns the tick of the
// last event before an end of track.
int64_t checkStructure(const QByteArray& f, int64_t endOfTrack) {
  check(f.size() >= 14 && f.left(14) == QByteArray::fromHex("4D546864000000060001000E0030"));
  qsizetype at = 14;
  int chunks = 0;
  int64_t lastEvent = 0;
  while (at < f.size()) {
    check(at + 8 <= f.size() && f.mid(at, 4) == "MTrk");
    const qsizetype end = at + 8 + be(f, at + 4, 4);
    check(end <= f.size());
    qsizetype i = at + 8;
    int64_t tick = 0;
    bool ended = false;
    while (i < end && !ended) {
      uint32_t delta = 0;
      int groups = 0;
      for (bool more = true; more; ++i, ++groups) {
        check(i < end && groups < 4);
        delta = delta << 7 | (static_cast<uint8_t>(f.at(i)) & 0x7F);
        more = static_cast<uint8_t>(f.at(i)) & 0x80;
      }
      tick += delta;
      check(i < end);
      const uint8_t status = static_cast<uint8_t>(f.at(i++));
      if (status == 0xFF) {
        check(i + 1 < end);
        const uint8_t type = static_cast<uint8_t>(f.at(i));
        i += 2 + static_cast<uint8_t>(f.at(i + 1));
        ended = type == 0x2F;
        // The tempo track ends at once; every score track at the column after the song.
        if (ended) check(tick == (chunks == 0 ? 0 : endOfTrack));
        else lastEvent = std::max(lastEvent, tick);
        continue;
      }
      check((status & 0xF0) == 0x80 || (status & 0xF0) == 0x90 || (status & 0xF0) == 0xC0);
      const int data = (status & 0xF0) == 0xC0 ? 1 : 2;
      for (int k = 0; k < data; ++k, ++i) check(i < end && static_cast<uint8_t>(f.at(i)) < 0x80);
      lastEvent = std::max(lastEvent, tick);
    }
    check(ended && i == end);
    at = end;
    ++chunks;
  }
  check(chunks == 14);
  return lastEvent;
}

// The last tick FluidSynth's loader finds in the file; -1 when it refuses it.
int fluidTotalTicks(fluid_synth_t* synth, const QByteArray& f) {
  fluid_player_t* player = new_fluid_player(synth);
  int ticks = -1;
  if (fluid_player_add_mem(player, f.constData(), static_cast<size_t>(f.size())) == FLUID_OK &&
      fluid_player_play(player) == FLUID_OK) {
    // The player loads its file at its first turn, which the rendering of one block runs.
    float left[64], right[64];
    fluid_synth_write_float(synth, 64, left, 0, 1, right, 0, 1);
    ticks = fluid_player_get_total_ticks(player);
  }
  fluid_player_stop(player);
  delete_fluid_player(player);
  fluid_synth_system_reset(synth);
  return ticks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fluid_synth_t* synth = [] {
    for (int level = 0; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
    Module1::MaxColumn = 1000;
    Module1::DimScoreArrays();
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setnum(settings, "synth.sample-rate", 22050.0);
    return new_fluid_synth(settings);
  }();

  const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  ScoreFile::TrackInstruments ti{};
  ScoreFile::Read(text, size % 2 == 0, ti);

  // The window's share of the snapshot, from the input's first bytes.
  auto byte = [&](size_t i) { return i < size ? data[i] : uint8_t{0}; };
  MidiFileWriter::Snapshot score = MidiFileWriter::TakeScore();
  const uint16_t hiddenBits = static_cast<uint16_t>(byte(0) | byte(1) << 8);
  for (size_t t = 0; t < score.hidden.size(); ++t) score.hidden[t] = size > 2 && (hiddenBits >> t & 1);
  score.tracksUsed = static_cast<int16_t>(static_cast<int8_t>(byte(2)));
  score.chordIntervals = {static_cast<int16_t>(static_cast<int8_t>(byte(3))), static_cast<int16_t>(static_cast<int8_t>(byte(4))),
                          static_cast<int16_t>(static_cast<int8_t>(byte(5)))};
  score.bufferSize = static_cast<int32_t>(byte(6)) * 80;
  const MidiFileWriter::Result out = MidiFileWriter::Write(score);

  const int64_t lastTick = (static_cast<int64_t>(out.songEnd) + 1) * 12;
  const int64_t lastEvent = checkStructure(out.bytes, lastTick);
  check(out.bufferSize >= out.bytes.size());

  const platform::midifile::Timing timing = platform::midifile::readTiming(
      reinterpret_cast<const uint8_t*>(out.bytes.constData()), static_cast<size_t>(out.bytes.size()));
  check(timing.valid);
  const int64_t endTick = timing.endTick;
  const double seconds = timing.seconds(endTick);
  check(endTick == lastEvent);
  const double quarter = (score.tempo >= 4 ? 60000000 / score.tempo : 0xFFFFFF) / 1e6;
  check(std::fabs(seconds - static_cast<double>(lastEvent) / 48.0 * quarter) <= 1e-6 * (1.0 + seconds));

  check(fluidTotalTicks(synth, out.bytes) == lastTick);
  return 0;
}
