/*
 * Returns the score to an empty state in two ways. Both set Busy while they clear the note arrays,
 * go back to track 0 and column 0, and redraw. ClearAll also resets the selection and volumes and,
 * if the setup toolbar is up, its chord and strum boxes and the tempo, while mNew_Click zeroes the
 * track instruments and unhides the tracks.
 */
#include "core/Form1.h"

#include "frame/Form3.h"

#include <QTabWidget>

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
  // Both bounds are inclusive: 13 tracks, from column 0 through MaxColumn, go back to 127, the
  // highest MIDI velocity.
  for (int t = 0; t <= 12; ++t)
    for (int i = 0; i <= Module1::MaxColumn; ++i) Module1::VolumeArray.set(t, i, 127);
  if (Module1::SetupToolbarShown && Form3::isLoaded()) {
    Form3* toolbar = Form3::instance();
    toolbar->TrackSel_MouseDown(0, 1, 0, 0, 0);
    toolbar->SetTrackHidePicture(0, toolbar->Image3->Picture());
    toolbar->TrackSel_Click(0);
    for (size_t k = 0; k < 8; ++k) {
      toolbar->Ch[k]->SetValue(0);
      toolbar->Chkstrum[k]->SetValue(0);
    }
    toolbar->SSTab1->setCurrentIndex(0);
    Module1::Tempo = 100;
    toolbar->TrackSel[0]->SetValue(true);
  }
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
  Form3* toolbar = Form3::instance();
  for (size_t t = 0; t <= 12; ++t) {
    if (Form3::isLoaded()) {
      toolbar->TrackHide[t]->setEnabled(true);
      toolbar->TrackHide[t]->SetValue(0);
    }
    TrackInstrument[t] = 0;
  }
  TrackSel_Click(0);
  if (Form3::isLoaded()) toolbar->TrackHide[0]->setEnabled(false);
  NoteTrack = 0;
  int16_t program = 0;
  // NoteTrack must already be 0, since it picks the channel; program 0 is below 128, so the call
  // also takes track 0 out of drum mode.
  ChangeInstrument(program, NoteTrack);
  CurrentColour = TrackColours[0];
  StartMark = 0;
  scrollToStart(*this);
  DrawNoteArray();
  platform::SetFocus(MusicBox);
  Busy = 0;
}
