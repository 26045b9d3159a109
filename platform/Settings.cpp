#include "platform/Settings.h"
#include "platform/Product.h"
#include "platform/Prompts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>
#include <memory>

namespace platform {
namespace {
QString& folderOverride() {
  static QString folder;
  return folder;
}

// A value with the spelling its section and key have in the file.
struct Entry {
  QString section, key, value;
};
using Groups = QHash<QString, QHash<QString, Entry>>;  // lower-case section -> lower-case key

// A settings file parsed once and kept while the file on disk stays the same (checked by its time
// and size), so reading a key never re-reads the file.
struct ParsedIni {
  QDateTime modified;
  qint64 size = -1;
  Groups groups;
};

// Writes wait here, seen by every read at once, until they go to disk together: when the event
// loop is next idle, and at the end of the program.
struct Pending {
  Groups groups;
  std::shared_ptr<QSettings> writer;  // one per file for the run, so a save does not parse it again
  bool failed = false;  // tried again only by flushSettings() (at the end), not at every idle turn
};

int& parses() {
  static int n = 0;
  return n;
}

QHash<QString, ParsedIni>& cache() {
  static QHash<QString, ParsedIni> c;
  return c;
}

QHash<QString, Pending>& pending() {
  static QHash<QString, Pending> p;
  return p;
}

bool& failureTold() {
  static bool told = false;
  return told;
}

bool sameOnDisk(const ParsedIni& ini, const QFileInfo& info) {
  return ini.modified == (info.exists() ? info.lastModified() : QDateTime()) && ini.size == (info.exists() ? info.size() : -1);
}

const ParsedIni& parsed(const QString& path) {
  const QFileInfo info(path);
  auto it = cache().find(path);
  if (it != cache().end() && sameOnDisk(*it, info)) return *it;
  ++parses();
  ParsedIni ini;
  ini.modified = info.exists() ? info.lastModified() : QDateTime();
  ini.size = info.exists() ? info.size() : -1;
  if (info.exists()) {
    QSettings s(path, QSettings::IniFormat);
    const QStringList groups = s.childGroups();
    for (const QString& g : groups) {
      s.beginGroup(g);
      QHash<QString, Entry>& keys = ini.groups[g.toLower()];
      const QStringList names = s.childKeys();
      for (const QString& k : names) keys.insert(k.toLower(), Entry{g, k, s.value(k).toString()});
      s.endGroup();
    }
  }
  return *cache().insert(path, ini);
}

const Entry* lookup(const Groups& groups, const QString& section, const QString& key) {
  const auto g = groups.constFind(section.toLower());
  if (g == groups.constEnd()) return nullptr;
  const auto v = g->constFind(key.toLower());
  return v == g->constEnd() ? nullptr : &*v;
}

QString readIni(const QString& path, const QString& section, const QString& key, const QString& def, bool* found) {
  const auto p = pending().constFind(path);
  const Entry* e = p != pending().constEnd() ? lookup(p->groups, section, key) : nullptr;
  if (!e) e = lookup(parsed(path).groups, section, key);
  *found = e != nullptr;
  return e ? e->value : def;
}

// Why a settings file cannot be written, as far as the file system tells.
QString writeFailureReason(const QString& path) {
  const QFileInfo file(path), folder(QFileInfo(path).absolutePath());
  if (file.exists() && !file.isWritable()) return QStringLiteral("the file is read-only");
  if (!folder.exists()) return QStringLiteral("its folder cannot be made");
  if (!folder.isWritable()) return QStringLiteral("its folder is read-only");
  return QStringLiteral("the disk may be full");
}

// Saves the pending writes of one file in one rewrite (through a temporary file renamed over it,
// so a kill leaves the old file or the new one, whole). On failure the writes stay pending.
bool flushFile(const QString& path, bool tell, bool retry = true) {
  auto it = pending().find(path);
  if (it == pending().end() || it->groups.isEmpty()) return true;
  if (it->failed && !retry) return false;
  QDir().mkpath(QFileInfo(path).absolutePath());
  const bool cacheCurrent = cache().contains(path) && sameOnDisk(cache()[path], QFileInfo(path));
  Pending& p = *it;
  if (!p.writer) p.writer = std::make_shared<QSettings>(path, QSettings::IniFormat);
  QSettings& s = *p.writer;
  for (const auto& keys : std::as_const(p.groups))
    for (const Entry& e : keys) {
      s.beginGroup(e.section);
      s.setValue(e.key, e.value);
      s.endGroup();
    }
  s.sync();
  if (s.status() != QSettings::NoError) {
    p.writer.reset();  // its error stays: a later try starts afresh (the writes are kept here)
    p.failed = true;
    if (tell && !failureTold()) {
      failureTold() = true;
      MsgBox(QStringLiteral("The settings cannot be saved in %1: %2. Changes made now last until the program ends.")
                 .arg(QDir::toNativeSeparators(path), writeFailureReason(path)),
             vbExclamation);
    }
    return false;
  }
  if (cacheCurrent) {
    ParsedIni& ini = cache()[path];
    for (const auto& keys : std::as_const(p.groups))
      for (const Entry& e : keys) ini.groups[e.section.toLower()][e.key.toLower()] = e;
    const QFileInfo info(path);
    ini.modified = info.lastModified();
    ini.size = info.size();
  } else {
    cache().remove(path);  // changed on disk meanwhile: read it again
  }
  p.groups.clear();
  p.failed = false;
  return true;
}

bool flushAll(bool tell, bool retry) {
  bool ok = true;
  const QStringList paths = pending().keys();
  for (const QString& path : paths) ok = flushFile(path, tell, retry) && ok;
  return ok;
}

QTimer*& flushTimer() {
  static QTimer* t = nullptr;
  return t;
}

void scheduleFlush() {
  if (!QCoreApplication::instance()) return;
  if (!flushTimer()) {
    auto* t = new QTimer(QCoreApplication::instance());
    t->setSingleShot(true);
    t->setInterval(0);
    QObject::connect(t, &QTimer::timeout, [] { flushAll(true, false); });
    flushTimer() = t;
    // Last resort when the program ends without its own flush; no message box this late.
    qAddPostRoutine([] {
      flushTimer() = nullptr;
      flushAll(false, true);
    });
  }
  if (!flushTimer()->isActive()) flushTimer()->start();
}

bool writeIni(const QString& path, const QString& section, const QString& key, const QString& value, bool now) {
  Pending& p = pending()[path];
  // The stored spelling is kept, not doubled.
  const Entry* known = lookup(p.groups, section, key);
  if (!known) known = lookup(parsed(path).groups, section, key);
  Entry e{known ? known->section : section, known ? known->key : key, value};
  p.groups[section.toLower()][key.toLower()] = std::move(e);
  if (now || !QCoreApplication::instance()) return flushFile(path, now);
  scheduleFlush();
  return true;
}
}  // namespace

QString settingsFolder() {
  if (!folderOverride().isEmpty()) return folderOverride();
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + ProductShortName;
}

void setSettingsFolder(const QString& folder) {
  folderOverride() = folder;
  cache().clear();
  pending().clear();
  failureTold() = false;
}

bool flushSettings() { return flushAll(true, true); }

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
  platform::writeIni(platform::settingsFilePath(app), section, key, value, false);
}

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue, const QString& fileName) {
  bool found = false;
  return platform::readIni(platform::settingsFolder() + QLatin1Char('/') + QFileInfo(fileName).fileName(), section, key,
                           defaultValue, &found);
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value, const QString& fileName) {
  return platform::writeIni(platform::settingsFolder() + QLatin1Char('/') + QFileInfo(fileName).fileName(), section, key,
                            value, true);  // rare, and its caller is told the result
}
