#pragma once
// Real file-system faults for the save tests: a folder on a small tmpfs that is full or read-only
// (mounting needs root; where it is refused the test skips that variant), and a file-size limit
// (writes past it fail with EFBIG, as a full disk fails them).
#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class SmallDisk {
 public:
  SmallDisk(const QString& path, long bytes) : path_(QFile::encodeName(path)) {
    QDir().mkpath(path);
    const QByteArray options = "size=" + QByteArray::number(static_cast<qlonglong>(bytes)) + ",mode=0777";
    mounted_ = ::mount("tmpfs", path_.constData(), "tmpfs", 0, options.constData()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.constData(), MNT_DETACH);
    if (chmodded_) ::chmod(path_.constData(), 0755);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  // Takes every free block with a filler file.
  void fill() {
    const int fd = ::open((path_ + "/.filler").constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::vector<char> block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    for (size_t n = 512; n > 0; n /= 2)
      while (::write(fd, block.data(), n) > 0) {
      }
    ::close(fd);
  }
  // Read-only as the system enforces it, also for root: the tmpfs remounted so; without the
  // mount, the folder's mode (which binds only a user that is not root).
  bool makeReadOnly() {
    if (mounted_) return ::mount(nullptr, path_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    if (::geteuid() == 0) return false;
    chmodded_ = ::chmod(path_.constData(), 0555) == 0;
    return chmodded_;
  }

 private:
  QByteArray path_;
  bool mounted_ = false;
  bool chmodded_ = false;
};

// Files of this process cannot grow past `bytes` while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

// What a folder holds, hidden files included: a failed save leaves no temporary file.
inline QStringList filesIn(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  names.removeAll(QStringLiteral(".filler"));
  return names;
}
