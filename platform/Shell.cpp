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

Recorder& installRecorder() {
  installed() = std::make_unique<Recorder>();
  return *installed();
}

Recorder* recorder() { return installed().get(); }
void removeRecorder() { installed().reset(); }

}  // namespace platform::shell
