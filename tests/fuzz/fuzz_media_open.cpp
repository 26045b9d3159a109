// Any bytes given to the player as a MIDI, RMI, WAV, AU or MP3 file (the first byte picks the
// name's extension): it opens or refuses, tells a length within its counting, and plays a few
// blocks as the mix would, without a crash, a hang or an access out of bounds.
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "platform/Mci.h"
#include "platform/Prompts.h"
#include "platform/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir* dir = [] {
    auto* d = new QTemporaryDir;
    platform::setSettingsFolder(d->path());
    platform::installScriptedPrompts();
    return d;
  }();
  if (size < 1) return 0;
  static const char* const kinds[] = {"mid", "rmi", "wav", "au", "mp3"};
  const QString path = dir->path() + QStringLiteral("/input.") + QLatin1String(kinds[data[0] % 5]);
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(data + 1), static_cast<qint64>(size - 1));
  }
  constexpr uint64_t kFrames = 4096;
  constexpr uint64_t kLongest = 20ULL * 24 * 3600 * 44100;
  uint64_t length = 0, rendered = 0;
  if (platform::mci::probeFile(path, kFrames, &length, &rendered) == 0 &&
      (length > kLongest || rendered > std::min(length, kFrames)))
    __builtin_trap();
  QFile::remove(path);
  return 0;
}
