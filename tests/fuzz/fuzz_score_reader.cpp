// Any bytes given to the score readers: no crash, no hang, no access out of bounds, and a
// written score reads back to the same file.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "core/Module1.h"
#include "core/ScoreFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    Module1::MaxColumn = 1000;
    Module1::DimScoreArrays();
    return true;
  }();
  (void)once;
  const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  ScoreFile::TrackInstruments ti{};
  ScoreFile::Read(text, size % 2 == 0, ti);
  // Whatever was read, the writer's file reads back to the same file.
  const QByteArray written = ScoreFile::Write(ti);
  ScoreFile::TrackInstruments back{};
  ScoreFile::Read(written, true, back);
  if (ScoreFile::Write(back) != written) __builtin_trap();
  return 0;
}
