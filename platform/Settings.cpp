#include "platform/Settings.h"
#include "platform/Product.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>
#include <cmath>
#include <memory>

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

// A settings file parsed once and kept while the file on disk stays the same (checked by its time
// and size), so reading a key never re-reads the file.
struct ParsedIni {
  QDateTime modified;
  qint64 size = -1;
  QHash<QString, QHash<QString, QString>> groups;  // lower-case section -> lower-case key -> value
};

int& parses() {
  static int n = 0;
  return n;
}

QHash<QString, ParsedIni>& cache() {
  static QHash<QString, ParsedIni> c;
  return c;
}

const ParsedIni& parsed(const QString& path) {
  const QFileInfo info(path);
  const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
  const qint64 size = info.exists() ? info.size() : -1;
  auto it = cache().find(path);
  if (it != cache().end() && it->modified == modified && it->size == size) return *it;
  ++parses();
  ParsedIni ini;
  ini.modified = modified;
  ini.size = size;
  if (info.exists()) {
    QSettings s(path, QSettings::IniFormat);
    const QStringList groups = s.childGroups();
    for (const QString& g : groups) {
      s.beginGroup(g);
      QHash<QString, QString>& keys = ini.groups[g.toLower()];
      const QStringList names = s.childKeys();
      for (const QString& k : names) keys.insert(k.toLower(), s.value(k).toString());
      s.endGroup();
    }
  }
  return *cache().insert(path, ini);
}

QString readIni(const QString& path, const QString& section, const QString& key, const QString& def, bool* found) {
  const ParsedIni& ini = parsed(path);
  const auto g = ini.groups.constFind(section.toLower());
  if (g == ini.groups.constEnd()) {
    *found = false;
    return def;
  }
  const auto v = g->constFind(key.toLower());
  *found = v != g->constEnd();
  return *found ? *v : def;
}

// One writer per file for the run, so a write does not parse the whole file again; it still
// takes in what changed on disk meanwhile when it syncs.
QHash<QString, std::shared_ptr<QSettings>>& writers() {
  static QHash<QString, std::shared_ptr<QSettings>> w;
  return w;
}

bool writeIni(const QString& path, const QString& section, const QString& key, const QString& value) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  (void)parsed(path);  // the kept copy is current before this write
  std::shared_ptr<QSettings>& w = writers()[path];
  if (!w) w = std::make_shared<QSettings>(path, QSettings::IniFormat);
  QSettings& s = *w;
  s.beginGroup(section);
  const QString k = storedKey(s, key);
  s.setValue(k.isEmpty() ? key : k, value);
  s.endGroup();
  s.sync();
  const bool ok = s.status() == QSettings::NoError;
  auto it = cache().find(path);
  if (ok && it != cache().end()) {
    it->groups[section.toLower()][key.toLower()] = value;
    const QFileInfo info(path);
    it->modified = info.lastModified();
    it->size = info.size();
  } else {
    cache().remove(path);
  }
  return ok;
}
}  // namespace

QString settingsFolder() {
  if (!folderOverride().isEmpty()) return folderOverride();
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + ProductShortName;
}

void setSettingsFolder(const QString& folder) {
  folderOverride() = folder;
  cache().clear();
  writers().clear();
}

int settingsFileParses() { return parses(); }

bool settingExists(const QString& app, const QString& section, const QString& key) {
  bool found = false;
  readIni(settingsFilePath(app), section, key, QString(), &found);
  return found;
}

QString settingsFilePath(const QString& app) { return settingsFolder() + QLatin1Char('/') + app + QStringLiteral(".ini"); }

int settingToInt(const QString& text, int defaultValue) {
  bool ok = false;
  const QString t = text.trimmed();
  const int v = t.toInt(&ok);
  if (ok) return v;
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return -1;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return 0;
  const double d = t.toDouble(&ok);
  if (ok && d >= -2147483648.0 && d <= 2147483647.0) return static_cast<int>(std::nearbyint(d));  // halves to even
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
