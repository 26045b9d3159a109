#include "platform/Settings.h"
#include "platform/Product.h"
#include "platform/FileBeside.h"
#include "platform/Prompts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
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
  // The file's content as the settings writer lays it out is made in a private copy (see
  // scratchFolder), kept for the run while the file on disk is the one last saved, so a save
  // does not parse it again.
  std::shared_ptr<QSettings> writer;
  QDateTime savedModified;  // the file on disk as the last save left it
  qint64 savedSize = -2;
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

bool& damageTold() {
  static bool told = false;
  return told;
}

// Qt's settings writer makes a lock file and a temporary file beside the file it writes; a kill
// can leave them there. It writes only here, in a private folder of this process (locked while
// the process lives, so that a later run removes it once this one is gone); the result is then
// saved through the one file writer, which leaves nothing beside the user's file.
class ScratchFolder {
 public:
  ScratchFolder() {
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QFileInfo(base).isDir() || !QFileInfo(base).isWritable()) base = QDir::tempPath();
    const QByteArray encodedBase = QFile::encodeName(base);
    removeLeftCopies(encodedBase);
    for (int tries = 0; tries < 20; ++tries) {
      QByteArray made = encodedBase + "/mellora-settings-XXXXXX";
      if (!::mkdtemp(made.data())) return;
      const int fd = ::open(made.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      // Held at once; another run's sweep that took it in the instant between removed it.
      struct stat held {}, named {};
      if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
          ::lstat(made.constData(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
        fd_ = fd;
        path_ = QFile::decodeName(made);
        return;
      }
      if (fd >= 0) ::close(fd);
    }
  }
  ~ScratchFolder() {
    if (!path_.isEmpty()) QDir(path_).removeRecursively();
    if (fd_ >= 0) ::close(fd_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const QString& path() const { return path_; }

 private:
  // Folders of runs that ended without removing theirs: ours, and no process holds their lock.
  static void removeLeftCopies(const QByteArray& base) {
    DIR* d = ::opendir(base.constData());
    if (!d) return;
    const QRegularExpression form(QStringLiteral("^mellora-settings-[A-Za-z0-9]{6}$"));
    QList<QByteArray> names;
    while (const dirent* e = ::readdir(d))
      if (form.match(QString::fromLatin1(e->d_name)).hasMatch()) names.push_back(QByteArray(e->d_name));
    ::closedir(d);
    for (const QByteArray& name : names) {
      const QByteArray path = base + '/' + name;
      const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat st {};
      if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        QDir(QFile::decodeName(path)).removeRecursively();
      ::close(fd);
    }
  }

  QString path_;
  int fd_ = -1;
};

const QString& scratchFolder() {
  static const ScratchFolder folder;  // removed at the very end, after the last settings save
  return folder.path();
}

QString scratchFile(const QString& path) {
  static QHash<QString, int> numbers;
  const auto it = numbers.constFind(path);
  const int n = it != numbers.constEnd() ? *it : *numbers.insert(path, static_cast<int>(numbers.size()) + 1);
  return scratchFolder() + QStringLiteral("/settings-%1.ini").arg(n);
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
QString writeFailureReason(const QString& path, int err) {
  const QFileInfo file(path), folder(QFileInfo(path).absolutePath());
  if (file.exists() && !file.isWritable()) return QStringLiteral("the file is read-only");
  if (!folder.exists()) return QStringLiteral("its folder cannot be made");
  if (!folder.isWritable()) return QStringLiteral("its folder is read-only");
  if (err == ENOSPC || err == EDQUOT || err == EFBIG) return QStringLiteral("the disk is full (%1)").arg(QString::fromLocal8Bit(std::strerror(err)));
  return err != 0 ? QString::fromLocal8Bit(std::strerror(err)) : QStringLiteral("the disk may be full");
}

// Every key of the file read once, so that a section that does not parse shows in the status.
bool readsWhole(QSettings& s) {
  (void)s.allKeys();
  return s.status() == QSettings::NoError;
}

// The writer, on a private copy of the file as it is on disk now. Empty when the file cannot be
// read; `damaged` tells whether some of it could not be understood.
std::shared_ptr<QSettings> writerOn(const QString& path, Pending& p, bool* damaged, QString* why) {
  *damaged = false;
  const QFileInfo info(path);
  const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
  const qint64 size = info.exists() ? info.size() : -1;
  if (p.writer && p.savedModified == modified && p.savedSize == size) return p.writer;
  p.writer.reset();
  if (scratchFolder().isEmpty()) {
    *why = QStringLiteral("no private folder could be made for it in %1").arg(QDir::tempPath());
    return nullptr;
  }
  const QString copy = scratchFile(path);
  QByteArray old;
  if (info.exists()) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
      *why = QStringLiteral("the file cannot be read (%1)").arg(in.errorString());
      return nullptr;
    }
    old = in.readAll();
  }
  QFile out(copy);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(old) != old.size() || !out.flush()) {
    *why = QStringLiteral("its private copy cannot be written (%1)").arg(out.errorString());
    return nullptr;
  }
  out.close();
  auto s = std::make_shared<QSettings>(copy, QSettings::IniFormat);
  *damaged = !old.isEmpty() && !readsWhole(*s);
  return s;
}

// Saves the pending writes of one file in one rewrite (through the one file writer, so a kill
// leaves the old file or the new one, whole). On failure the writes stay pending. Only a write
// that failed is told as one; a file whose old content could not be read whole is told once
// as that.
bool flushFile(const QString& path, bool tell, bool retry = true) {
  auto it = pending().find(path);
  if (it == pending().end() || it->groups.isEmpty()) return true;
  if (it->failed && !retry) return false;
  QDir().mkpath(QFileInfo(path).absolutePath());
  const bool cacheCurrent = cache().contains(path) && sameOnDisk(cache()[path], QFileInfo(path));
  Pending& p = *it;
  bool damaged = false;
  QString why;
  int err = 0;
  bool saved = false;
  if (auto writer = writerOn(path, p, &damaged, &why)) {
    for (const auto& keys : std::as_const(p.groups))
      for (const Entry& e : keys) {
        writer->beginGroup(e.section);
        writer->setValue(e.key, e.value);
        writer->endGroup();
      }
    writer->sync();
    // Its status may still be about the old content: a fresh read of the copy tells whether it
    // holds every write.
    QSettings check(writer->fileName(), QSettings::IniFormat);
    bool whole = readsWhole(check);
    for (const auto& keys : std::as_const(p.groups))
      for (const Entry& e : keys) whole = whole && check.value(e.section + QLatin1Char('/') + e.key).toString() == e.value;
    QFile copy(writer->fileName());
    if (!whole || !copy.open(QIODevice::ReadOnly)) {
      why = QStringLiteral("its private copy cannot be written in %1").arg(QDir::toNativeSeparators(scratchFolder()));
    } else if (platform::FileBeside::write(path, copy.readAll())) {
      saved = true;
      p.writer = writer;
    } else {
      err = errno;
    }
  }
  if (!saved) {
    p.writer.reset();  // a later try starts afresh from the file on disk (the writes are kept here)
    p.failed = true;
    if (tell && !failureTold()) {
      failureTold() = true;
      MsgBox(QStringLiteral("The settings cannot be saved in %1: %2. Changes made now last until the program ends.")
                 .arg(QDir::toNativeSeparators(path), why.isEmpty() ? writeFailureReason(path, err) : why),
             vbExclamation);
    }
    return false;
  }
  if (damaged && tell && !damageTold()) {
    damageTold() = true;
    MsgBox(QStringLiteral("The settings file %1 was damaged: the settings that could not be read in it are back to "
                          "their defaults, and the file is saved anew.")
               .arg(QDir::toNativeSeparators(path)),
           vbExclamation);
  }
  const QFileInfo info(path);
  p.savedModified = info.lastModified();
  p.savedSize = info.size();
  if (cacheCurrent) {
    ParsedIni& ini = cache()[path];
    for (const auto& keys : std::as_const(p.groups))
      for (const Entry& e : keys) ini.groups[e.section.toLower()][e.key.toLower()] = e;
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
  damageTold() = false;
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
