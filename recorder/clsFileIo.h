#pragma once
// One open file for the encoder: opened read-write (created when missing, never shortened),
// raw reads and writes, and the system's reason when one fails.
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/FileBeside.h"

class clsFileIo {
 public:
  clsFileIo() = default;
  ~clsFileIo();
  clsFileIo(const clsFileIo&) = delete;
  clsFileIo& operator=(const clsFileIo&) = delete;

  bool OpenFile(const QString& name);
  bool OpenForReading(const QString& name);  // the source: never created, may be read-only
  // A new file under a temporary name beside `target`, to be written in full before it takes
  // the target's place; removed again unless Commit succeeds.
  bool OpenTempBeside(const QString& target);
  // Puts the written file on disk and in the target's place in one step; on a failure the
  // target is as it was and the temporary file is gone.
  bool Commit();
  // Closes and removes the temporary file.
  void Discard();
  bool CloseFile();
  // Writes every byte or fails.
  bool WriteBytes(const void* data, int32_t count);
  // Nonzero on success; the count read goes to BytesDone.
  int32_t ReadBytes(void* data, int32_t count);

  int32_t FileHandle = -1;
  QString FileName;
  int32_t BytesDone = 0;
  int32_t LastResult = 0;
  QString LastError;  // the system's text for the last failure

 private:
  bool openAs(const QString& name, int flags);
  std::unique_ptr<platform::FileBeside> temp_;
};
