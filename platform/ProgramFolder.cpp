#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {
namespace {
QString& overrideFolder() {
  static QString f;
  return f;
}
}  // namespace

QString programFolder() {
  if (!overrideFolder().isEmpty()) return overrideFolder();
  const QString exe = QCoreApplication::applicationDirPath();
  if (!exe.isEmpty() && QFileInfo(exe).isWritable()) return exe;
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  QDir().mkpath(data);
  return data;
}

void setProgramFolder(const QString& folder) { overrideFolder() = folder; }

QString joinPath(const QString& folder, const QString& name) {
  QString n = name;
  n.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (n.startsWith(QLatin1Char('/'))) n.remove(0, 1);
  QString f = folder;
  while (f.endsWith(QLatin1Char('/')) && f.size() > 1) f.chop(1);
  return f + QLatin1Char('/') + n;
}
}  // namespace platform
