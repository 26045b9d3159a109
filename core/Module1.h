#pragma once
// Shared score state: the score arrays, their cell encodings and the variables every window uses.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "core/ScoreArray.h"
#include "platform/Product.h"

namespace Module1 {

inline const QString AppName = platform::SettingsApp;
inline const QString Section = platform::SettingsSection;

// Cell encodings.
inline constexpr int16_t EmptyCell = -1;   // a rest
inline constexpr int16_t HoldOffset = 1000;  // r + 1000: the note started on row r is still held
inline constexpr int TrackCount = 13;        // tracks 0..12; 9 is never used
inline constexpr int PolyRows = 9;           // chord rows 0..8; row t + 1 belongs to melodic track t

inline int32_t MaxColumn = 1000;

// Score arrays, (row, column).
inline ScoreArray NoteArray(TrackCount, 1001);
inline ScoreArray InstrumentArray(TrackCount, 1001);
inline ScoreArray VolumeArray(TrackCount, 1001);  // velocity of column c at column c + 1
inline ScoreArray PolyArray(PolyRows, 1001);
inline ScoreArray ClipNoteArray(TrackCount, 1001);
inline ScoreArray ClipInstrumentArray(TrackCount, 1001);
inline ScoreArray ClipPolyArray(PolyRows, 1001);

// Sizes the score arrays to columns 0..MaxColumn (start-up).
void DimScoreArrays();

inline std::array<int16_t, TrackCount> ChannelVolume{127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 0};
inline std::array<QString, 128> NoteNames;
inline std::array<int16_t, TrackCount> TrackShown{-1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline std::vector<int16_t> SharpRows = std::vector<int16_t>(1001, 0);

// Builds NoteNames: octave number of note 127 − r, then its letter ("5C" for row 67).
void BuildNoteNames();

// A play of the score runs while Playing is set; any handler that clears it ends the play at the
// loop's next test. StopRequest -1 asks for a pause and, left at -1 after it, makes the next song
// play resume at the start mark.
inline int16_t Playing = 0;
inline int16_t StopRequest = 0;
inline int16_t CurrentTrack = 0;
inline int16_t Tempo = 100;
inline float StepSeconds = 0;
inline int16_t LoopPlay = 0;
inline int16_t RecordingPlayback = 0;  // set by the recorder; the play's end clears it and stops the recording
inline int16_t RecorderStop = 0;  // asks the recorder's file player to end its play
inline int16_t ShowPlayPosition = -1;
inline int16_t BarColumns = 8;
// One set of chord intervals for the whole program: the latest chord start of any track, the
// setup toolbar's chord list or its load wrote them, and every chord note-off reads them as they
// stand then.
inline int16_t ChordInterval1 = 3;
inline int16_t ChordInterval2 = 7;
inline int16_t ChordInterval3 = 12;
inline int16_t DuplicateFirstTrack = 0;
inline int16_t DuplicateLastTrack = 0;
inline int16_t DuplicateTotal = 0;
inline int16_t DuplicateCycle = 0;
inline int16_t DuplicatePlayable = 0;
inline int16_t SaveAsType = 0;
inline int32_t MidiOutHandle = 0;
inline QString SongsFolder;
inline QString OpenFolder;
inline QString SaveFolder;
inline QString DefaultFolder;
inline int16_t RightClickMode = 0;
inline int16_t SelectionStart = -1;
inline int16_t SelectionEnd = -1;
inline int16_t MelodyInstrument = 24;
inline QString MelodyInstrumentName;
inline int16_t PercussionInstrument = 128;
inline QString PercussionInstrumentName;
inline int16_t LineHeight = 8;
inline int16_t CopyOneTrack = 0;
inline QString VolumeControlPath;  // the system mixer program the recorder starts

// Shown and last-active flags of the floating tool windows.
inline int16_t EditingToolbarShown = 0;
inline int16_t SetupToolbarShown = 0;
inline int16_t RecorderShown = 0;
inline int16_t WizardShown = 0;
inline int16_t EditingToolbarLastActive = 0;
inline int16_t SetupToolbarLastActive = 0;
inline int16_t RecorderLastActive = 0;
inline int16_t WizardLastActive = 0;
// Around modal dialogs: hide the open tool windows, then show them again with the last active
// one in front (frame/ToolWindows.cpp).
void HideToolWindows();
void RestoreToolWindows();
// Which tool windows stand open, and their shown flags, in the order Form2, Form3, Record, Wiz:
// taken before a help request hides them, so that they come back when no help opened
// (frame/ToolWindows.cpp).
struct ToolWindowsState {
  bool visible[4] = {};
  int16_t shown[4] = {};
  bool setupToolbarVisible() const { return visible[1]; }
};
ToolWindowsState ToolWindowsNow();
// Shows again, without activating them, the loaded tool windows that stood open in `before` and
// are hidden now, with their shown flags as they were; the last active of them comes to the front.
void BringBackToolWindows(const ToolWindowsState& before);
// The tool windows as the score's player and its save dialog use them, by their shown flags
// (frame/ToolWindows.cpp): a play disables the wizard while it is open at all and, at its end,
// enables the editing toolbar, the recorder and the wizard that stand shown; around the save
// dialog neither the recorder nor the wizard stays on top of it.
void DisableWizardForPlay();
void EnableToolWindowsAfterPlay();
void SetRecorderAndWizardTopmost(bool onTop);
// Opens a help file's default topic with the desktop's viewer; false, once the user was told,
// when it could not be opened (frame/Form1_Toolbar.cpp).
bool ShowHelpFile(const QString& path);
// Removes the tutorial's sample files from the program's "media" folder (core/StartUp.cpp).
void DeleteMediaFiles();

// Closes the shared MIDI output (core/MidiDevice.cpp).
void CloseMidiOut();

// Track helpers. Tracks 0..7 sound on channels 0..7, the percussion lanes 8, 10, 11, 12 on channel 9.
inline bool IsMelodicTrack(int t) { return t >= 0 && t <= 7; }
inline bool IsPercussionTrack(int t) { return t == 8 || (t >= 10 && t <= 12); }
inline int TrackChannel(int t) { return IsMelodicTrack(t) ? t : 9; }

// Cell classes of a note cell (any 16-bit value may come from a file).
inline bool IsNoteStart(int16_t v) { return v >= 0 && v <= 127; }
inline bool IsNoteHeld(int16_t v) { return v >= HoldOffset && v <= HoldOffset + 127; }

// Semitones above the root of chord notes 2, 3 and 4, by chord type 0..7.
inline constexpr int16_t PolyChordTable[8][3] = {{0, 0, 0},  {4, 7, 12}, {3, 7, 12}, {4, 7, 11},
                                                 {3, 7, 10}, {3, 6, 10}, {-12, 0, 0}, {-12, 12, 0}};
// The intervals of a chord type; a type outside the table leaves them as they are.
inline void SelectChordIntervals(int16_t type, int16_t& i1, int16_t& i2, int16_t& i3) {
  if (type < 0 || type > 7) return;
  i1 = PolyChordTable[type][0];
  i2 = PolyChordTable[type][1];
  i3 = PolyChordTable[type][2];
}

// 1 + the last column that holds a note cell on a shown track, 0 when there is none: the song's
// end, which a play sounds and an export switches its last notes off in.
int16_t SongEndOf(const ScoreArray& notes, int32_t maxColumn, const std::array<bool, TrackCount>& hidden);

}  // namespace Module1
