#include "synth/Mod2.h"

#include <algorithm>

namespace Mod2 {
QString FileNameOfPath(const QString& path) {
  // Either separator: paths here are written with "/".
  const int at = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  if (at < 0 || at == path.size() - 1) return path;
  return path.mid(at + 1);
}
}  // namespace Mod2
