// Standard MIDI File export: the window takes a snapshot of the score and of the setup
// toolbar's hide boxes, core/MidiFileWriter builds the bytes, and the file is written once.
#include "core/Form1.h"

#include "core/FileHelpers.h"
#include "core/MidiFileWriter.h"
#include "core/SetupToolbar.h"
#include "platform/SettingKeys.h"
#include "platform/Settings.h"

using namespace Module1;

QString Form1::ToBinaryString(int64_t Number) { return MidiFileWriter::ToBinaryString(Number); }

void Form1::BuildMidiFile() {
  // A text that is no number leaves the size as it was; one beyond the key's range reads as the default.
  if (const std::optional<int32_t> startSize = platform::settingInt(platform::keys::NumBytes)) MidiBufferSize = *startSize;
  const int32_t sizeBefore = MidiBufferSize;

  MidiFileWriter::Snapshot score = MidiFileWriter::TakeScore();
  score.tracksUsed = TracksUsed;
  score.hidden = SetupToolbar::get().HiddenTracks();
  score.bufferSize = MidiBufferSize;
  const MidiFileWriter::Result file = MidiFileWriter::Write(score);

  MidiFileBytes = file.bytes;
  MidiWritePos = static_cast<int32_t>(file.bytes.size());
  MidiBufferSize = file.bufferSize;
  // The export works through the song end, the chord intervals and the per-track memory that
  // the player shares, and leaves them as it ends.
  SongEnd = file.songEnd;
  ChordInterval1 = file.chordIntervals[0];
  ChordInterval2 = file.chordIntervals[1];
  ChordInterval3 = file.chordIntervals[2];
  LastCell = file.lastCell;
  LastInstrument = file.lastInstrument;

  // Later exports start with room for a file this size.
  if (MidiBufferSize > sizeBefore)
    platform::saveSetting(platform::keys::NumBytes, QString::number(MidiBufferSize));
}

bool Form1::MidiFile() {
  BuildMidiFile();
  return Module1::ReplaceFileSafely(ScorePath, MidiBytes(), QStringLiteral("MIDI file"));
}
