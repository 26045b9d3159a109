// The piano keys' sound: notes, chords, strums, releases and the panic bar.
#include <QString>

#include "core/Module1.h"
#include "core/modGeneral.h"
#include "platform/Clock.h"
#include "platform/MidiOut.h"
#include "synth/ModSynth.h"
#include "synth/frmsynth.h"

namespace {
constexpr int32_t kRed = 0xFF;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kBlack = 0;

// The first n characters of a equal t (n the length of t).
bool leadingMatch(const QString& a, const QString& t) { return !t.isEmpty() && a.left(t.size()) == t; }
}  // namespace

int32_t frmsynth::OwnColor(int i) const {
  if (i < 0 || i >= KeyCount) return kWhite;
  return KeyGeom[static_cast<size_t>(i)].top > -100 ? kWhite : kBlack;
}

void frmsynth::PaintKey(int i, int32_t color) {
  if (i < 0 || i >= KeyCount) return;
  const auto idx = static_cast<size_t>(i);
  CmdKey[idx]->SetBackColor(color);
  QPalette p = NoteX[idx]->palette();
  p.setColor(QPalette::Base, platform::toQColor(color));
  p.setColor(QPalette::Window, platform::toQColor(color));
  // The letter stays readable on any key colour.
  p.setColor(QPalette::Text, color == kBlack ? Qt::white : Qt::black);
  NoteX[idx]->setPalette(p);
}

int32_t frmsynth::NoteXColor(int i) const {
  if (i < 0 || i >= KeyCount) return -1;
  return platform::fromQColor(NoteX[static_cast<size_t>(i)]->palette().color(QPalette::Base));
}

int32_t frmsynth::rootWord(int index) const { return (index + KeyBaseNote + ModSynth::NoteOffset) * 256; }

void frmsynth::sendWord(uint32_t msg) { midiOutShortMsg(Module1::MidiOutHandle, msg); }

// Only notes 0 to 127 go out; a larger word would spill into the velocity byte.
static bool validWord(int32_t word) { return word >= 0 && word <= 127 * 256; }

void frmsynth::noteOn(int32_t word) {
  if (!validWord(word)) return;
  sendWord(static_cast<uint32_t>(word) + 0x7F0090u + (static_cast<uint32_t>(ModSynth::SynthChannel) & 0x0Fu));
}

void frmsynth::noteOff(int32_t word) {
  if (!validWord(word)) return;
  sendWord(static_cast<uint32_t>(word) + 0x80u + (static_cast<uint32_t>(ModSynth::SynthChannel) & 0x0Fu));
}

void frmsynth::SendChordUpper() {
  for (size_t k = 1; k <= 3; ++k) noteOn(ChordNoteWords[k]);
}

void frmsynth::SendChordFive() {
  for (size_t k = 0; k <= 4; ++k) noteOn(ChordNoteWords[k]);
}

void frmsynth::strumWait(uint32_t stepMs) {
  // Pumps events until the clock has moved on by the step, sleeping between pumps rather than
  // holding a core busy; on the virtual clock the wait moves the clock itself.
  platform::waitForCounter(QueryPerformanceCounter() +
                           static_cast<int64_t>(stepMs) * QueryPerformanceFrequency() / 1000);
}

void frmsynth::NoteDown3(int16_t& Index) {
  if (Index == 44) return;
  const int index = Index;
  const QString t = QString::number(index);
  LastPressedKey = t;
  if (leadingMatch(LastPlayedKey, t) && !leadingMatch(LastReleasedKey, t)) return;
  LastPlayedKey = LastPressedKey;
  NoteRow = static_cast<int16_t>(91 - index);
  Text7->SetText(QString::number(NoteRow));
  PaintKey(index, kRed);
  const int32_t root = rootWord(index);
  ChordNoteWords[0] = root;
  noteOn(root);
  if (Check2->Value() == 0 && Check8->Value() == 0) return;
  if (!(Check8->Value() != 0 || (Check2->Value() != 0 && Label5->Caption() == QStringLiteral("32")))) return;
  const int type = ModSynth::ChordTypeOf(Text4->Text());
  const ModSynth::ChordType* c = ModSynth::KeyboardChord(type);
  if (!c || type == 0) return;
  for (int k = 0; k < c->count; ++k) {
    ChordNoteWords[static_cast<size_t>(k + 1)] = root + c->intervals[k] * 256;
    if (type != 10) PaintKey(index + c->intervals[k], kRed);
  }
  const bool strum = Chkstrum->Value() != 0 || SpaceDown == 32;
  if (!strum) {
    if (type <= 7) SendChordUpper();
    else if (type <= 9) SendChordFive();
    else {
      noteOn(ChordNoteWords[1]);
      PaintKey(index + 12, kRed);
    }
    return;
  }
  const double lead = modGeneral::Val(Text1->Text());
  const double ms = lead * 10.0;
  const uint32_t step = ms > 0 && ms < 4.0e9 ? static_cast<uint32_t>(ms) : 0u;
  if (type == 10) {
    noteOn(ChordNoteWords[1]);
    strumWait(step);
    noteOn(ChordNoteWords[0]);
    PaintKey(index + 12, kRed);
    return;
  }
  // Top note first, then down to the second, then the root again; each word read when due.
  const int top = c->count;  // 3 for four-note chords, 4 for five-note chords
  noteOn(ChordNoteWords[static_cast<size_t>(top)]);
  for (int k = top - 1; k >= 1; --k) {
    strumWait(step);
    noteOn(ChordNoteWords[static_cast<size_t>(k)]);
  }
  strumWait(step);
  noteOn(ChordNoteWords[0]);
}

void frmsynth::NoteUp3(int16_t& Index) {
  if (Index > 43) Index = PressedKeyIndex;
  const int index = Index;
  LastReleasedKey = QString::number(index);
  if (LastPressedKey == LastPlayedKey) LastPlayedKey = LastPressedKey + QStringLiteral("a");
  const bool spaceChord = Label5->Caption() == QStringLiteral("32");
  if (!spaceChord) {
    noteOff(rootWord(index));
    RestoreKey(index);
  }
  if (Check2->Value() == 0 && Check8->Value() == 0) return;
  if (Check8->Value() != 0 || (Check2->Value() != 0 && spaceChord)) {
    const int type = ModSynth::ChordTypeOf(Text4->Text());
    const ModSynth::ChordType* c = ModSynth::KeyboardChord(type);
    if (c && type != 0) {
      const int32_t root = rootWord(index);
      noteOff(root);
      RestoreKey(index);
      for (int k = 0; k < c->count; ++k) noteOff(root + c->intervals[k] * 256);
      if (type == 10) RestoreKey(index + 12);
    } else if (spaceChord) {
      noteOff(rootWord(index));
      RestoreKey(index);
    }
  }
  for (int i = index; i <= index + 14 && i < KeyCount; ++i) RestoreKey(i);
  const bool thumbMoved = Chkstrum->Value() != 0 && StrumThumbOffset() > 15;
  if (thumbMoved && spaceChord) midiOutReset(Module1::MidiOutHandle);
  if (thumbMoved && Check8->Value() != 0) midiOutReset(Module1::MidiOutHandle);
}

void frmsynth::CmdKey_MouseDown(int16_t Index, int Button, int Shift, float X, float Y) {
  (void)Shift, (void)X, (void)Y;
  if (Button != 1 || Index < 0 || Index >= KeyCount) return;
  LastPressedKey = QString::number(Index);
  platform::DoEvents();
  PaintKey(Index, kRed);
  ChordNoteWords[0] = rootWord(Index);
  noteOn(ChordNoteWords[0]);
}

void frmsynth::CmdKey_MouseUp(int16_t Index, int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  LastPlayedKey = LastPressedKey;
  noteOff(ChordNoteWords[0]);
  for (int i = Index; i <= Index + 14 && i < KeyCount; ++i) RestoreKey(i);
}

void frmsynth::Label4_MouseMove(int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  Label4->setStyleSheet(QStringLiteral("color: rgb(128, 255, 255); background: transparent;"));
  midiOutReset(Module1::MidiOutHandle);
}

void frmsynth::Label4_MouseDown(int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  for (int i = 0; i < KeyCount; ++i) RestoreKey(i);
}

void frmsynth::Label4_MouseUp(int Button, int Shift, float X, float Y) { Label4_MouseDown(Button, Shift, X, Y); }

void frmsynth::Image1_MouseMove(int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  Label4->setStyleSheet(QStringLiteral("color: palette(button); background: transparent;"));
}

void frmsynth::SSTab1_MouseMove(int Button, int Shift, float X, float Y) { Image1_MouseMove(Button, Shift, X, Y); }

void frmsynth::Picture5_MouseMove(int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  midiOutReset(Module1::MidiOutHandle);
  setFocus();
}
