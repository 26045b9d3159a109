// Any bytes given to the recorder's MP3 encoding as the WAV file in its file box: the encoding
// ends, with an MP3 or a message, without a crash, a hang or an access out of bounds.
#include "core/Form1.h"
#include "frame/Form3.h"
#include "recorder/Record.h"
#include "tests/fuzz/FuzzStudio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Studio* studio = new fuzz::Studio;
  static Record* window = [] {
    Form3::instance();
    Form1::instance();
    Record* r = Record::instance();
    if (r) {
      r->Check2->SetValue(0);  // no encoding after a recording
      r->Check3->SetValue(0);  // the WAV stays
    }
    return r;
  }();
  if (!window) __builtin_trap();
  const QString wav = studio->write(QStringLiteral("input.wav"), data, size);
  QFile::remove(studio->dir.path() + QStringLiteral("/input.mp3"));
  window->Text6->SetText(wav);
  window->Command20_Click();
  if (window->Command20->Caption() != QLatin1String("Encode File")) __builtin_trap();  // it ended
  studio->prompts->log.clear();
  return 0;
}
