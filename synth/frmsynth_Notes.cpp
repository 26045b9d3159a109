// The piano keys' sound: notes, chords, strums, releases and the panic bar.
#include <QString>
#include <algorithm>
#include <array>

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

}  // namespace

int32_t frmsynth::OwnColor(int i) const {
  if (i < 0 || i >= KeyCount) return kWhite;
  return KeyGeom[static_cast<size_t>(i)].top > -100 ? kWhite : kBlack;
}

void frmsynth::PaintKey(int i, int32_t color) {
  if (i < 0 || i >= KeyCount) return;
  const auto idx = static_cast<size_t>(i);
  platform::PictureBox* k = CmdKey[idx];
  k->SetBackColor(color);
  // Outlines tell the keys apart: the white keys' edges and feet, the black keys' rim; the part
  // below the panel's edge is hidden, so the foot is drawn where the key is seen to end.
  const int w = k->width();
  int h = k->height();
  if (QWidget* panel = k->parentWidget()) h = std::min(h, panel->height() - k->y());
  if (w > 2 && h > 2) {
    const bool white = OwnColor(i) == kWhite;
    const int32_t rim = white ? platform::RGB(70, 70, 70) : platform::RGB(30, 30, 30);
    k->Box(0, 0, static_cast<float>(w - 1), static_cast<float>(h - 1), rim, false);
    if (color == kRed) {
      // Pressed: a darker top edge, as if the key went down.
      k->Box(1, 1, static_cast<float>(w - 2), 3, platform::RGB(150, 0, 0), true);
    } else if (white) {
      k->Box(1, static_cast<float>(h - 5), static_cast<float>(w - 2), static_cast<float>(h - 2), platform::RGB(220, 220, 220), true);
    } else {
      k->Box(2, static_cast<float>(h - 7), static_cast<float>(w - 3), static_cast<float>(h - 3), platform::RGB(70, 70, 70), true);
    }
  }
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

void frmsynth::noteOnAt(int32_t word, int32_t channel) {
  if (!validWord(word)) return;
  sendWord(static_cast<uint32_t>(word) + 0x7F0090u + (static_cast<uint32_t>(channel) & 0x0Fu));
}

void frmsynth::noteOffAt(int32_t word, int32_t channel) {
  if (!validWord(word)) return;
  sendWord(static_cast<uint32_t>(word) + 0x80u + (static_cast<uint32_t>(channel) & 0x0Fu));
}

void frmsynth::noteOn(int32_t word) { noteOnAt(word, ModSynth::SynthChannel); }

void frmsynth::noteOff(int32_t word) { noteOffAt(word, ModSynth::SynthChannel); }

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
  if (index < 0 || index >= KeyCount) return;
  const auto slot = static_cast<size_t>(index);
  // A repeat is a press of the key still held from the last note played.
  if (LastPlayedKey == t && Held[slot].press != 0) return;
  LastPlayedKey = LastPressedKey;
  NoteRow = static_cast<int16_t>(91 - index);
  Text7->SetText(QString::number(NoteRow));
  PaintKey(index, kRed);
  // The press remembers what it sounds, so that its release and its strum keep to it whatever
  // changes while the key is held.
  HeldKey h;
  h.press = ++PressCount;
  h.channel = ModSynth::SynthChannel;
  h.root = rootWord(index);
  h.spaceChord = Label5->Caption() == QStringLiteral("32");
  h.check2 = Check2->Value() != 0;
  h.check8 = Check8->Value() != 0;
  h.type = ModSynth::ChordTypeOf(Text4->Text());
  Held[slot] = h;
  const int32_t root = h.root;
  std::array<int32_t, 5> words{{root, 0, 0, 0, 0}};
  ChordNoteWords = words;
  noteOnAt(root, h.channel);
  if (!h.check2 && !h.check8) return;
  if (!(h.check8 || (h.check2 && h.spaceChord))) return;
  const int type = h.type;
  const ModSynth::ChordType* c = ModSynth::KeyboardChord(type);
  if (!c || type == 0) return;
  for (int k = 0; k < c->count; ++k) {
    words[static_cast<size_t>(k + 1)] = root + c->intervals[k] * 256;
    if (type != 10) PaintKey(index + c->intervals[k], kRed);
  }
  ChordNoteWords = words;
  const bool strum = Chkstrum->Value() != 0 || SpaceDown == 32;
  if (!strum) {
    if (type <= 7) {
      for (size_t k = 1; k <= 3; ++k) noteOnAt(words[k], h.channel);
    } else if (type <= 9) {
      for (size_t k = 0; k <= 4; ++k) noteOnAt(words[k], h.channel);
    } else {
      noteOnAt(words[1], h.channel);
      PaintKey(index + 12, kRed);
    }
    return;
  }
  const double lead = modGeneral::Val(Text1->Text());
  const double ms = lead * 10.0;
  const uint32_t step = ms > 0 && ms < 4.0e9 ? static_cast<uint32_t>(ms) : 0u;
  // A strum keeps its own notes and stops once its key has come up.
  auto stillHeld = [this, slot, &h] { return Held[slot].press == h.press; };
  if (type == 10) {
    noteOnAt(words[1], h.channel);
    strumWait(step);
    if (!stillHeld()) return;
    noteOnAt(words[0], h.channel);
    PaintKey(index + 12, kRed);
    return;
  }
  // Top note first, then down to the second, then the root again.
  const int top = c->count;  // 3 for four-note chords, 4 for five-note chords
  noteOnAt(words[static_cast<size_t>(top)], h.channel);
  for (int k = top - 1; k >= 1; --k) {
    strumWait(step);
    if (!stillHeld()) return;
    noteOnAt(words[static_cast<size_t>(k)], h.channel);
  }
  strumWait(step);
  if (!stillHeld()) return;
  noteOnAt(words[0], h.channel);
}

void frmsynth::NoteUp3(int16_t& Index) {
  if (Index > 43) Index = PressedKeyIndex;
  const int index = Index;
  LastReleasedKey = QString::number(index);
  if (LastPressedKey == LastPlayedKey) LastPlayedKey = LastPressedKey + QStringLiteral("a");
  if (index >= 0 && index < KeyCount && Held[static_cast<size_t>(index)].press != 0) {
    const HeldKey h = Held[static_cast<size_t>(index)];
    Held[static_cast<size_t>(index)] = HeldKey{};
    releaseHeld(index, h);
    return;
  }
  // A key released without a press of its own: by what the controls say now.
  HeldKey now;
  now.channel = ModSynth::SynthChannel;
  now.root = rootWord(index);
  now.spaceChord = Label5->Caption() == QStringLiteral("32");
  now.check2 = Check2->Value() != 0;
  now.check8 = Check8->Value() != 0;
  now.type = ModSynth::ChordTypeOf(Text4->Text());
  releaseHeld(index, now);
}

void frmsynth::releaseHeld(int index, const HeldKey& h) {
  if (!h.spaceChord) {
    noteOffAt(h.root, h.channel);
    RestoreKey(index);
  }
  if (!h.check2 && !h.check8) return;
  if (h.check8 || (h.check2 && h.spaceChord)) {
    const ModSynth::ChordType* c = ModSynth::KeyboardChord(h.type);
    if (c && h.type != 0) {
      noteOffAt(h.root, h.channel);
      RestoreKey(index);
      for (int k = 0; k < c->count; ++k) noteOffAt(h.root + c->intervals[k] * 256, h.channel);
      if (h.type == 10) RestoreKey(index + 12);
    } else if (h.spaceChord) {
      noteOffAt(h.root, h.channel);
      RestoreKey(index);
    }
  }
  for (int i = index; i <= index + 14 && i < KeyCount; ++i) RestoreKey(i);
  const bool thumbMoved = Chkstrum->Value() != 0 && StrumThumbOffset() > 15;
  if (thumbMoved && Label5->Caption() == QStringLiteral("32")) midiOutReset(Module1::MidiOutHandle);
  if (thumbMoved && Check8->Value() != 0) midiOutReset(Module1::MidiOutHandle);
}

void frmsynth::CmdKey_MouseDown(int16_t Index, int Button, int Shift, float X, float Y) {
  (void)Shift, (void)X, (void)Y;
  if (Button != 1 || Index < 0 || Index >= KeyCount) return;
  LastPressedKey = QString::number(Index);
  PaintKey(Index, kRed);
  // The note goes out before events are pumped, so a release waiting in the queue follows it.
  MouseWord = rootWord(Index);
  MouseChannel = ModSynth::SynthChannel;
  ChordNoteWords[0] = MouseWord;
  noteOnAt(MouseWord, MouseChannel);
  platform::DoEvents();
}

void frmsynth::CmdKey_MouseUp(int16_t Index, int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  LastPlayedKey = LastPressedKey;
  // The mouse's own note, on the channel it sounded on.
  noteOffAt(MouseWord, MouseChannel);
  for (int i = Index; i <= Index + 14 && i < KeyCount; ++i) RestoreKey(i);
}

void frmsynth::Label4_MouseMove(int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  Label4->setStyleSheet(QStringLiteral("color: rgb(128, 255, 255); background: rgb(192, 192, 192);"));
  midiOutReset(Module1::MidiOutHandle);
}

void frmsynth::Label4_MouseDown(int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  for (int i = 0; i < KeyCount; ++i) RestoreKey(i);
}

void frmsynth::Label4_MouseUp(int Button, int Shift, float X, float Y) { Label4_MouseDown(Button, Shift, X, Y); }

void frmsynth::Image1_MouseMove(int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  Label4->setStyleSheet(QStringLiteral("color: rgb(192, 192, 192); background: rgb(192, 192, 192);"));
}

void frmsynth::SSTab1_MouseMove(int Button, int Shift, float X, float Y) { Image1_MouseMove(Button, Shift, X, Y); }

void frmsynth::Picture5_MouseMove(int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  midiOutReset(Module1::MidiOutHandle);
  setFocus();
}
