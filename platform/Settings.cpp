#include "platform/Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace platform {
namespace {
QString& folderOverride() {
  static QString folder;
  return folder;
}

// Finds the stored spelling of a key in the current group, ignoring case.
QString storedKey(QSettings& s, const QString& key) {
  const QStringList keys = s.childKeys();
  for (const QString& k : keys)
    if (k.compare(key, Qt::CaseInsensitive) == 0) return k;
  return QString();
}

QString readIni(const QString& path, const QString& section, const QString& key, const QString& def, bool* found) {
  QSettings s(path, QSettings::IniFormat);
  s.beginGroup(section);
  const QString k = storedKey(s, key);
  *found = !k.isEmpty();
  return k.isEmpty() ? def : s.value(k).toString();
}

bool writeIni(const QString& path, const QString& section, const QString& key, const QString& value) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSettings s(path, QSettings::IniFormat);
  s.beginGroup(section);
  const QString k = storedKey(s, key);
  s.setValue(k.isEmpty() ? key : k, value);
  s.endGroup();
  s.sync();
  return s.status() == QSettings::NoError;
}
}  // namespace

QString settingsFolder() {
  if (!folderOverride().isEmpty()) return folderOverride();
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Mellora");
}

void setSettingsFolder(const QString& folder) { folderOverride() = folder; }

QString settingsFilePath(const QString& app) { return settingsFolder() + QLatin1Char('/') + app + QStringLiteral(".ini"); }

int settingToInt(const QString& text, int defaultValue) {
  bool ok = false;
  const QString t = text.trimmed();
  const int v = t.toInt(&ok);
  if (ok) return v;
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return -1;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return 0;
  const double d = t.toDouble(&ok);
  if (ok && d >= -2147483648.0 && d <= 2147483647.0) return static_cast<int>(qRound64(d));
  return defaultValue;
}

bool settingToBool(const QString& text, bool defaultValue) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  const double d = t.toDouble(&ok);
  if (ok) return d != 0.0;
  return defaultValue;
}

}  // namespace platform

QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& defaultValue) {
  bool found = false;
  return platform::readIni(platform::settingsFilePath(app), section, key, defaultValue, &found);
}

void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value) {
  platform::writeIni(platform::settingsFilePath(app), section, key, value);
}

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue, const QString& fileName) {
  bool found = false;
  return platform::readIni(platform::settingsFolder() + QLatin1Char('/') + QFileInfo(fileName).fileName(), section, key,
                           defaultValue, &found);
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value, const QString& fileName) {
  return platform::writeIni(platform::settingsFolder() + QLatin1Char('/') + QFileInfo(fileName).fileName(), section, key,
                            value);
}
