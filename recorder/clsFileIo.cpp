/*
 * Wraps a POSIX file descriptor for reading and writing whole buffers. A named file is opened
 * through openAs and ended with CloseFile. A temporary file beside a target starts with
 * OpenTempBeside and ends with Commit, or with Discard, which removes it. FileHandle and FileName
 * together mark an open file, and reads and writes refuse to run without both. Failed system calls
 * leave their text in LastError.
 */
#include "recorder/clsFileIo.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/FileBeside.h"

namespace {
QString reason() { return QString::fromLocal8Bit(std::strerror(errno)); }
}  // namespace

clsFileIo::~clsFileIo() {
  // Discard resets FileHandle, so the descriptor owned by temp_ is not closed a second time below.
  if (temp_) Discard();
  if (FileHandle >= 0 && !FileName.isEmpty()) ::close(FileHandle);
}

namespace {
int openWith(const QString& name, int flags) { return ::open(QFile::encodeName(name).constData(), flags | O_CLOEXEC, 0644); }
}  // namespace

bool clsFileIo::OpenForReading(const QString& name) { return openAs(name, O_RDONLY); }

bool clsFileIo::OpenFile(const QString& name) { return openAs(name, O_RDWR | O_CREAT); }

bool clsFileIo::OpenTempBeside(const QString& target) {
  Discard();
  auto temp = std::make_unique<platform::FileBeside>();
  if (!temp->open(target)) {
    LastError = reason();
    FileHandle = -1;
    FileName.clear();
    return false;
  }
  FileHandle = temp->fd();
  FileName = temp->finalTarget();
  temp_ = std::move(temp);
  return true;
}

bool clsFileIo::Commit() {
  if (!temp_) return false;
  const bool ok = temp_->commit();
  // The reason is read before the reset, because closing the file could change errno.
  if (!ok) LastError = reason();
  temp_.reset();
  FileHandle = -1;
  FileName.clear();
  return ok;
}

void clsFileIo::Discard() {
  if (!temp_) return;
  temp_.reset();  // closes and removes the temporary file
  FileHandle = -1;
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
    // A signal interrupted the call before anything was written, so it is simply repeated.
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
    // End of file still counts as success: asking for 4096 bytes with 1000 left returns 1 and sets
    // BytesDone to 1000, so callers must check BytesDone.
    if (n == 0) break;
    done += static_cast<int32_t>(n);
  }
  BytesDone = done;
  return 1;
}
