#pragma once
// A new file written under a temporary name beside its target, then put in the target's place in
// one step once it is whole (synced, closed, renamed). Until then, and after any failure, the
// target is as it was; a temporary file that did not take its place is removed.
#include <QByteArray>
#include <QString>

namespace platform {

class FileBeside {
 public:
  FileBeside() = default;
  ~FileBeside() { discard(); }
  FileBeside(const FileBeside&) = delete;
  FileBeside& operator=(const FileBeside&) = delete;

  // Creates the temporary file (read-write for its owner, readable by all); false with errno set.
  bool open(const QString& target);
  int fd() const { return fd_; }
  QString path() const;  // the temporary file's
  // Puts the written file in the target's place; false with errno set, the temporary file gone.
  bool commit();
  // Closes and removes the temporary file, if one is open.
  void discard();

 private:
  QString target_;
  QByteArray temp_;
  int fd_ = -1;
};

}  // namespace platform
