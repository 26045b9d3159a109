#pragma once
// What the score needs of the setup toolbar, and all it may touch there: which tracks are hidden,
// the chord and strum boxes, the chord type and tempo shown, the channel colours, the device
// list's first entry, the resets of a clear and of a new score, enabling and showing it. The
// toolbar (Form3, frame/) implements it; core/ sees its controls only through this.
#include <array>
#include <cstdint>

class SetupToolbar {
 public:
  // The toolbar. Asking loads it hidden, with its whole load handler, when it is not loaded.
  static SetupToolbar& get();
  // Whether it is loaded; asking loads nothing.
  static bool loaded();
  // A new main window starts a new song: the toolbar's next load starts afresh.
  static void forgetSongState();

  // Whether track t is hidden (its hide box checked); a track outside 0 to 12 is not.
  virtual bool TrackHidden(int t) = 0;
  virtual std::array<bool, 13> HiddenTracks() = 0;  // TrackHidden of tracks 0 to 12
  // Whether melodic track t (0 to 7) has its chord box, or its strum box, checked.
  virtual bool ChordChecked(int t) = 0;
  virtual bool StrumChecked(int t) = 0;
  // Shows chord type 1 to 7 in the type list; its handler sets the shared intervals and rewrites
  // the rows of the checked chord boxes.
  virtual void SelectChordType(int16_t type) = 0;
  // Shows the tempo; the caption's handler sets Module1::Tempo from it.
  virtual void ShowTempo(int16_t tempo) = 0;
  // Track t's channel colour (COLORREF).
  virtual int32_t TrackColour(int t) = 0;
  // Selects the "MIDI Mapper" entry; the list's handler stores it and reopens the device.
  virtual void SelectMidiMapper() = 0;

  // A clear: channel 1 pressed and clicked as a user would (its handlers select track 0), its
  // marker shown, every chord and strum box off, the first tab, tempo 100.
  virtual void ResetForClear() = 0;
  // A new score: track t's hide box open and unchecked (its handler redraws the score); and the
  // active track's box closed, so it cannot be hidden. Both do nothing while it is not loaded.
  virtual void UnhideTrack(int t) = 0;
  virtual void LockTrackShown(int t) = 0;

  virtual void Enable(bool on) = 0;
  virtual void ShowToolbar() = 0;

 protected:
  SetupToolbar() = default;
  ~SetupToolbar() = default;
  SetupToolbar(const SetupToolbar&) = delete;
  SetupToolbar& operator=(const SetupToolbar&) = delete;
};
