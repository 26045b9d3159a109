#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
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

Recorder& installRecorder() {
  installed() = std::make_unique<Recorder>();
  return *installed();
}

Recorder* recorder() { return installed().get(); }
void removeRecorder() { installed().reset(); }

}  // namespace platform::shell
