#include "platform/FileBeside.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QVector>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr char kSuffix[] = ".mellora-tmp";
constexpr int kSuffixLength = sizeof(kSuffix) - 1;
constexpr int kRandomLength = 6;
constexpr int kNameMax = 255;

std::atomic<bool>& unnamedAllowed() {
  static std::atomic<bool> allowed{true};
  return allowed;
}

bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool leftoverName(const char* name) {
  const size_t n = std::strlen(name);
  const size_t fixed = 1 + 1 + kRandomLength + kSuffixLength;  // ".", base, ".", XXXXXX, suffix
  if (n < fixed + 1 || name[0] != '.') return false;
  if (std::memcmp(name + n - kSuffixLength, kSuffix, kSuffixLength) != 0) return false;
  const char* random = name + n - kSuffixLength - kRandomLength;
  for (int i = 0; i < kRandomLength; ++i)
    if (!isAlnum(random[i])) return false;
  return random[-1] == '.';
}

QByteArray folderOf(const QByteArray& path) { return path.left(path.lastIndexOf('/') + 1); }

// ".<name>." with the name cut (at a character's start) so that the whole fits a file name.
QByteArray tempPrefix(const QByteArray& path) {
  QByteArray base = path.mid(path.lastIndexOf('/') + 1);
  const int room = kNameMax - (2 + kRandomLength + kSuffixLength);
  if (base.size() > room) {
    int cut = room;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base.truncate(cut);
  }
  return folderOf(path) + '.' + base + '.';
}

QByteArray randomPart() {
  static const char chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QByteArray r(kRandomLength, 'x');
  for (char& c : r) c = chars[QRandomGenerator::global()->bounded(static_cast<int>(sizeof(chars) - 1))];
  return r;
}

QByteArray resolve(QByteArray path, int* err) {
  *err = 0;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    QByteArray link(static_cast<int>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(path.constData(), link.data(), static_cast<size_t>(link.size()));
    if (n < 0 || n >= link.size()) return path;  // changed under us: write where it stands
    link.truncate(static_cast<int>(n));
    path = link.startsWith('/') ? link : folderOf(path) + link;
  }
  *err = ELOOP;
  return path;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes named temporary files of this writer in `folder` that nobody holds: regular files of
// ours, with our name form, whose lock can be taken. A user's file never has that name form.
void removeLeftovers(const QByteArray& folder) {
  DIR* d = ::opendir(folder.constData());
  if (!d) return;
  const int dfd = ::dirfd(d);
  QVector<QByteArray> names;
  while (const dirent* e = ::readdir(d))
    if (leftoverName(e->d_name)) names.push_back(QByteArray(e->d_name));
  for (const QByteArray& name : names) {
    const int fd = ::openat(dfd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() && held.st_nlink == 1 &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dfd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(held, named))
      ::unlinkat(dfd, name.constData(), 0);
    ::close(fd);
  }
  ::closedir(d);
}

void syncFolder(const QByteArray& folder) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

QByteArray procPath(int fd) { return QByteArray("/proc/self/fd/") + QByteArray::number(fd); }
}  // namespace

void FileBeside::setUnnamedFilesAllowed(bool allowed) { unnamedAllowed() = allowed; }

bool FileBeside::isLeftoverName(const QString& name) { return leftoverName(QFile::encodeName(name).constData()); }

QString FileBeside::resolveLinks(const QString& path) {
  int err = 0;
  return QFile::decodeName(resolve(QFile::encodeName(QFileInfo(path).absoluteFilePath()), &err));
}

QString FileBeside::finalTarget() const { return QFile::decodeName(final_); }

bool FileBeside::open(const QString& target) {
  discard();
  if (target.isEmpty()) {
    errno = ENOENT;
    return false;
  }
  int err = 0;
  final_ = resolve(QFile::encodeName(QFileInfo(target).absoluteFilePath()), &err);
  if (err != 0) {
    errno = err;
    return false;
  }
  const QByteArray folder = folderOf(final_);
  mode_t mode = 0644;
  struct stat old {};
  if (::stat(final_.constData(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) {
      errno = EISDIR;
      return false;
    }
    if (!S_ISREG(old.st_mode)) {
      errno = EINVAL;
      return false;
    }
    // A read-only file is not ours to replace, even where the folder would let us.
    if (!(old.st_mode & S_IWUSR)) {
      errno = EACCES;
      return false;
    }
    if (::access(final_.constData(), W_OK) != 0) return false;
    mode = old.st_mode & 07777;
  } else if (errno != ENOENT) {
    return false;
  }
  removeLeftovers(folder);

  if (unnamedAllowed() && ::access("/proc/self/fd", X_OK) == 0) {
    fd_ = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd_ >= 0) {
      unnamed_ = true;
      ::fchmod(fd_, mode);
      ::flock(fd_, LOCK_EX | LOCK_NB);  // taken before it has a name, so no sweep can take it
      return true;
    }
  }
  const QByteArray prefix = tempPrefix(final_);
  for (int tries = 0; tries < 20; ++tries) {
    QByteArray name = prefix + "XXXXXX" + kSuffix;
    const int fd = ::mkostemps(name.data(), kSuffixLength, O_CLOEXEC);
    if (fd < 0) return false;
    // Held at once; a sweep that took it in the instant between removed it, so try again.
    struct stat held {}, named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::lstat(name.constData(), &named) == 0 &&
        sameFile(held, named)) {
      ::fchmod(fd, mode);
      fd_ = fd;
      temp_ = name;
      unnamed_ = false;
      return true;
    }
    ::close(fd);
  }
  errno = EAGAIN;
  return false;
}

bool FileBeside::commit() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  int err = ::fsync(fd_) == 0 ? 0 : errno;
  if (err == 0 && unnamed_) {
    // The whole file gets a name for the rename; a kill in that instant leaves a file that the
    // next save into this folder removes.
    const QByteArray prefix = tempPrefix(final_);
    err = EEXIST;
    for (int tries = 0; tries < 100 && err == EEXIST; ++tries) {
      const QByteArray name = prefix + randomPart() + kSuffix;
      if (::linkat(AT_FDCWD, procPath(fd_).constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
        temp_ = name;
        err = 0;
      } else {
        err = errno;
      }
    }
  }
  if (err == 0 && ::rename(temp_.constData(), final_.constData()) != 0) err = errno;
  if (err != 0) {
    discard();
    errno = err;
    return false;
  }
  temp_.clear();
  syncFolder(folderOf(final_));
  ::close(fd_);  // after the rename: the lock holds the named file until it has its place
  fd_ = -1;
  return true;
}

void FileBeside::discard() {
  if (!temp_.isEmpty()) ::unlink(temp_.constData());
  temp_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  unnamed_ = false;
}

bool FileBeside::write(const QString& target, const QByteArray& bytes) {
  FileBeside out;
  if (!out.open(target)) return false;
  const char* p = bytes.constData();
  qint64 left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(out.fd(), p, static_cast<size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      out.discard();
      errno = err;
      return false;
    }
    p += n;
    left -= n;
  }
  return out.commit();
}

}  // namespace platform
