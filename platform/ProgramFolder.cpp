/*
 * Answers where the program writes and where its read-only files lie; one shared override, once
 * set to a non-empty folder, replaces both answers.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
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
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // Repeated on each call without an override; an existing folder is left as it is.
  QDir().mkpath(data);
  return data;
}

QString programFilesFolder() {
  if (!overrideFolder().isEmpty()) return overrideFolder();
  return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString& folder) { overrideFolder() = folder; }

// "/data/" and "\Songs\a.mid" give "/data/Songs/a.mid": backslashes inside the name turn as well,
// and extra slashes at the joint go.
QString joinPath(const QString& folder, const QString& name) {
  QString n = name;
  n.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (n.startsWith(QLatin1Char('/'))) n.remove(0, 1);
  QString f = folder;
  while (f.endsWith(QLatin1Char('/')) && f.size() > 1) f.chop(1);
  return f + QLatin1Char('/') + n;
}
}  // namespace platform
