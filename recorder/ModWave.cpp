#include "recorder/ModWave.h"

namespace ModWave {
QString ChangeExtension(const QString& path, const QString& newExtension) {
  const int dot = path.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? newExtension : path.left(dot + 1) + newExtension;
}
}  // namespace ModWave

namespace modGeneral {
std::optional<QString> TrimAtNull(const QString& text) {
  const int nul = text.indexOf(QChar(0));
  if (nul < 0) return std::nullopt;
  return text.left(nul);
}
}  // namespace modGeneral
