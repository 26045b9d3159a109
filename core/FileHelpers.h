#pragma once
// Waits and file helpers of Module1.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace Module1 {

// What a failed file helper tells its caller. Number 0 means success.
struct ErrorInfo {
  int32_t Number = 0;
  QString Description;
  QString Source;
  bool failed() const { return Number != 0; }
};

// Returns once stopwatch i has advanced by s seconds since the call, pumping events meanwhile.
// A wait of 0 or less returns at once without pumping.
void WaitStep(int32_t i, float s);
void WaitElapsed(int32_t i, float s);

bool FileExists(const QString& path);
// Deletes the file (a missing one is created first, so that succeeds too), then waits 0.2 s.
ErrorInfo DestroyFile(const QString& path);
// Writes the bytes as the whole file: a longer old file keeps no tail.
ErrorInfo WriteBytesToFile(const QString& path, const QByteArray& bytes);

// Writes the file beside the old one and puts it in the old one's place only once every byte is
// written, so a failed save never destroys what was there. A failure is told to the user, naming
// the file (`what`: "score", "MIDI file") and the reason. Returns whether the file was written.
bool ReplaceFileSafely(const QString& path, const QByteArray& bytes, const QString& what);

// Reads a whole file of a kind that is never large. One larger than `limit` bytes is not read:
// a message box names it and says that no `what` ("score file") is that large (`limitText`, as
// "16 MB"), and the result is empty. A file that cannot be read gives no bytes.
std::optional<QByteArray> ReadSmallFile(const QString& path, qint64 limit, const QString& what, const QString& limitText);

}  // namespace Module1
