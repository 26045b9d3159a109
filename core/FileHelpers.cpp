/*
 * Waits on a stopwatch while events keep running, and tests, deletes, writes and reads whole
 * files. DestroyFile and WriteBytesToFile show nothing and return an ErrorInfo built by
 * accessError, so reporting is up to the caller. ReplaceFileSafely and ReadSmallFile show a
 * message box themselves, so their callers need not add one. Paths that are empty or name a folder
 * are turned away before anything is written.
 */
#include "core/FileHelpers.h"
#include "platform/Product.h"

#include "core/mStopWatch.h"
#include "platform/Clock.h"
#include "platform/FileBeside.h"
#include "platform/Prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace Module1 {
namespace {

// Shared by both waits: pumps events and blocks until the stopwatch reaches t0 + s.
void waitOn(int32_t i, float s, bool inclusive) {
  // A stopwatch outside the table or never started does not advance: return rather than hang.
  if (i < 1 || i > mStopWatch::WatchCount || mStopWatch::WatchRunning[static_cast<size_t>(i)] == 0) return;
  const float t0 = mStopWatch::WatchElapsed(i);
  // The sum is kept in double because a float would drop a short wait on a large reading: at
  // 262144 s floats lie 0.03125 apart, so adding 0.01 would give t0 again and end the wait at
  // once.
  const double target = static_cast<double>(t0) + static_cast<double>(s);
  for (;;) {
    const float t = mStopWatch::WatchElapsed(i);
    // Both forms give the same answer; a NaN target fails either comparison and so ends the wait.
    const bool done = inclusive ? !(target > t) : !(t < target);
    if (done) return;
    const double left = target - static_cast<double>(t);
    // The cast cuts off the fraction of a tick, so 1 is added to keep the deadline ahead of now;
    // the loop then reads the stopwatch again.
    platform::waitForCounter(QueryPerformanceCounter() +
                             static_cast<int64_t>(left * static_cast<double>(QueryPerformanceFrequency())) + 1);
  }
}

ErrorInfo accessError(const QString& source, const QString& why) {
  ErrorInfo e;
  e.Number = 75;
  e.Description = QStringLiteral("Path/File access error") + (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
  e.Source = source;
  return e;
}

bool writeProtected(const QString& path) {
  const QFileInfo fi(path);
  // A missing file counts as writable, which lets WriteBytesToFile create it.
  if (!fi.exists()) return false;
  return !(fi.permissions() & QFileDevice::WriteOwner);  // the mode bit, also for root
}
}  // namespace

void WaitStep(int32_t i, float s) { waitOn(i, s, true); }
void WaitElapsed(int32_t i, float s) { waitOn(i, s, false); }

bool FileExists(const QString& path) {
  if (path.isEmpty() || QFileInfo(path).isDir()) return false;
  QFile f(path);
  // Opening is the test, so a file that exists but cannot be read gives false.
  const bool ok = f.open(QIODevice::ReadOnly);
  f.close();
  return ok;
}

ErrorInfo DestroyFile(const QString& path) {
  const QString source = QStringLiteral("p_DestroyFile");
  {
    QFile f(path);
    if (path.isEmpty() || QFileInfo(path).isDir()) return accessError(source, path);
    // A read-only file is not ours to delete, even when the file system would let us.
    if (writeProtected(path)) return accessError(source, QStringLiteral("the file is read-only"));
    // This proves write access, but the content is gone from here on, even if the remove below
    // fails.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return accessError(source, f.errorString());
    f.close();
  }
  if (!QFile::remove(path)) return accessError(source, QStringLiteral("the file could not be deleted"));
  platform::pumpFor(0.2);
  return {};
}

ErrorInfo WriteBytesToFile(const QString& path, const QByteArray& bytes) {
  const QString source = QStringLiteral("WriteBytesToFile");
  QFile f(path);
  if (path.isEmpty() || QFileInfo(path).isDir() || writeProtected(path)) return accessError(source, path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return accessError(source, f.errorString());
  if (f.write(bytes) != bytes.size()) {
    // The error text is taken before close(), which resets it.
    const ErrorInfo e = accessError(source, f.errorString());
    f.close();
    return e;
  }
  f.close();
  return {};
}

bool ReplaceFileSafely(const QString& path, const QByteArray& bytes, const QString& what) {
  QString reason;
  if (path.isEmpty() || QFileInfo(path).isDir()) reason = QStringLiteral("This is not a file name.");
  else if (platform::FileBeside::write(path, bytes)) return true;
  else reason = QString::fromLocal8Bit(std::strerror(errno));
  // One arg() call fills all three places in a single pass, so a "%3" inside the path stays as it
  // is.
  MsgBox(QStringLiteral("The %1 could not be saved to \"%2\".\n\n%3").arg(what, QDir::toNativeSeparators(path), reason),
         vbExclamation, platform::ProductName);
  return false;
}

std::optional<QByteArray> ReadSmallFile(const QString& path, qint64 limit, const QString& what, const QString& limitText) {
  const QFileInfo fi(path);
  QFile f(path);
  QByteArray bytes;
  // The size is asked first, and at most one byte past the limit is read of a file that grows.
  if (fi.size() <= limit && !fi.isDir() && f.open(QIODevice::ReadOnly)) {
    // The extra byte reveals growth: with a limit of 10, a file now 15 long yields 11 bytes and is
    // refused.
    bytes = f.read(limit + 1);
    if (bytes.size() <= limit) return bytes;
  }
  // Reached with a small size when the open failed: the result holds an empty array, as for an
  // empty file, while nullopt means refused as too large.
  if (fi.size() <= limit && bytes.size() <= limit) return QByteArray();
  MsgBox(QStringLiteral("\"%1\" was not opened.\n\nIt is larger than %2, and no %3 is that large.")
             .arg(QDir::toNativeSeparators(path), limitText, what),
         vbExclamation, platform::ProductName);
  return std::nullopt;
}

}  // namespace Module1
