#pragma once
// The one writer of every save (score, MIDI file, key scheme, recording, MP3, settings): the new
// file is written beside its target and put in the target's place in one step once it is whole
// (synced, renamed). Until then, and after any failure, the target is as it was.
//
// A link is written through: the file it leads to is the one replaced, and the link stays.
// The new file has no name while it is written where the file system allows it (an unnamed
// temporary file), so a kill leaves nothing behind; elsewhere it is a hidden file named
// ".<target>.XXXXXX.mellora-tmp". Opening a save removes such files in that folder that no
// writer holds any more (a writer holds its file locked until it is done).
#include <QByteArray>
#include <QString>

namespace platform {

class FileBeside {
 public:
  FileBeside() = default;
  ~FileBeside() { discard(); }
  FileBeside(const FileBeside&) = delete;
  FileBeside& operator=(const FileBeside&) = delete;

  // Creates the new file (the old file's permissions, else read-write for its owner and
  // readable by all). False with errno set: also for a read-only target, a folder, or a target
  // that is no regular file.
  bool open(const QString& target);
  int fd() const { return fd_; }
  // The file that commit() replaces: the target with its links followed.
  QString finalTarget() const;
  // Puts the written file in the target's place; false with errno set, the new file gone.
  bool commit();
  // Closes and removes the new file, if one is open.
  void discard();

  // A whole save of `bytes`; false with errno set, the target as it was.
  static bool write(const QString& target, const QByteArray& bytes);
  // The file a save of `path` replaces: links followed to the last one's target.
  static QString resolveLinks(const QString& path);
  // Whether a file name has the form of a named temporary file of this writer.
  static bool isLeftoverName(const QString& name);
  // Test seam: false makes every save use a named temporary file, as where the file system
  // has no unnamed ones.
  static void setUnnamedFilesAllowed(bool allowed);

 private:
  QByteArray final_;  // resolved target, in the file system's encoding
  QByteArray temp_;   // the temporary file's name while it has one
  int fd_ = -1;
  bool unnamed_ = false;
};

}  // namespace platform
