#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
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
  if (address.isEmpty()) return false;
  const QUrl url = QFileInfo::exists(address) ? QUrl::fromLocalFile(address) : QUrl(address, QUrl::TolerantMode);
  return QDesktopServices::openUrl(url);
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
  if (candidates.size() == 1) result.program = candidates[0];
  else result.program = candidates.mid(0, candidates.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + candidates.back();
  return result;
}

Recorder& installRecorder() {
  installed() = std::make_unique<Recorder>();
  return *installed();
}

Recorder* recorder() { return installed().get(); }
void removeRecorder() { installed().reset(); }

}  // namespace platform::shell
