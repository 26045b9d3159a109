/*
 * Opens the keyboard window and supplies its chord table and placement. OpenSynthesizer passes its
 * checks in order: single copy, MIDI output, successful load, then show. The chord functions share
 * one table, whose index is the chord type and also the index of the window's option buttons.
 */
#include "synth/ModSynth.h"

#include <QWidget>
#include <cmath>

#include "platform/ControlTable.h"
#include "platform/MidiOut.h"
#include "platform/Prompts.h"
#include "platform/Windowing.h"
#include "synth/frmsynth.h"

namespace ModSynth {

namespace {
// Intervals past count are filler and the root is not listed: type 1 on note 60 adds 64, 67 and
// 72.
const ChordType kChords[11] = {
    {" Note", 0, {0, 0, 0, 0}},        {" Major", 3, {4, 7, 12, 0}},      {" Minor", 3, {3, 7, 12, 0}},
    {" Major 7th", 3, {4, 7, 11, 0}},  {" Minor 7th", 3, {3, 7, 10, 0}},  {" Minor 7th-5", 3, {3, 6, 10, 0}},
    {" Diminished", 3, {3, 6, 9, 0}},  {" Dominant 7th", 3, {4, 7, 10, 0}}, {" Major 9th", 4, {4, 7, 11, 14}},
    {" Minor 9th", 4, {3, 7, 10, 14}}, {" Octave", 1, {12, 0, 0, 0}},
};
}  // namespace

const ChordType* KeyboardChord(int type) { return type >= 0 && type <= 10 ? &kChords[type] : nullptr; }

int ChordTypeOf(const QString& text) {
  // Compared as text, so "01" or " 1" gives -1.
  for (int t = 0; t <= 10; ++t)
    if (text == QString::number(t)) return t;
  return -1;
}

QString ChordName(int16_t type) {
  const ChordType* c = KeyboardChord(type);
  return c ? QString::fromLatin1(c->name) : QString();
}

QString SelectChordName(int16_t type) {
  // The name is returned whether or not a button could be set.
  if (type >= 0 && type <= 10 && frmsynth::isLoaded()) {
    if (auto* o = frmsynth::instance()->optChord[static_cast<size_t>(type)]) o->SetValue(true);
  }
  return ChordName(type);
}

bool MidiOutPresent() {
  MidiOutDeviceCount = midiOutGetNumDevs();
  if (MidiOutDeviceCount == 0) {
    MsgBox(QStringLiteral("Unable to detect any midi output devices.\r\n\r\nTerminating..."), vbCritical,
           QStringLiteral("Mellora J4 - Error"));
    return false;
  }
  return true;
}

void CentreForm(QWidget* window) {
  if (!window) return;
  const QRect s = platform::screenArea(window);
  const double dx = std::nearbyint((s.width() * 15.0 - window->width() * 15.0));
  const double dy = std::nearbyint((s.height() * 15.0 - window->height() * 15.0));
  // Half the free width but a third of the free height: on a screen 1080 pixels high a 351 pixel
  // window leaves 10935 twips, so top is 3645, or 243 pixels.
  const int left = static_cast<int>(dx) / 2;
  const int top = static_cast<int>(dy) / 3;
  window->move(platform::twipsToPixels(left), platform::twipsToPixels(top));
}

void OpenSynthesizer() {
  if (platform::anotherCopyWasRunning()) {
    MsgBox(QStringLiteral("Mellora J4 is already running."), vbInformation, QStringLiteral("Mellora J4"));
    platform::endProgram();
    return;
  }
  // Checked before instance(), because loading the window already opens the MIDI output.
  if (!MidiOutPresent()) return;
  frmsynth* f = frmsynth::instance();
  if (!f) return;
  if (f->LoadFailed) {
    // A load that stopped early leaves nothing to show; the next opening loads afresh.
    frmsynth::unloadForm();
    return;
  }
  f->Show();
  f->Form_Resize();  // the first showing lays the window out, also when its size did not change
}

}  // namespace ModSynth
