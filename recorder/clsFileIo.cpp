#include "recorder/clsFileIo.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstdlib>
#include <unistd.h>

namespace {
QString reason() { return QString::fromLocal8Bit(std::strerror(errno)); }
}  // namespace

clsFileIo::~clsFileIo() {
  if (temp_) Discard();
  if (FileHandle >= 0 && !FileName.isEmpty()) ::close(FileHandle);
}

namespace {
int openWith(const QString& name, int flags) { return ::open(QFile::encodeName(name).constData(), flags | O_CLOEXEC, 0644); }
}  // namespace

bool clsFileIo::OpenForReading(const QString& name) { return openAs(name, O_RDONLY); }

bool clsFileIo::OpenFile(const QString& name) { return openAs(name, O_RDWR | O_CREAT); }

bool clsFileIo::OpenTempBeside(const QString& target) {
  const QFileInfo fi(target);
  QByteArray name = QFile::encodeName(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
  const int fd = ::mkstemp(name.data());
  FileHandle = fd;
  if (fd < 0) {
    LastError = reason();
    FileName.clear();
    return false;
  }
  ::fchmod(fd, 0644);
  FileName = QFile::decodeName(name);
  temp_ = true;
  return true;
}

bool clsFileIo::CommitTo(const QString& target) {
  if (!temp_ || FileHandle < 0) return false;
  bool ok = ::fsync(FileHandle) == 0;
  if (!ok) LastError = reason();
  if (::close(FileHandle) != 0 && ok) {
    ok = false;
    LastError = reason();
  }
  FileHandle = -1;
  if (ok && ::rename(QFile::encodeName(FileName).constData(), QFile::encodeName(target).constData()) != 0) {
    ok = false;
    LastError = reason();
  }
  if (!ok) {
    Discard();
    return false;
  }
  temp_ = false;
  FileName = target;
  return true;
}

void clsFileIo::Discard() {
  if (!temp_) return;
  if (FileHandle >= 0) ::close(FileHandle);
  FileHandle = -1;
  ::unlink(QFile::encodeName(FileName).constData());
  temp_ = false;
  FileName.clear();
}

bool clsFileIo::openAs(const QString& name, int flags) {
  const int fd = openWith(name, flags);
  FileHandle = fd;
  if (fd < 0) {
    LastError = reason();
    FileName.clear();
    return false;
  }
  FileName = name;
  return true;
}

bool clsFileIo::CloseFile() {
  if (FileName.isEmpty() || FileHandle < 0) return false;
  LastResult = ::close(FileHandle) == 0 ? 1 : 0;
  if (!LastResult) LastError = reason();
  FileHandle = -1;
  return true;
}

bool clsFileIo::WriteBytes(const void* data, int32_t count) {
  if (FileName.isEmpty() || FileHandle < 0) return false;
  const char* p = static_cast<const char*>(data);
  int32_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(FileHandle, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      LastError = n < 0 ? reason() : QStringLiteral("nothing could be written");
      BytesDone = done;
      return false;
    }
    done += static_cast<int32_t>(n);
  }
  BytesDone = done;
  LastResult = 1;
  return true;
}

int32_t clsFileIo::ReadBytes(void* data, int32_t count) {
  if (FileName.isEmpty() || FileHandle < 0) return 0;
  char* p = static_cast<char*>(data);
  int32_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(FileHandle, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      LastError = reason();
      BytesDone = done;
      return 0;
    }
    if (n == 0) break;
    done += static_cast<int32_t>(n);
  }
  BytesDone = done;
  return 1;
}
