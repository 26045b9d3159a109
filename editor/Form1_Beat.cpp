// Mouse editing on the percussion tableau: drum notes of the current percussion track drawn on
// 12-pixel lanes, erased with the right button; a right release sets the strip's height.
#include <QCursor>

#include "core/Form1.h"
#include "core/Module1.h"
#include "editor/TabletMouse.h"
#include "frame/Form3.h"
#include "frame/FrmInst.h"
#include "platform/Clock.h"
#include "platform/MidiOut.h"

using namespace Module1;
using namespace tabletmouse;

namespace {
constexpr int kLane = 12;  // lane height, also the column width

// Track 9 counts as a strip track here although it has no channel label.
bool stripTrack(int t) { return t >= 8 && t <= 12; }
}  // namespace

// Focus on the strip brings its current track forward in the toolbar, the channel bar and the
// active-channel mark. With a melodic track current, just the other area's tooltip is cleared.
void Form1::Beatbox_GotFocus() {
  MusicBox->setToolTip(QString());
  const int16_t t = CurrentTrack;
  if (!stripTrack(t)) return;
  Form3* f = Form3::instance();
  if (f && f->TrackSel[static_cast<size_t>(t)]) f->TrackSel[static_cast<size_t>(t)]->SetValue(true);
  Label8_Click(t);
  markActiveChannel(t);
}

void Form1::Beatbox_LostFocus() { Beatbox->setToolTip(QString()); }

// Makes a percussion track current, then acts by EditMode: 0 draws or erases a note, 1 sets the
// mark where a paste begins, 2 starts or clears a selection. The track and instrument set-up comes
// before the Playing test, so a click during playback still changes those.
void Form1::Beatbox_MouseDown(int Button, int Shift, float X, float Y) {
  (void)Shift;
  // A melodic track (or no valid track) is current: the strip edits channel 9.
  if (!stripTrack(CurrentTrack)) {
    CurrentTrack = 8;
    Combo5_Click();
    selectChannelButton(8);
  }
  const int16_t t = CurrentTrack;
  if (!stripTrack(t)) return;  // a handler above chose a melodic track again
  const size_t ti = static_cast<size_t>(t);
  DrumTrack[ti] = -1;
  TrackInstrument[ti] = PercussionInstrument;
  ActiveInstrument = ActiveDrum;
  // TrackNumber is the track plus one, so 9 stands for track 8, the strip's first.
  if (TrackNumber < 9) TrackNumber = 9;
  if (ActiveInstrument < 128) return;  // no drum applied yet
  if (Playing) return;

  Beatbox->setCursor(Qt::UpArrowCursor);
  MousePressed = -1;
  MouseColumn = cellOf(X, kLane);
  MouseRow = cellOf(Y, kLane);
  // Fixed copies of the pressed cell; the erase branch moves MouseColumn itself along the note.
  const int16_t MC = MouseColumn, MR = MouseRow;
  const int VS = ViewStart;

  switch (EditMode) {
    case 0:
      if (Button == 1) {
        // Rows on screen count from ViewTop: row 3 with ViewTop 35 is lane 38.
        const int lane = ViewTop + MR;
        if (lane < 0 || lane > 127) {  // beyond the rows a note cell can hold
          // Cleared so that the release does not commit a note that was never begun.
          MousePressed = 0;
          return;
        }
        Beatbox->setCursor(drawingPointer());
        NoteTrack = t;
        auditionVelocity(t, MC, VS);
        if (!Form3::trackHidden(t)) {
          int16_t r = static_cast<int16_t>(lane);
          StartNoteBtnDn(r);
        }
        PressColumn = MC;
        DrumTrack[ti] = -1;
        AnchorColumn = MC;
        Beatbox->FillStyle = 0;
        Beatbox->FillColor = CurrentColour;
        drawHead(Beatbox, MC * kLane, MR * kLane);
        if (t > TracksUsed) TracksUsed = t;
      } else if (Button == 2) {
        if (RightClickMode == 1) {
          TabletPopup(1);
          return;
        }
        // A held cell carries HoldOffset and belongs to a start further left, so the loop below
        // walks back before erasing. For a note at column 4 held through 6, a click on 6 goes back
        // to 4 and then clears 4, 5 and 6.
        if (cell(t, VS + MouseColumn) == EmptyCell) return;
        while (cell(t, VS + MouseColumn) >= HoldOffset && VS + MouseColumn > 0) --MouseColumn;
        auto clear = [&](int c) {
          NoteArray.set(t, c, EmptyCell);
          InstrumentArray.set(t, c, 0);
        };
        clear(VS + MouseColumn);
        ++MouseColumn;
        // A value below HoldOffset is an empty cell or another note's start, so a note that
        // directly follows is kept.
        while (VS + MouseColumn <= MaxColumn && cell(t, VS + MouseColumn) >= HoldOffset) {
          clear(VS + MouseColumn);
          ++MouseColumn;
        }
        DrawBeatArray();
      }
      break;
    case 1:
      StartMark = scoreColumn(VS + MC);
      DrawBeatArray();
      break;
    case 2:
      if (Button == 1) {
        const int16_t c = scoreColumn(VS + MC);
        // A press to the right of the present start keeps it and lets the release move the end.
        // With a start at 10, a press at 14 leaves 10 in place, while one at 6 makes 6 the start.
        const bool before = c < SelectionStart || SelectionStart == -1;
        DrawBeatArray();
        GetBox();
        AnchorColumn = MC;
        if (before) SelectionStart = c;
      } else if (Button == 2) {
        SelectionStart = -1;
        SelectionEnd = -1;
        DrawBeatArray();
      }
      break;
    default:
      break;
  }
}

// A right release sets the strip's height in any edit mode, even when no press was recorded. A
// left release commits the note or closes the selection that Beatbox_MouseDown began.
void Form1::Beatbox_MouseUp(int Button, int Shift, float X, float Y) {
  (void)Shift;
  const int16_t t = CurrentTrack;
  if (!stripTrack(t) || Playing) return;
  Beatbox->setCursor(Qt::UpArrowCursor);
  if (Button == 2) {
    // The lane under the pointer becomes the last one shown.
    const double h = static_cast<double>(Y) + kLane;
    // Checked before the conversion to int: Y = 30 gives 42 pixels, while a release far above the
    // strip gives a negative height and is ignored.
    if (h >= 0 && h <= 32767) {
      Beatbox->resize(Beatbox->width(), static_cast<int>(h));
      DrawBeatArray();
    }
  }
  if (!MousePressed) return;
  // Cleared before the button is looked at, so a right release also ends the press, without
  // committing a note.
  MousePressed = 0;
  const int VS = ViewStart;

  if (EditMode == 0) {
    MouseColumn = cellOf(X, kLane);
    if (Button != 1) return;
    // A release beyond the right edge ends the note at the last column of the view.
    if (MouseColumn > ViewColumns) MouseColumn = ViewColumns;
    CommitDrawnNote(t, VS);
    DrawBeatArray();
    DrawNoteArray();
  } else if (EditMode == 2 && Button == 1) {
    MouseColumn = cellOf(X, kLane);
    if (MouseColumn > ViewColumns) MouseColumn = ViewColumns;
    // A drag to the left of the press ends the selection at the pressed column.
    if (MouseColumn < AnchorColumn) MouseColumn = AnchorColumn;
    SelectionEnd = scoreColumn(VS + MouseColumn);
    DrawBeatArray();
  }
}

// Shows the name of the drum under the pointer, then stretches the drawn note, goes on erasing or
// widens the selection box, by mode and button. Stretching is just drawing: the score gets the
// note on release. Erasing goes through Beatbox_MouseDown again at each move.
void Form1::Beatbox_MouseMove(int Button, int Shift, float X, float Y) {
  (void)Shift;
  const int16_t t = CurrentTrack;
  if (!stripTrack(t)) return;
  if (TrackNumber < 9) TrackNumber = 9;

  const int u = TrackNumber - 1;
  const int c = ViewStart + truncatedCellOf(X, kLane);
  if (cell(u, c) > EmptyCell) {
    // Drums are numbered from 128, so 128 is the list's first entry. A melodic value gives a
    // negative k and leaves the tooltip as it was.
    const int k = InstrumentArray.get(u, c, 0) - 128;
    FrmInst* picker = FrmInst::instance();
    if (picker && picker->LstInstruments2 && k >= 0 && k < picker->LstInstruments2->ListCount())
      Beatbox->setToolTip(picker->LstInstruments2->List(k));
    platform::DoEvents();
  } else {
    Beatbox->setToolTip(QString());
  }

  if (Playing && (Button != 0 || EditMode != 0)) return;
  // Read after DoEvents, which can let another handler change them.
  const int16_t MC = MouseColumn, MR = MouseRow;
  if (LastPointerRow != MR) Beatbox->setCursor(Qt::UpArrowCursor);
  // A drag whose press was refused, such as one beyond the last lane, draws nothing.
  if (Button != 0 && !MousePressed) return;

  if (EditMode == 0) {
    if (Button == 0) {
      Beatbox->setCursor(Qt::UpArrowCursor);
    } else if (Button == 1) {
      if (LastPointerRow != MR) Beatbox->setCursor(Qt::UpArrowCursor);
      else Beatbox->setCursor(drawingPointer());
      DragColumn = cellOf(X, kLane);
      // Nothing needs redrawing until the pointer enters another column.
      if (DragColumn == LastDragColumn) return;
      LastDragColumn = DragColumn;
      if (DragColumn > ViewColumns) DragColumn = ViewColumns;
      if (DragColumn < MC) DragColumn = MC;
      const int y = MR * kLane;
      // The bar runs from just inside the first cell to just inside the last: columns 3 to 5 give
      // x from 37 to 70.
      Beatbox->Box(static_cast<float>(MC * kLane + 1), static_cast<float>(y + 4), static_cast<float>(DragColumn * kLane + 10),
                   static_cast<float>(y + 7), CurrentColour, true);
      Beatbox->FillColor = CurrentColour;
      Beatbox->FillStyle = 0;
      drawHead(Beatbox, MC * kLane, y);
    } else if (Button == 2) {
      Beatbox_MouseDown(2, 1, X, Y);
    }
  } else if (EditMode == 2 && Button == 1) {
    DragColumn = cellOf(X, kLane);
    if (DragColumn == LastDragColumn) return;
    LastDragColumn = DragColumn;
    if (DragColumn > ViewColumns) DragColumn = ViewColumns;
    if (DragColumn < MC) DragColumn = MC;
    PutBox();
  }
  LastPointerRow = cellOf(Y, kLane);
}
