/*
 * Hands addresses, documents and the sound mixer over to programs of the desktop. openDocument
 * checks the file and its type and then goes through open(), while openMixer looks up and starts a
 * program itself. Both open() and openMixer ask recorder() before they start anything, so an
 * installed recorder takes the request instead. That recorder is one object for the whole process,
 * without a lock.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <memory>

namespace platform::shell {
namespace {
std::unique_ptr<Recorder>& installed() {
  static std::unique_ptr<Recorder> r;
  return r;
}
}  // namespace

bool open(const QString& address) {
  if (Recorder* r = recorder()) {
    r->requests.append(address);
    return true;
  }
  // Checked after the recorder, which therefore keeps an empty request too and reports success.
  if (address.isEmpty()) return false;
  // An existing file is tried first: in "/tmp/a#1.html" the "#" stays part of the path, where URL
  // parsing would start a fragment there.
  const QUrl url = QFileInfo::exists(address) ? QUrl::fromLocalFile(address) : QUrl(address, QUrl::TolerantMode);
  return QDesktopServices::openUrl(url);
}

namespace {
// Whether the desktop names a program for the file's type; true when it cannot tell (no desktop
// tools, a query that fails), so that the open is tried all the same.
bool desktopHasProgramFor(const QString& path) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (tool.isEmpty()) return true;
  QProcess query;
  query.start(tool, {QStringLiteral("query"), QStringLiteral("default"), QMimeDatabase().mimeTypeForFile(path).name()});
  // Also false when the tool fails to start. The caller is blocked for up to 3 seconds, and up to
  // 1 more after the kill.
  if (!query.waitForFinished(3000)) {
    query.kill();
    query.waitForFinished(1000);
    return true;
  }
  if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return true;
  return !query.readAllStandardOutput().trimmed().isEmpty();
}
}  // namespace

bool openDocument(const QString& path) {
  // The desktop's opener starts and fails on its own, unseen: a file it cannot show is told here.
  if (!QFileInfo(path).isFile() || !desktopHasProgramFor(path)) return false;
  return open(path);
}

QString mailLink(const QString& address, const QString& subject, const QString& body) {
  return QStringLiteral("mailto:") + address + QStringLiteral("?subject=") +
         QString::fromLatin1(QUrl::toPercentEncoding(subject)) + QStringLiteral("&body=") +
         QString::fromLatin1(QUrl::toPercentEncoding(body));
}

QStringList mixerCandidates() {
  return {QStringLiteral("pavucontrol"), QStringLiteral("pavucontrol-qt"), QStringLiteral("qasmixer")};
}

MixerResult openMixer(const QString& configured) {
  const QString wanted = configured.trimmed();
  const QStringList candidates = wanted.isEmpty() ? mixerCandidates() : QStringList{wanted};
  MixerResult result;
  for (const QString& name : candidates) {
    const QFileInfo direct(name);
    // A name with a slash is taken as a path and not searched for; a relative one comes back
    // absolute.
    const QString found = name.contains(QLatin1Char('/'))
                              ? (direct.isFile() && direct.isExecutable() ? direct.absoluteFilePath() : QString())
                              : QStandardPaths::findExecutable(name);
    if (found.isEmpty()) continue;
    result.program = found;
    if (Recorder* r = recorder()) {
      r->requests.append(found);
      result.started = true;
    } else {
      result.started = QProcess::startDetached(found, {});
    }
    if (result.started) return result;
  }
  // Nothing started, so this replaces the path of a failed start with the names tried:
  // "pavucontrol, pavucontrol-qt or qasmixer".
  if (candidates.size() == 1) result.program = candidates[0];
  else result.program = candidates.mid(0, candidates.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + candidates.back();
  return result;
}

Recorder& installRecorder() {
  // Destroys an earlier recorder, so references to it end here.
  installed() = std::make_unique<Recorder>();
  return *installed();
}

Recorder* recorder() { return installed().get(); }
void removeRecorder() { installed().reset(); }

}  // namespace platform::shell
