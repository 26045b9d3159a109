// Column editing commands: copy, cut, paste over, paste insert, insert spaces, duplicate notes.
// They move note and instrument cells of whole columns; copy and paste also carry chord marks.
#include <algorithm>

#include "core/Form1.h"
#include "core/modGeneral.h"
#include "frame/Form2.h"
#include "frame/Form3.h"

using Module1::ClipInstrumentArray;
using Module1::ClipNoteArray;
using Module1::ClipPolyArray;
using Module1::EmptyCell;
using Module1::HoldOffset;
using Module1::InstrumentArray;
using Module1::MaxColumn;
using Module1::NoteArray;
using Module1::PolyArray;

namespace {

constexpr int kLastTrack = 12;
constexpr int kClipRows = 13;           // a copy's clip
constexpr int kDuplicateClipRows = 16;  // the clip "Duplicate notes" leaves

bool oneTrackMode() { return Module1::CopyOneTrack != 0; }

// The candidate tracks of a command, before the hidden test (made afresh for every cell: a
// hidden track keeps all its cells): the current track in one-track mode, else first..last,
// cut to the tracks that exist.
struct TrackRange {
  int lo, hi;
};
TrackRange trackRange(int first, int last) {
  if (oneTrackMode()) first = last = Module1::CurrentTrack;
  return {std::max(first, 0), std::min(last, kLastTrack)};
}

// A held cell left without its start becomes the start of a note on the same row.
void reHead(ScoreArray& notes, int t, int c) {
  if (!notes.inRange(t, c)) return;
  const int16_t v = notes.get(t, c);
  if (v >= HoldOffset) notes.set(t, c, static_cast<int16_t>(v - HoldOffset));
}

void redimClip(int rows) {
  ClipNoteArray.Redim(rows, MaxColumn + 1);
  ClipInstrumentArray.Redim(rows, MaxColumn + 1);
}

// A usable selection: a first column in the score and a last one not before it.
bool haveSelection() {
  return Module1::SelectionStart >= 0 && Module1::SelectionStart <= MaxColumn &&
         Module1::SelectionEnd >= Module1::SelectionStart;
}

}  // namespace

void Form1::copyIt() {
  platform::SetFocus(MusicBox);
  if (!haveSelection()) return;
  CopySelectedArea();
  Module1::SelectionStart = -1;
  Module1::SelectionEnd = -1;
  DrawNoteArray();
  DrawBeatArray();
}

void Form1::CopySelectedArea() {
  const int first = Module1::SelectionStart;
  const int last = std::min<int>(Module1::SelectionEnd, MaxColumn);
  if (first < 0 || last < first) return;
  ClipLastColumn = static_cast<int16_t>(last - first);
  redimClip(kClipRows);
  ClipRowFilled.fill(false);
  if (oneTrackMode()) ClipTrack = Module1::CurrentTrack;
  const TrackRange r = trackRange(0, kLastTrack);
  for (int c = first; c <= last; ++c) {
    for (int t = r.lo; t <= r.hi; ++t) {
      if (Form3::trackHidden(t)) continue;
      ClipRowFilled[static_cast<size_t>(t)] = true;
      ClipNoteArray.set(t, c - first, NoteArray.get(t, c, EmptyCell));
      ClipInstrumentArray.set(t, c - first, InstrumentArray.get(t, c));
      if (Module1::IsMelodicTrack(t)) ClipPolyArray.set(t + 1, c - first, PolyArray.get(t + 1, c));
    }
  }
  for (int t = 0; t <= kLastTrack; ++t) reHead(ClipNoteArray, t, 0);
}

void Form1::CutBut_Click() {
  platform::SetFocus(MusicBox);
  if (!haveSelection()) return;
  CopySelectedArea();
  const int first = Module1::SelectionStart;
  const int w = ClipLastColumn + 1;
  const TrackRange r = trackRange(0, kLastTrack);
  for (int c = first; c <= MaxColumn - w; ++c) {
    for (int t = r.lo; t <= r.hi; ++t) {
      if (Form3::trackHidden(t)) continue;
      NoteArray.set(t, c, NoteArray.get(t, c + w, EmptyCell));
      InstrumentArray.set(t, c, InstrumentArray.get(t, c + w));
    }
  }
  for (int t = r.lo; t <= r.hi; ++t)
    if (!Form3::trackHidden(t)) reHead(NoteArray, t, first);
  for (int c = std::max(first, MaxColumn + 1 - w); c <= MaxColumn; ++c) {
    for (int t = r.lo; t <= r.hi; ++t) {
      if (Form3::trackHidden(t)) continue;
      NoteArray.set(t, c, EmptyCell);
      InstrumentArray.set(t, c, 0);
    }
  }
  Module1::SelectionStart = -1;
  Module1::SelectionEnd = -1;
  DrawNoteArray();
  DrawBeatArray();
}

void Form1::PasteBut_Click() {
  platform::SetFocus(MusicBox);
  const int a = StartMark;
  if (a >= 0 && a <= MaxColumn) {
    const int b = std::min<int>(a + ClipLastColumn, MaxColumn);
    const TrackRange r = trackRange(0, kLastTrack);
    // A one-track paste writes the track copied last; a row no copy filled is not pasted.
    auto source = [this](int t) { return oneTrackMode() ? static_cast<int>(ClipTrack) : t; };
    auto filled = [this](int s) { return s >= 0 && s < static_cast<int>(ClipRowFilled.size()) && ClipRowFilled[static_cast<size_t>(s)]; };
    for (int c = a; c <= b; ++c) {
      for (int t = r.lo; t <= r.hi; ++t) {
        const int s = source(t);
        if (Form3::trackHidden(t) || !filled(s)) continue;
        NoteArray.set(t, c, ClipNoteArray.get(s, c - a, EmptyCell));
        InstrumentArray.set(t, c, ClipInstrumentArray.get(s, c - a));
        if (Module1::IsMelodicTrack(t) && Module1::IsMelodicTrack(s)) PolyArray.set(t + 1, c, ClipPolyArray.get(s + 1, c - a));
      }
    }
    if (b < MaxColumn)
      for (int t = r.lo; t <= r.hi; ++t)
        if (!Form3::trackHidden(t) && filled(source(t))) reHead(NoteArray, t, b + 1);
  }
  DrawNoteArray();
  DrawBeatArray();
}

void Form1::PasteIntoBut_Click() {
  platform::SetFocus(MusicBox);
  int16_t count = static_cast<int16_t>(ClipLastColumn + 1);
  // A gap that could not be opened must not become a paste over the notes standing there.
  if (!InsertColumns(count)) return;
  PasteBut_Click();
}

void Form1::InsertColumnBut_Click() {
  // The tablet takes the focus before the count is read.
  platform::SetFocus(MusicBox);
  // Reading the box loads the editing toolbar hidden when it is not loaded.
  Form2* toolbar = Form2::instance();
  InsertColumnBut_Click(toolbar && toolbar->Text1 ? toolbar->Text1->Text() : QString());
}

void Form1::InsertColumnBut_Click(const QString& spacesText) {
  platform::SetFocus(MusicBox);
  const double typed = std::clamp(modGeneral::RoundHalfEven(modGeneral::Val(spacesText)), -32768.0, 32767.0);
  int16_t count = static_cast<int16_t>(typed);
  InsertColumns(count);
  DrawNoteArray();
  DrawBeatArray();
}

bool Form1::InsertColumns(int16_t& count) {
  const int n = count;
  const int a = StartMark;
  if (n < 0 || a < 0 || a > MaxColumn) return false;
  const int e = a + n;
  const TrackRange r = trackRange(0, kLastTrack);
  // Notes that the shift would push past the last column: the insert is refused as a whole.
  for (int t = r.lo; t <= r.hi; ++t) {
    if (Form3::trackHidden(t)) continue;
    for (int c = std::max(a, MaxColumn + 1 - n); c <= MaxColumn; ++c)
      if (NoteArray.get(t, c, EmptyCell) != EmptyCell) return false;
  }
  for (int c = MaxColumn; c >= e; --c) {
    for (int t = r.lo; t <= r.hi; ++t) {
      if (Form3::trackHidden(t)) continue;
      NoteArray.set(t, c, NoteArray.get(t, c - n, EmptyCell));
      InstrumentArray.set(t, c, InstrumentArray.get(t, c - n));
    }
  }
  for (int c = a; c <= std::min(e - 1, MaxColumn); ++c) {
    for (int t = r.lo; t <= r.hi; ++t) {
      if (Form3::trackHidden(t)) continue;
      NoteArray.set(t, c, EmptyCell);
      InstrumentArray.set(t, c, 0);
    }
  }
  for (int t = r.lo; t <= r.hi; ++t)
    if (!Form3::trackHidden(t)) reHead(NoteArray, t, e);
  return true;
}

void Form1::CopyNotes(int16_t Startit, int16_t Endit) {
  const int P = std::max<int>(Module1::DuplicatePlayable, 0);
  const int N = std::max(P, 16);
  Command6_Click();

  // The cycle clip: the first N + 1 columns of the song, without chord marks.
  Module1::SelectionStart = 0;
  Module1::SelectionEnd = static_cast<int16_t>(N);
  ClipLastColumn = static_cast<int16_t>(N);
  redimClip(kDuplicateClipRows);
  ClipRowFilled.fill(false);
  const TrackRange r = trackRange(Startit, Endit);
  for (int c = 0; c <= std::min<int>(N, MaxColumn); ++c) {
    for (int t = r.lo; t <= r.hi; ++t) {
      if (Form3::trackHidden(t)) continue;
      ClipRowFilled[static_cast<size_t>(t)] = true;
      ClipNoteArray.set(t, c, NoteArray.get(t, c, EmptyCell));
      ClipInstrumentArray.set(t, c, InstrumentArray.get(t, c));
    }
  }
  for (int t = std::max(r.lo, 0); t <= std::min(r.hi, kLastTrack); ++t) reHead(ClipNoteArray, t, 0);
  Module1::SelectionStart = -1;
  Module1::SelectionEnd = -1;

  RepeatPaste(Startit, Endit);
  DrawNoteArray();
  DrawBeatArray();
  StartMark = 0;
}

void Form1::Command6_Click() {
  CopyPattern();
  Module1::SelectionStart = -1;
  Module1::SelectionEnd = -1;
  PasteBut_Click();
  DrawNoteArray();
  DrawBeatArray();
}

void Form1::CopyPattern() {
  const int P = std::max<int>(Module1::DuplicatePlayable, 0);
  ClipLastColumn = static_cast<int16_t>(P - 1);
  redimClip(kDuplicateClipRows);
  ClipRowFilled.fill(false);
  if (oneTrackMode()) ClipTrack = Module1::CurrentTrack;
  const TrackRange r = trackRange(0, kLastTrack);
  for (int t = r.lo; t <= r.hi; ++t)
    if (!Form3::trackHidden(t)) ClipRowFilled[static_cast<size_t>(t)] = true;
  for (int c = 0; c <= std::min(P - 1, static_cast<int>(MaxColumn)); ++c) {
    for (int t = r.lo; t <= r.hi; ++t) {
      if (Form3::trackHidden(t)) continue;
      ClipNoteArray.set(t, c, NoteArray.get(t, c, EmptyCell));
      ClipInstrumentArray.set(t, c, InstrumentArray.get(t, c));
      if (Module1::IsMelodicTrack(t)) ClipPolyArray.set(t + 1, c, PolyArray.get(t + 1, c));
    }
  }
  for (int t = 0; t <= kLastTrack; ++t) reHead(ClipNoteArray, t, 0);
}

void Form1::RepeatPaste(int16_t first, int16_t last) {
  const int S = StartMark;
  const int step = Module1::DuplicateCycle;
  const int limit = S + Module1::DuplicateTotal;
  if (step == 0) return;  // a cycle of 0 would never advance
  const TrackRange r = trackRange(first, last);
  for (int a = S; step > 0 ? a <= limit : a >= limit; a += step) {
    // Past either end of the score no later pass can write anything.
    if (step > 0 && a > MaxColumn) break;
    if (step < 0 && a + ClipLastColumn < 0) break;
    StartMark = static_cast<int16_t>(a);
    const int b = std::min<int>(a + ClipLastColumn, MaxColumn);
    for (int c = std::max(a, 0); c <= b; ++c) {
      for (int t = r.lo; t <= r.hi; ++t) {
        if (Form3::trackHidden(t) || !ClipRowFilled[static_cast<size_t>(t)]) continue;
        NoteArray.set(t, c, ClipNoteArray.get(t, c - a, EmptyCell));
        InstrumentArray.set(t, c, ClipInstrumentArray.get(t, c - a));
      }
    }
    if (b < MaxColumn)
      for (int t = r.lo; t <= r.hi; ++t)
        if (!Form3::trackHidden(t) && ClipRowFilled[static_cast<size_t>(t)]) reHead(NoteArray, t, b + 1);
  }
}
