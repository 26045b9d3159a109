// Any bytes opened as a keyboard scheme by the keyboard window: no crash, no access out of bounds,
// every letter box gets at most one character except the one that holds a whole line.
#include "synth/KeyScheme.h"
#include "synth/frmsynth.h"
#include "tests/fuzz/FuzzStudio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Studio* studio = new fuzz::Studio;
  static frmsynth* window = frmsynth::instance();
  if (!window) __builtin_trap();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (KeyScheme::Read(bytes).size() != KeyScheme::Lines) __builtin_trap();
  window->OpenKeyScheme(studio->write(QStringLiteral("input.key"), data, size));
  for (int i = 0; i < frmsynth::KeyCount; ++i)
    if (i != 36 && window->NoteX[static_cast<size_t>(i)]->Text().size() > 1) __builtin_trap();
  studio->prompts->log.clear();
  return 0;
}
