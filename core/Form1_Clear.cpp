/*
 * Empties the score in two ways: ClearAll also resets volumes, selection and track counts, while
 * mNew_Click unhides tracks 0 to 12 and zeroes their instruments. Both hold Busy at -1 until the
 * redraw is done.
 */
#include "core/Form1.h"

#include "core/SetupToolbar.h"

namespace {
// Moves the view to column 0 without the scroll handler repainting in between.
void scrollToStart(Form1& f) {
  f.SuppressScrollRedraw = -1;
  if (f.HScroll1) f.HScroll1->SetValue(f.HScroll1->Min());
  f.SuppressScrollRedraw = 0;
}
}  // namespace

void Form1::ClearAll() {
  Busy = -1;
  Module1::SelectionStart = -1;
  Module1::SelectionEnd = -1;
  StartMark = 0;
  ClearNoteArrays();
  TracksUsed = 1;
  ChordTracksUsed = 0;
  // StartNote takes its velocity from these cells, so 127 means full loudness before any chord
  // scaling.
  for (int t = 0; t <= 12; ++t)
    for (int i = 0; i <= Module1::MaxColumn; ++i) Module1::VolumeArray.set(t, i, 127);
  if (Module1::SetupToolbarShown && SetupToolbar::loaded()) SetupToolbar::get().ResetForClear();
  NoteTrack = 0;
  CurrentColour = TrackColours[0];
  StartMark = 0;
  scrollToStart(*this);
  DrawNoteArray();
  DrawBeatArray();
  Busy = 0;
  TracksUsed = 1;
  ChordTracksUsed = 0;
}

void Form1::mNew_Click() {
  Busy = -1;
  ClearNoteArrays();
  SetupToolbar& toolbar = SetupToolbar::get();
  for (size_t t = 0; t <= 12; ++t) {
    toolbar.UnhideTrack(static_cast<int>(t));
    TrackInstrument[t] = 0;
  }
  TrackSel_Click(0);
  toolbar.LockTrackShown(0);
  NoteTrack = 0;
  // ChangeInstrument takes references, hence the variable; a value under 128 also switches track 0
  // out of drum mode.
  int16_t program = 0;
  ChangeInstrument(program, NoteTrack);
  CurrentColour = TrackColours[0];
  StartMark = 0;
  scrollToStart(*this);
  DrawNoteArray();
  platform::SetFocus(MusicBox);
  Busy = 0;
}
