/*
 * Creates the file with mkstemp in the target's own directory, so the rename in commit need not
 * cross file systems. The caller opens, writes through fd() and commits, or lets discard clean up.
 * An fd_ of -1 with an empty temp_ means nothing is pending.
 */
#include "platform/FileBeside.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool FileBeside::open(const QString& target) {
  discard();
  const QFileInfo fi(target);
  target_ = fi.absoluteFilePath();
  temp_ = QFile::encodeName(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
  fd_ = ::mkstemp(temp_.data());
  if (fd_ < 0) {
    temp_.clear();
    return false;
  }
  ::fchmod(fd_, 0644);
  return true;
}

QString FileBeside::path() const { return QFile::decodeName(temp_); }

bool FileBeside::commit() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  // err keeps the first failure, since later calls may overwrite errno.
  bool ok = ::fsync(fd_) == 0;
  int err = ok ? 0 : errno;
  if (::close(fd_) != 0 && ok) {
    ok = false;
    err = errno;
  }
  fd_ = -1;
  if (ok && ::rename(temp_.constData(), QFile::encodeName(target_).constData()) != 0) {
    ok = false;
    err = errno;
  }
  if (ok) {
    temp_.clear();
    return true;
  }
  discard();
  errno = err;
  return false;
}

void FileBeside::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.isEmpty()) ::unlink(temp_.constData());
  temp_.clear();
}

}  // namespace platform
