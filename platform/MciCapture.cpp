// The "waveaudio" device's capture: while it records, a timer moves the program's own output
// from the audio stream's capture tap into a spool file (float stereo at the stream rate), and
// "save" writes the spool as a PCM WAV file in the device's format, resampled to its rate.
#include "platform/MciCapture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sndfile.h>
#include <unistd.h>
#include <vector>

#include "platform/Audio.h"
#include "platform/FileBeside.h"
#include "platform/Mci.h"
#include "platform/MciDevices.h"
#include "platform/MciResampler.h"
#include "platform/MciTiming.h"
#include "platform/ProgramFolder.h"

namespace platform {
using namespace mci::detail;
namespace {

QTimer*& captureTimer() {
  static QTimer* t = nullptr;
  return t;
}

void ensureCaptureTimer() {
  if (captureTimer() || !QCoreApplication::instance()) return;
  auto* t = new QTimer(QCoreApplication::instance());
  t->setInterval(200);
  QObject::connect(t, &QTimer::timeout, [] { mci::pumpCapture(); });
  captureTimer() = t;
}

// Writes the spooled capture to `out` in the device's format, resampled band-limited to its rate.
bool writeCapture(Device& d, SNDFILE* out) {
  const uint64_t n = d.spoolFrames;
  if (n == 0 || !d.spool) return true;
  QFile& in = *d.spool;
  if (!in.seek(0)) return false;
  constexpr size_t kBlock = 8192;
  Resampler rs(kRate, static_cast<int>(d.rate), kBlock);
  if (!rs.ready()) return false;
  std::vector<float> frames;
  uint64_t read = 0;
  for (;;) {
    const auto take = static_cast<size_t>(std::min<uint64_t>(rs.room(), n - read));
    const auto bytes = static_cast<qint64>(take * 2 * sizeof(float));
    if (take > 0 && in.read(reinterpret_cast<char*>(rs.input()), bytes) != bytes) return false;
    read += take;
    rs.added(take);
    const float* stereo = nullptr;
    size_t count = 0;
    if (!rs.convert(read == n, stereo, count)) return false;
    frames.clear();
    for (size_t i = 0; i < count; ++i) {
      const float l = stereo[2 * i], r = stereo[2 * i + 1];
      if (d.channels == 1) frames.push_back(0.5f * (l + r));
      else frames.insert(frames.end(), {l, r});
    }
    const auto outFrames = static_cast<sf_count_t>(frames.size() / d.channels);
    if (outFrames > 0 && sf_writef_float(out, frames.data(), outFrames) != outFrames) return false;
    if (read == n && count == 0) return true;
  }
}

QString& saveError() {
  static QString e;
  return e;
}

QString systemReason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

std::function<void(const QString&, double)>& failedHandler() {
  static std::function<void(const QString&, double)> h;
  return h;
}

}  // namespace

namespace mci::detail {

void updateCaptureTimer() {
  bool any = false;
  for (auto& [k, d] : devices()) any = any || (d->capture && d->recording);
  ensureCaptureTimer();
  if (QTimer* t = captureTimer()) {
    if (any && !t->isActive()) t->start();
    if (!any && t->isActive()) t->stop();
  }
}

uint32_t startRecording(Device& d) {
  if (d.recording) return MCI_OK;
  for (auto& [k, o] : devices())
    if (o->capture && o->recording) return MCIERR_DEVICE_NOT_READY;  // one capture tap
  if (!d.spool) {
    // In the program's data folder, beside the recordings, rather than a temporary folder
    // that may be a small memory disk; a recording of an hour spools 1.3 GB.
    d.spool = std::make_unique<QTemporaryFile>(programFolder() + QStringLiteral("/.recording-XXXXXX"));
    if (!d.spool->open()) d.spool = std::make_unique<QTemporaryFile>();
    if (!d.spool->isOpen() && !d.spool->open()) {
      d.spool.reset();
      return MCIERR_FILE_WRITE;
    }
  }
  d.spoolError.clear();
  audio::start();
  audio::startCapture(30.0);
  d.recording = true;
  updateCaptureTimer();
  return MCI_OK;
}

uint32_t stopRecording(Device& d) {
  if (d.recording) {
    audio::stopCapture();
    mci::pumpCapture();
    d.recording = false;
    updateCaptureTimer();
  }
  return MCI_OK;
}

uint32_t deleteRecording(Device& d) {
  if (d.recording) return MCIERR_DEVICE_NOT_READY;
  if (d.spool) d.spool->resize(0);
  d.spoolFrames = 0;
  d.spoolError.clear();
  return MCI_OK;
}

// Saves through a temporary file beside the target, renamed over it once complete: a failed
// save keeps the old file, and the capture.
uint32_t saveCapture(Device& d, const QString& path) {
  mci::pumpCapture();
  saveError().clear();
  if (path.isEmpty()) return MCIERR_MISSING_PARAMETER;
  FileBeside out;
  if (!out.open(path)) {
    saveError() = systemReason(errno);
    return MCIERR_FILE_NOT_SAVED;
  }
  SF_INFO info{};
  info.samplerate = static_cast<int>(d.rate);
  info.channels = static_cast<int>(d.channels);
  info.format = SF_FORMAT_WAV | (d.bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
  errno = 0;
  SNDFILE* f = sf_open_fd(out.fd(), SFM_WRITE, &info, SF_FALSE);
  bool ok = f != nullptr;
  int err = ok ? 0 : errno;
  if (ok) {
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    ok = writeCapture(d, f);
    if (!ok) err = errno;
    sf_write_sync(f);
    if (sf_close(f) != 0 && ok) {
      ok = false;
      err = errno;
    }
  }
  if (ok && !out.commit()) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    out.discard();
    saveError() = err ? systemReason(err) : QStringLiteral("the sound could not be written");
    return MCIERR_FILE_WRITE;
  }
  return MCI_OK;
}

}  // namespace mci::detail

namespace mci {

QString captureSaveError() { return saveError(); }

void setCaptureFailedHandler(std::function<void(const QString& reason, double seconds)> handler) {
  failedHandler() = std::move(handler);
}

void pumpCapture() {
  Device* rec = nullptr;
  for (auto& [k, d] : devices())
    if (d->capture && d->recording) rec = d.get();
  if (!rec) return;
  std::vector<float> buf;
  const size_t frames = audio::drainCapture(buf);
  if (frames == 0 || !rec->spool) return;
  // Straight to the file, so that a failure is seen here and not at some later flush.
  const int fd = rec->spool->handle();
  const auto* data = reinterpret_cast<const char*>(buf.data());
  const size_t bytes = frames * 2 * sizeof(float);
  auto at = static_cast<off_t>(rec->spoolFrames * 2 * sizeof(float));
  size_t done = 0;
  int err = 0;
  while (done < bytes) {
    const ssize_t n = ::pwrite(fd, data + done, bytes - done, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
    at += n;
  }
  if (done == bytes) {
    rec->spoolFrames += frames;
    return;
  }
  // A frame that cannot be kept stops the recording there: what came before is whole, and a
  // take with a hole in it is never saved as if it were complete.
  rec->spoolError = systemReason(err);
  audio::stopCapture();
  rec->recording = false;
  updateCaptureTimer();
  const QString why = rec->spoolError;
  const double seconds = static_cast<double>(rec->spoolFrames) / kRate;
  // Told from the event loop: this may run inside a command on the same device.
  QTimer::singleShot(0, QCoreApplication::instance(), [why, seconds] {
    if (failedHandler()) failedHandler()(why, seconds);
  });
}

}  // namespace mci

}  // namespace platform
