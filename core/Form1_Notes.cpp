#include "core/Form1.h"

#include "core/Module1.h"
#include "core/SetupToolbar.h"
#include "platform/Clock.h"
#include "platform/MidiOut.h"

#include <chrono>
#include <thread>

using namespace Module1;

namespace {

bool dataByte(int v) { return v >= 0 && v <= 127; }

// v × num / den rounded to the nearest integer, halves to the even neighbour.
int16_t scaled(int v, int num, int den) {
  const int64_t p = static_cast<int64_t>(v) * num;
  int64_t q = p / den;
  int64_t r = p % den;
  if (r < 0) {
    r += den;
    --q;
  }
  if (2 * r > den || (2 * r == den && (q & 1) != 0)) ++q;
  if (q > INT16_MAX) q = INT16_MAX;
  if (q < INT16_MIN) q = INT16_MIN;
  return static_cast<int16_t>(q);
}

uint8_t velocityByte(int16_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 127 ? 127 : v); }

// Sends a note-on or note-off; a key outside the MIDI range is never sent.
bool sendNote(uint8_t status, int channel, int key, uint8_t velocity) {
  if (!dataByte(key) || channel < 0 || channel > 15) return false;
  midiOutShortMsg(MidiOutHandle, static_cast<uint32_t>(status + channel) + static_cast<uint32_t>(key) * 256u +
                                     static_cast<uint32_t>(velocity) * 65536u);
  return true;
}

// The strum delay: waits on the tick counter without pumping events. On the real clock it naps
// instead of spinning; on the virtual clock it moves the clock on.
// Returns the seconds it lasted.
double strumWait(uint32_t ms) {
  const uint32_t start = GetTickCount();
  for (;;) {
    const uint32_t gone = GetTickCount() - start;
    if (gone >= ms) return gone / 1000.0;
    if (platform::virtualclock::enabled()) {
      platform::virtualclock::advance(static_cast<double>(ms - gone) / 1000.0);
      if (GetTickCount() - start < ms) platform::virtualclock::advance(0.001);
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
}

bool chordBoxChecked(int t) { return SetupToolbar::get().ChordChecked(t); }

bool strumBoxChecked(int t) { return SetupToolbar::get().StrumChecked(t); }

// Chord type of melodic track t at column c; tracks without a chord row have none.
int16_t chordCell(int t, int c) { return IsMelodicTrack(t) ? PolyArray.get(t + 1, c, 0) : 0; }

bool validTrack(int t) { return t >= 0 && t < TrackCount; }

constexpr uint8_t kNoteOn = 144;
constexpr uint8_t kNoteOff = 128;

// The chord notes that follow a root, as the shared intervals stand: interval 1 always, 2 and 3
// when above 0. A strum spreads them, 45 ms before the first and 35 ms after each of the first
// two; waited grows by each wait as it ends, so a note sent after it is stamped that much later.
template <class On>
void sendChordNotes(int root, bool strum, double& waited, On on) {
  if (strum) waited += strumWait(45);
  on(root + ChordInterval1);
  if (strum) waited += strumWait(35);
  if (ChordInterval2 > 0) {
    on(root + ChordInterval2);
    if (strum) waited += strumWait(35);
  }
  if (ChordInterval3 > 0) on(root + ChordInterval3);
}

// The key a track's note of pitch row `row` sounds on: while the track plays drums its drum key
// on channel 10, else 127 - row on the track's own channel.
struct Key {
  bool drum;
  int note, channel;
};
Key keyOf(int16_t drumTrack, int16_t drumNote, int t, int row) {
  const bool drum = drumTrack != 0;
  return {drum, drum ? drumNote : 127 - row, drum ? 9 : t};
}

// The root's note-off by its key; true when chord notes of a melodic track may follow it.
bool releaseRoot(const Key& key, int t) {
  if (!key.drum && !dataByte(key.note)) return false;
  sendNote(kNoteOff, key.channel, key.note, 0);
  return !key.drum && IsMelodicTrack(t);
}

// Note-offs at each interval over the root, intervals of 0 included.
void releaseChordNotes(int channel, int root) {
  for (int interval : {ChordInterval1, ChordInterval2, ChordInterval3}) sendNote(kNoteOff, channel, root + interval, 0);
}
}  // namespace

void Form1::ForgetSentKeys() {
  for (auto& keys : SentKeys) keys.clear();
}

void Form1::SelectChord(int16_t& cordtype) {
  SelectChordIntervals(cordtype, ChordInterval1, ChordInterval2, ChordInterval3);
}

void Form1::ChangeInstrument(int16_t& Inst, int16_t& channel) {
  const int t = channel;
  if (!validTrack(t)) return;
  const size_t k = static_cast<size_t>(t);
  if (Inst >= 128) {
    DrumTrack[k] = -1;
    DrumNote[k] = static_cast<int16_t>(Inst - 93);
    return;
  }
  DrumTrack[k] = 0;
  if (Inst < 0) return;  // no program to send
  midiOutShortMsg(MidiOutHandle, 176u + static_cast<uint32_t>(t));
  midiOutShortMsg(MidiOutHandle, 8368u + static_cast<uint32_t>(t));
  midiOutShortMsg(MidiOutHandle, 192u + static_cast<uint32_t>(t) + static_cast<uint32_t>(Inst) * 256u);
}

void Form1::StartNote(int16_t& Index, int16_t& channel) {
  const int t = channel;
  if (!validTrack(t)) return;
  const size_t k = static_cast<size_t>(t);
  if (t > 7) DrumTrack[k] = -1;
  const Key root = keyOf(DrumTrack[k], DrumNote[k], t, Index);
  const bool drum = root.drum;
  const int note = root.note, ch = root.channel;
  const int col = PlayColumn;
  // The last column has no velocity slot: the velocity held before stays.
  if (VolumeArray.inRange(t, col + 1)) ChannelVolume[k] = VolumeArray.get(t, col + 1);
  const int16_t chord = chordCell(t, col);
  if (IsMelodicTrack(t) && (chord >= 1 || chordBoxChecked(t))) ChannelVolume[k] = scaled(ChannelVolume[k], 8, 10);

  std::vector<SentKey>& sent = SentKeys[k];
  auto on = [&](int key) {
    if (sendNote(kNoteOn, ch, key, velocityByte(ChannelVolume[k])))
      sent.push_back({static_cast<uint8_t>(ch), static_cast<uint8_t>(key)});
  };
  // A melodic cell whose pitch lies outside the note range is no note at all.
  if (!drum && !dataByte(note)) return;
  on(note);
  if (drum || chord == 0) return;

  int16_t v = chord;
  SelectChord(v);
  if (v >= 1 && v <= 7) SetupToolbar::get().SelectChordType(v);
  ChannelVolume[k] = scaled(ChannelVolume[k], 8, 10);
  sendChordNotes(note, strumBoxChecked(t), StrumSeconds, on);
  ChannelVolume[k] = 127;
}

void Form1::StartNoteBtnDn(int16_t& Index) {
  const int t = NoteTrack;
  if (!validTrack(t)) return;
  const size_t k = static_cast<size_t>(t);
  const Key root = keyOf(DrumTrack[k], DrumNote[k], t, Index);
  const bool drum = root.drum;
  const int note = root.note, ch = root.channel;
  const int col = ViewStart + MouseColumn;
  const int16_t chord = chordCell(t, col);
  if (chord >= 1 || chordBoxChecked(t)) ChannelVolume[k] = scaled(ChannelVolume[k], 85, 100);
  if (!drum && !dataByte(note)) return;
  sendNote(kNoteOn, ch, note, velocityByte(ChannelVolume[k]));
  if (drum || chord == 0) return;
  ChannelVolume[k] = scaled(ChannelVolume[k], 65, 100);
  const uint8_t vel = velocityByte(ChannelVolume[k]);
  double waited = 0;  // an audition is not on the play's grid
  sendChordNotes(note, strumBoxChecked(t), waited, [&](int key) { sendNote(kNoteOn, ch, key, vel); });
  ChannelVolume[k] = 127;
}

void Form1::StopNote(int16_t& Index) {
  const int t = NoteTrack;
  if (!validTrack(t)) return;
  const size_t k = static_cast<size_t>(t);
  std::vector<SentKey>& sent = SentKeys[k];
  if (!sent.empty()) {
    // Release what the track's note sent, on the channel it went to.
    const size_t n = sent.size();
    for (const SentKey& s : sent) sendNote(kNoteOff, s.channel, s.key, 0);
    sent.clear();
    if (n > 1) platform::DoEvents();
    return;
  }
  // Nothing recorded (a note this player did not start): release by the cell and the chord state.
  const Key key = keyOf(DrumTrack[k], DrumNote[k], t, Index);
  if (!releaseRoot(key, t)) return;
  const int col = PlayColumn;
  const bool chord = chordCell(t, col) != 0 || (col >= 1 && chordCell(t, col - 1) != 0) || chordBoxChecked(t);
  if (!chord) return;
  releaseChordNotes(key.channel, key.note);
  platform::DoEvents();
}

void Form1::StopNoteBtnUp(int16_t& Index) {
  const int t = NoteTrack;
  if (!validTrack(t)) return;
  const size_t k = static_cast<size_t>(t);
  const Key key = keyOf(DrumTrack[k], DrumNote[k], t, Index);
  if (!releaseRoot(key, t)) return;
  if (chordCell(t, ViewStart + MouseColumn - 1) == 0 && !chordBoxChecked(t)) return;
  releaseChordNotes(key.channel, key.note);
}

void Form1::StopColumnNotes() {
  const int col = ViewStart + PressColumn;
  for (int16_t t = 0; t < TrackCount; ++t) {
    if (SetupToolbar::get().TrackHidden(t)) continue;
    int16_t cell = static_cast<int16_t>(NoteArray.get(t, col, EmptyCell) % 1000);
    if (cell > 0) {
      NoteTrack = t;
      int16_t inst = InstrumentArray.get(t, col);
      ChangeInstrument(inst, t);
      StopNote(cell);
    }
  }
}
