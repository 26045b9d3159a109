#include "synth/ModSynth.h"

#include "platform/MidiOut.h"
#include "platform/Prompts.h"
#include "platform/Windowing.h"
#include "synth/frmsynth.h"

namespace ModSynth {

void OpenSynthesizer() {
  if (platform::anotherCopyWasRunning()) {
    MsgBox(QStringLiteral("Mellora J4 is already running."), vbInformation, QStringLiteral("Mellora J4"));
    platform::endProgram();
    return;
  }
  if (midiOutGetNumDevs() == 0) {
    MsgBox(QStringLiteral("Unable to detect any midi output devices.\n\nTerminating..."), vbCritical,
           QStringLiteral("Mellora J4 - Error"));
    return;
  }
  if (frmsynth* f = frmsynth::instance()) f->Show();
}

}  // namespace ModSynth
