#include "recorder/ModWave.h"

#include <algorithm>

namespace ModWave {
QString ChangeExtension(const QString& path, const QString& newExtension) {
  // Only the file name's dot counts: "a.b/song" has no extension.
  const int name = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
  const int dot = path.lastIndexOf(QLatin1Char('.'));
  return dot < name ? path + QLatin1Char('.') + newExtension : path.left(dot + 1) + newExtension;
}
}  // namespace ModWave

namespace modGeneral {
std::optional<QString> TrimAtNull(const QString& text) {
  const int nul = text.indexOf(QChar(0));
  if (nul < 0) return std::nullopt;
  return text.left(nul);
}
}  // namespace modGeneral
