// The polynote strip under the tablet: the current track's chord marks, column for column, set
// with the left button (or any press) and cleared by a right drag; a release extends the marks
// over the held columns of the marked notes.
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <cmath>
#include <functional>

#include "core/Form1.h"
#include "frame/Form3.h"

using Module1::MaxColumn;
using Module1::NoteArray;
using Module1::PolyArray;

namespace {

constexpr int32_t kGrid = 0x00EDEDED;
constexpr int32_t kBarMark = 0x00FFCC44;
constexpr int32_t kBlack = 0;
constexpr int kColumnWidth = 12;

// Raises the strip's lost-focus handler.
class FocusWatcher : public QObject {
 public:
  FocusWatcher(QObject* parent, std::function<void()> lost) : QObject(parent), lost_(std::move(lost)) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::FocusOut && lost_) lost_();
    return QObject::eventFilter(watched, e);
  }

 private:
  std::function<void()> lost_;
};

// The chord type of the setup toolbar's chord list: entry k is type k + 1, none selected is 0.
int16_t selectedChordType() {
  Form3* setup = Form3::instance();
  const int k = setup && setup->Combo3 ? setup->Combo3->ListIndex() : -1;
  return static_cast<int16_t>(k >= 0 && k < 7 ? k + 1 : 0);
}

// Left edge of the strip column under x; positions left of the second column snap to 0.
int snapToColumn(float X) {
  if (!std::isfinite(X) || X < kColumnWidth) return 0;
  const float x = std::min(X, 1.0e6f);
  return static_cast<int>(x) / kColumnWidth * kColumnWidth;
}

}  // namespace

void Form1::createPolynoteStrip() {
  if (!Pic3) return;
  Pic3->MouseDown = [this](int b, int s, float x, float y) { Pic3_MouseDown(b, s, x, y); };
  Pic3->MouseMove = [this](int b, int s, float x, float y) { Pic3_MouseMove(b, s, x, y); };
  Pic3->MouseUp = [this](int b, int s, float x, float y) { Pic3_MouseUp(b, s, x, y); };
  Pic3->setCursor(Qt::PointingHandCursor);
  Pic3->setFocusPolicy(Qt::ClickFocus);
  Pic3->installEventFilter(new FocusWatcher(Pic3, [this] { Pic3_LostFocus(); }));
}

void Form1::DrawPolynoteStrip() {
  if (!Pic3) return;
  Pic3->DrawWidth = 1;
  if (Pic2) Pic3->resize(std::max(1, Pic2->width()), Pic3->height());
  if (Pic3->BackColor() != kBlack) Pic3->SetBackColor(kBlack);
  Pic3->Cls();
  const int W = Pic3->ScaleWidth();
  const auto H = static_cast<float>(Pic3->ScaleHeight());
  for (int x = 0; x <= W - 1; x += kColumnWidth) Pic3->Line(static_cast<float>(x), 0, static_cast<float>(x), H, kGrid);
  const int bar = Module1::BarColumns > 0 ? Module1::BarColumns : 8;
  for (int x = 0; x <= W - 1; x += kColumnWidth)
    if ((x / kColumnWidth + ViewStart) % bar == 0) Pic3->Line(static_cast<float>(x), 0, static_cast<float>(x), H, kBarMark);
  const int t = Module1::CurrentTrack;
  if (Module1::IsMelodicTrack(t)) {
    const int last = std::min<int>(ViewStart + ViewColumns, MaxColumn);
    for (int c = std::max<int>(ViewStart, 0); c <= last; ++c) {
      if (PolyArray.get(t + 1, c) <= 0) continue;
      const auto x = static_cast<float>((c - ViewStart) * kColumnWidth);
      Pic3->Box(x + 1, 0, x + 11, 9, LblTrkBackColor, true);
    }
  }
  Pic3->update();
}

void Form1::Pic3_MouseDown(int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift;
  StripLastColumn = -1;  // a press always acts
  Pic3_MouseMove(1, 1, X, Y);
}

namespace {

// Sets (Button 1) or clears (Button 2) the chord mark of one score column of the current track
// and draws its box on the strip.
void markColumn(Form1& f, int Button, int column) {
  const int t = Module1::CurrentTrack;
  if (t < 0 || t > 12 || column < 0 || column > MaxColumn || !f.Pic3) return;
  const auto x = static_cast<float>((column - f.ViewStart) * kColumnWidth);
  const bool melodic = Module1::IsMelodicTrack(t);
  if (Button == 2) {
    f.Pic3->Box(x + 1, 0, x + 11, 16, kBlack, true);
    if (melodic) PolyArray.set(t + 1, column, 0);
    return;
  }
  const int16_t type = selectedChordType();
  if (melodic) PolyArray.set(t + 1, column, type);
  // The box shows what the column now holds: a colour only where a mark stands.
  f.Pic3->Box(x + 1, 1, x + 11, 16, melodic && type > 0 ? f.Label8BackColor[static_cast<size_t>(t)] : kBlack, true);
  if (melodic) {
    if (f.ChordTracksUsed <= t) f.ChordTracksUsed = static_cast<int16_t>(t + 1);
    if (f.TracksUsed <= t) f.TracksUsed = static_cast<int16_t>(t + 1);
  }
}

}  // namespace

void Form1::Pic3_MouseMove(int Button, int Shift, float X, float Y) {
  (void)Shift, (void)Y;
  if (Button != 1 && Button != 2) return;
  const int x = snapToColumn(X);
  const int column = x / kColumnWidth + ViewStart;
  // A drag that stays over the same column with the same button has nothing new to do.
  if (Button == StripLastButton && column == StripLastColumn) return;
  StripLastButton = static_cast<int16_t>(Button);
  StripLastColumn = column;
  markColumn(*this, Button, column);
  if (Pic3) Pic3->update();
}

void Form1::Pic3_MouseUp(int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)Y;
  const float Thisnote = (std::isfinite(X) ? X : 0.0f) + 1 + static_cast<float>(ViewStart);
  GetNoteLength(Thisnote);
  DrawPolynote(Thisnote);
  StripLastColumn = -1;
  DrawNoteArray();
}

void Form1::Pic3_LostFocus() { DrawNoteArray(); }

namespace {

// The first column the release passes examine: the note under the release position, from its
// start when the pointer is over one of its held columns.
int firstScanColumn(const Form1& f, float Thisnote) {
  const int t = Module1::CurrentTrack;
  int c = snapToColumn(Thisnote - 1 - static_cast<float>(f.ViewStart)) / kColumnWidth + f.ViewStart;
  c = std::clamp(c, 0, static_cast<int>(MaxColumn));
  while (c > 0 && Module1::IsNoteHeld(NoteArray.get(t, c, Module1::EmptyCell))) --c;
  return c;
}

// Calls visit(j, c) for each held column j of each note start c in the scanned columns whose
// second column carries a chord mark, testing the mark afresh for every note.
template <typename Visit>
void scanMarkedNotes(Form1& f, float Thisnote, Visit visit) {
  const int t = Module1::CurrentTrack;
  if (!Module1::IsMelodicTrack(t)) return;
  const int last = std::min<int>(f.ViewEnd + 1, MaxColumn);
  for (int c = firstScanColumn(f, Thisnote); c <= last; ++c) {
    if (!Module1::IsNoteStart(NoteArray.get(t, c, Module1::EmptyCell))) continue;
    if (PolyArray.get(t + 1, c + 1) <= 0) continue;
    for (int j = c + 1; j <= MaxColumn && Module1::IsNoteHeld(NoteArray.get(t, j, Module1::EmptyCell)); ++j) visit(j, c);
  }
}

}  // namespace

void Form1::GetNoteLength(float Thisnote) {
  const int t = Module1::CurrentTrack;
  scanMarkedNotes(*this, Thisnote, [this, t](int j, int c) {
    markColumn(*this, PolyArray.get(t + 1, c + 1) > 0 ? 1 : 2, j);
  });
  if (Pic3) Pic3->update();
}

void Form1::DrawPolynote(float Thisnote) {
  scanMarkedNotes(*this, Thisnote, [this](int j, int) { markColumn(*this, 1, j); });
  if (Pic3) Pic3->update();
}
