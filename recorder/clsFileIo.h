#pragma once
// One open file for the encoder: opened read-write (created when missing, never shortened),
// raw reads and writes, and the system's reason when one fails.
#include <QString>
#include <cstdint>

class clsFileIo {
 public:
  clsFileIo() = default;
  ~clsFileIo();
  clsFileIo(const clsFileIo&) = delete;
  clsFileIo& operator=(const clsFileIo&) = delete;

  bool OpenFile(const QString& name);
  bool OpenForReading(const QString& name);  // the source: never created, may be read-only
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
};
