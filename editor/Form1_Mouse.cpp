// Mouse editing on the music tablet: drawing notes, erasing them, chord marks, the start mark and
// the column selection, with the drag feedback drawn over the tablet's picture and the full
// repaint once the gesture ends.
#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "core/Form1.h"
#include "core/Module1.h"
#include "core/modGeneral.h"
#include "editor/TabletMouse.h"
#include "frame/Form3.h"
#include "frame/FrmInst.h"
#include "frame/Frmmenu.h"
#include "platform/Clock.h"
#include "platform/MidiOut.h"

using namespace Module1;

namespace tabletmouse {

int16_t cellOf(float v, int size) {
  if (size <= 0 || !std::isfinite(v)) return 0;
  // Far outside any box: kept small enough that view + column stays a 16-bit score column.
  const double r = modGeneral::RoundHalfEven(std::clamp(static_cast<double>(v), -100000.0, 100000.0));
  const long q = static_cast<long>(r) / size;
  return static_cast<int16_t>(std::clamp(q, -8000L, 8000L));
}

int16_t truncatedCellOf(float v, int size) {
  if (size <= 0 || !std::isfinite(v)) return 0;
  const long q = static_cast<long>(std::clamp(static_cast<double>(v), -100000.0, 100000.0)) / size;
  return static_cast<int16_t>(std::clamp(q, -8000L, 8000L));
}

int16_t scoreColumn(int c) { return static_cast<int16_t>(std::clamp(c, 0, static_cast<int>(MaxColumn))); }

int16_t cell(int t, int c) { return NoteArray.get(t, c, EmptyCell); }

void selectChannelButton(int t) {
  Form3* f = Form3::instance();
  if (!f || t < 0 || t > 12) return;
  f->TrackSel_MouseDown(static_cast<int16_t>(t), 1, 0, 0, 0);
  markActiveChannel(t);
  if (f->TrackSel[static_cast<size_t>(t)]) f->TrackSel[static_cast<size_t>(t)]->SetValue(true);
}

void markActiveChannel(int t) {
  Form3* f = Form3::instance();
  if (f && f->Image3) f->SetTrackHidePicture(t, f->Image3->Picture());
}

void auditionVelocity(int t, int viewColumn, int viewStart) {
  if (t < 0 || t >= TrackCount) return;
  const int16_t v = VolumeArray.get(t, viewStart + viewColumn + 1, 0);
  ChannelVolume[static_cast<size_t>(t)] = v < 1 ? int16_t{127} : v;
}

void drawHead(platform::PictureBox* box, int x, int y) {
  box->Circle(static_cast<float>(x + 5), static_cast<float>(y + 5), 5, 0x00000000);
  box->Circle(static_cast<float>(x + 3), static_cast<float>(y + 3), 1, 0x00FFFFFF);
}

const QCursor& drawingPointer() {
  // A pen whose tip is the hot spot.
  static const QCursor pointer = [] {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(255, 255, 160));
    const QPoint body[] = {QPoint(1, 14), QPoint(3, 9), QPoint(11, 1), QPoint(14, 4), QPoint(6, 12)};
    p.drawPolygon(body, 5);
    p.drawLine(3, 9, 6, 12);
    p.end();
    return QCursor(pm, 1, 14);
  }();
  return pointer;
}

int32_t buttonFace(const QWidget* w) { return platform::fromQColor(w->palette().color(QPalette::Button)); }


void watchFocus(QWidget* box, std::function<void()> in, std::function<void()> out) {
  box->setFocusPolicy(Qt::ClickFocus);
  platform::setFocusHandlers(box, std::move(in), std::move(out));
}

}  // namespace tabletmouse

using namespace tabletmouse;

namespace {
constexpr int kColumnWidth = 12;

// The chord type of the entry selected in the setup toolbar's chord list (0: none selected).
int16_t selectedChordType() {
  Form3* f = Form3::instance();
  if (!f || !f->Combo3) return 0;
  const int k = f->Combo3->ListIndex();
  return static_cast<int16_t>(k >= 0 && k <= 6 ? k + 1 : 0);
}

void clearNoteCell(int t, int c) {
  NoteArray.set(t, c, EmptyCell);
  InstrumentArray.set(t, c, 0);
  if (IsMelodicTrack(t)) PolyArray.set(t + 1, c, 0);
}
}  // namespace

void Form1::createMouseHandlers() {
  MusicBox->MouseDown = [this](int b, int s, float x, float y) { MusicBox_MouseDown(b, s, x, y); };
  MusicBox->MouseMove = [this](int b, int s, float x, float y) { MusicBox_MouseMove(b, s, x, y); };
  MusicBox->MouseUp = [this](int b, int s, float x, float y) { MusicBox_MouseUp(b, s, x, y); };
  MusicBox->setMouseTracking(true);  // moves without a button update the pointer and tooltip
  watchFocus(MusicBox, [this] { MusicBox_GotFocus(); }, nullptr);
  Beatbox->MouseDown = [this](int b, int s, float x, float y) { Beatbox_MouseDown(b, s, x, y); };
  Beatbox->MouseMove = [this](int b, int s, float x, float y) { Beatbox_MouseMove(b, s, x, y); };
  Beatbox->MouseUp = [this](int b, int s, float x, float y) { Beatbox_MouseUp(b, s, x, y); };
  Beatbox->setMouseTracking(true);
  Beatbox->setToolTip(QStringLiteral("Percussion Tableau"));
  watchFocus(Beatbox, [this] { Beatbox_GotFocus(); }, [this] { Beatbox_LostFocus(); });
}

void Form1::TabletPopup(int16_t Index) { Frmmenu::Popup(Index); }

void Form1::FunctionBut_Click(int16_t Index) {
  platform::SetFocus(MusicBox);
  EditMode = Index;
  if (Index == 0) MusicBox->setCursor(Qt::ArrowCursor);
  else if (Index == 1 || Index == 2) MusicBox->setCursor(Qt::CrossCursor);
}

void Form1::MusicBox_GotFocus() {
  MusicBox->setToolTip(QString());
  const int16_t t = CurrentTrack;
  if (!IsMelodicTrack(t)) return;
  Label8_Click(t);
  markActiveChannel(t);
}

void Form1::MusicBox_MouseDown(int Button, int Shift, float X, float Y) {
  (void)Shift;
  // A percussion track (or no valid track) is current: the tablet edits channel 1.
  if (!IsMelodicTrack(CurrentTrack)) {
    CurrentTrack = 0;
    Combo1_Click();
    selectChannelButton(0);
  }
  if (Playing) return;
  const int16_t t = CurrentTrack;
  if (!IsMelodicTrack(t)) return;  // a handler above chose a percussion track again
  const int lh = LineHeight;
  MusicBox->setCursor(Qt::UpArrowCursor);
  MousePressed = -1;
  MouseColumn = cellOf(X, kColumnWidth);
  MouseRow = cellOf(Y, lh);
  const int16_t MC = MouseColumn, MR = MouseRow;
  const int VS = ViewStart;

  switch (EditMode) {
    case 0:
      SelectionStart = -1;
      SelectionEnd = -1;
      StartMark = 0;
      if (Button == 1) {
        const int row = ViewTop + MR;
        if (row < 0 || row > 127) {  // no such pitch row: nothing to draw
          MousePressed = 0;
          return;
        }
        MusicBox->setCursor(drawingPointer());
        NoteTrack = t;
        auditionVelocity(t, MC, VS);
        if (!Form3::trackHidden(t)) {
          int16_t r = static_cast<int16_t>(row);
          StartNoteBtnDn(r);
        }
        PressColumn = MC;
        GetRow(MR);
        AnchorColumn = MC;
        MusicBox->FillStyle = 0;
        drawHead(MusicBox, MC * kColumnWidth, MR * lh);
        if (t >= TracksUsed) TracksUsed = static_cast<int16_t>(t + 1);
      } else if (Button == 2) {
        RightClickAction();
      }
      break;
    case 1:
      if (Button == 2) {
        TabletPopup(2);
        break;
      }
      StartMark = scoreColumn(VS + MC);
      DrawNoteArray();
      break;
    case 2:
      if (Button == 1) {
        PlayRangeStart = static_cast<int16_t>(VS);
        const int16_t c = scoreColumn(VS + MC);
        auto pressBar = [&] {
          const float x = static_cast<float>(MC * kColumnWidth);
          MusicBox->Box(x, 0, x + 2, static_cast<float>(MusicBox->height() - 1), buttonFace(MusicBox), false);
        };
        if (c < SelectionStart || SelectionStart == -1) {
          GetBox();
          pressBar();
          AnchorColumn = MC;
          SelectionStart = c;
          DrawNoteArray();
        } else {
          SelectionStart = c;
          DrawNoteArray();
          GetBox();
          pressBar();
          AnchorColumn = MC;
        }
        StartMark = c;
      } else if (Button == 2) {
        TabletPopup(2);
        SelectionStart = -1;
        SelectionEnd = -1;
        StartMark = 0;
        DrawNoteArray();
      }
      break;
    default:
      break;
  }
}

// Right press in draw mode: erase the current track's note under the pointer, or mark a chord on
// it, by RightClickMode.
void Form1::RightClickAction() {
  const int16_t t = CurrentTrack;
  if (!IsMelodicTrack(t)) return;
  const int c = ViewStart + MouseColumn;
  if (RightClickMode == 2 && cell(t, c) > 0) {
    int s = c;
    while (s > 0 && cell(t, s) >= HoldOffset) --s;
    PolyArray.set(t + 1, s, selectedChordType());
    if (t > ChordTracksUsed) ChordTracksUsed = t;
  }
  if (RightClickMode == 1) {
    TabletPopup(1);
    return;
  }
  if (cell(t, c) == EmptyCell && PolyArray.get(t + 1, c, 0) == 0) return;
  if (RightClickMode == 2) PolyArray.set(t + 1, c, selectedChordType());
  // Back to the note's start. Other handlers run while this pumps (a right drag erases further
  // notes and moves MouseColumn), so the walk keeps its own column.
  int col = c;
  while (cell(t, col) >= HoldOffset && col > 0) {
    PolyArray.set(t + 1, col, 0);
    --col;
    platform::DoEvents();
  }
  if (RightClickMode == 2) {
    DrawNoteArray();
    return;
  }
  clearNoteCell(t, col);
  ++col;
  while (col <= MaxColumn && cell(t, col) >= HoldOffset) {
    clearNoteCell(t, col);
    ++col;
  }
  DrawNoteArray();
}

void Form1::MusicBox_MouseMove(int Button, int Shift, float X, float Y) {
  (void)Shift;
  const int W = MusicBox->width();
  if (X > W - 24) {
    if (Button == 1 && EditMode == 0) {
      MusicBox->setToolTip(QStringLiteral("Scroll ahead "));
      MusicBox_MouseUp(1, 1, X, Y);
      HScroll1->SetValue(HScroll1->Value() + 1);
      return;
    }
    if (Button == 2 && EditMode == 0) {
      MusicBox->setToolTip(QStringLiteral("Scroll to next page"));
      HScroll1->SetValue(HScroll1->Value() + 5);
      return;
    }
  }

  const int16_t t = CurrentTrack;
  const int c = ViewStart + truncatedCellOf(X, kColumnWidth);
  const int16_t under = cell(t, c);
  if (under > EmptyCell) {
    if (MouseRow > 0) {
      GetNoteLetter(under);
      const int16_t inst = InstrumentArray.get(t, c, -1);
      FrmInst* picker = FrmInst::instance();
      if (picker && picker->LstInstruments && inst >= 0 && inst < picker->LstInstruments->ListCount())
        MusicBox->setToolTip(PointerNoteLetter + QStringLiteral(" -  ") + picker->LstInstruments->List(inst));
    }
  } else {
    MusicBox->setToolTip(QString());
  }

  if (Playing && (Button != 0 || EditMode != 0)) return;
  if (Button != 0 && !MousePressed) return;
  const int lh = LineHeight;
  const int16_t MC = MouseColumn, MR = MouseRow;

  if (EditMode == 0) {
    if (Button == 0) {
      MusicBox->setCursor(Qt::UpArrowCursor);
    } else if (Button == 1) {
      MusicBox->setCursor(drawingPointer());
      DragColumn = cellOf(X, kColumnWidth);
      if (DragColumn == LastDragColumn) return;
      LastDragColumn = DragColumn;
      if (DragColumn > ViewColumns) DragColumn = ViewColumns;
      if (DragColumn < MC) DragColumn = MC;
      PutRow(MR);
      MusicBox->FillColor = CurrentColour;
      MusicBox->FillStyle = 0;
      const int y = MR * lh;
      MusicBox->Box(static_cast<float>(MC * kColumnWidth + 1), static_cast<float>(y + 4),
                    static_cast<float>(DragColumn * kColumnWidth + 10), static_cast<float>(y + 7), CurrentColour, false);
      drawHead(MusicBox, MC * kColumnWidth, y);
      platform::DoEvents();
    } else if (Button == 2) {
      MusicBox_MouseDown(2, 1, X, Y);
    }
  } else if (EditMode == 2 && Button == 1) {
    if (X > W - 24) HScroll1->SetValue(HScroll1->Value() + 1);
    DragColumn = cellOf(X, kColumnWidth);
    if (DragColumn == LastDragColumn) return;
    LastDragColumn = DragColumn;
    if (DragColumn > ViewColumns) DragColumn = ViewColumns;
    if (DragColumn < MC) DragColumn = MC;
    MusicBox->Box(static_cast<float>(MC * kColumnWidth), 0, static_cast<float>(DragColumn * kColumnWidth),
                  static_cast<float>(MusicBox->height() - 1), buttonFace(MusicBox), false);
  }
}

// The release of a drawn note, on the tablet and on the tableau alike: ends the audition, writes
// the start cell and the held cells of track t from the anchor to the pointer's column with the
// track's instrument, releases the column's notes and makes a held cell right after the new note
// the start of what is left of an older one.
void Form1::CommitDrawnNote(int t, int VS) {
  NoteTrack = static_cast<int16_t>(t);
  const int p = ViewTop + MouseRow;  // the press row; the release row does not matter
  int16_t row = static_cast<int16_t>(p);
  StopNoteBtnUp(row);
  if (MouseColumn < AnchorColumn) MouseColumn = AnchorColumn;
  // The view may have moved vertically since the press: only a real pitch row is written.
  if (p >= 0 && p <= 127) {
    const int16_t inst = TrackInstrument[static_cast<size_t>(t)];
    NoteArray.set(t, VS + AnchorColumn, static_cast<int16_t>(p));
    InstrumentArray.set(t, VS + AnchorColumn, inst);
    for (int i = AnchorColumn + 1; i <= MouseColumn; ++i) {
      NoteArray.set(t, VS + i, static_cast<int16_t>(p + HoldOffset));
      InstrumentArray.set(t, VS + i, inst);
    }
  }
  StopColumnNotes();
  midiOutReset(MidiOutHandle);
  ForgetSentKeys();
  if (p < 0 || p > 127) return;  // nothing written: an older note right after stays whole
  const int next = VS + MouseColumn + 1;
  const int16_t after = cell(t, next);
  if (after >= HoldOffset) NoteArray.set(t, next, static_cast<int16_t>(after - HoldOffset));
}

void Form1::MusicBox_MouseUp(int Button, int Shift, float X, float Y) {
  (void)Shift, (void)Y;
  const int16_t t = CurrentTrack;
  if (!IsMelodicTrack(t) || Playing) return;
  MusicBox->setCursor(Qt::UpArrowCursor);
  if (!MousePressed) return;
  MousePressed = 0;
  const int VS = ViewStart;

  if (EditMode == 0) {
    SelectionStart = -1;
    SelectionEnd = -1;
    StartMark = 0;
    MouseColumn = cellOf(X, kColumnWidth);
    if (Button == 1) {
      if (MouseColumn > ViewColumns) MouseColumn = ViewColumns;
      CommitDrawnNote(t, VS);
      DrawNoteArray();
      if (TracksUsed > 7) DrawBeatArray();
    } else if (Button == 2) {
      DrawPolynoteStrip();
    }
  } else if (EditMode == 2 && Button == 1) {
    MouseColumn = cellOf(X, kColumnWidth);
    if (MouseColumn > ViewColumns) MouseColumn = ViewColumns;
    if (MouseColumn < AnchorColumn) MouseColumn = AnchorColumn;
    SelectionEnd = scoreColumn(VS + MouseColumn);
    PlayRangeEnd = SelectionEnd;
    DrawNoteArray();
  }
}

void Form1::GetNoteLetter(int16_t cell) {
  static const char* const kLetters[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  const int r = cell >= HoldOffset ? cell - HoldOffset : cell;
  if (r < 0 || r > 127) return;  // no pitch row: the letter stays
  PointerNoteLetter = QString::fromLatin1(kLetters[(127 - r) % 12]);
}

namespace {
// SwapScreen at least w x h, keeping what it holds when it is big enough already.
void ensureSwap(QImage& swap, int w, int h) {
  if (swap.width() >= w && swap.height() >= h && swap.format() == QImage::Format_RGB32) return;
  swap = QImage(std::max({w, swap.width(), 1}), std::max({h, swap.height(), 1}), QImage::Format_RGB32);
  swap.fill(Qt::white);
}
}  // namespace

void Form1::GetRow(int16_t row) {
  const QImage& tablet = MusicBox->Image();
  ensureSwap(SwapScreen, tablet.width(), 15);
  platform::CopyImageBlock(tablet, 0, row * LineHeight, SwapScreen, 0, 0, tablet.width(), 15);
}

void Form1::PutRow(int16_t row) {
  QImage& tablet = MusicBox->Image();
  platform::CopyImageBlock(SwapScreen, 0, 0, tablet, 0, row * LineHeight, tablet.width(), 15);
  MusicBox->update();
}

void Form1::GetBox() {
  const QImage& tablet = MusicBox->Image();
  ensureSwap(SwapScreen, tablet.width(), tablet.height());
  platform::CopyImageBlock(tablet, 0, 0, SwapScreen, 0, 0, tablet.width(), tablet.height());
}

void Form1::PutBox() {
  QImage& tablet = MusicBox->Image();
  platform::CopyImageBlock(SwapScreen, 0, 0, tablet, 0, 0, tablet.width(), tablet.height());
  MusicBox->update();
}
