/*
 * Turns recorder actions into command strings for a device alias and passes them through Send.
 * Commands come back as text by way of ResultText, queries as numbers by way of query. The
 * device's time format is state shared between calls: the length queries leave it at frames, and
 * play and position depend on it. The MP3 part stands apart, decoding four header bytes for the
 * recorder's labels.
 */
#include "recorder/modMultimedia.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <limits>

#include "core/modGeneral.h"
#include "platform/Mci.h"
#include "platform/Settings.h"
#include "recorder/Record.h"

namespace modMultimedia {
namespace {

QString send(const QString& command) { return ResultText(Send(command)); }

// Paths have no short form here: an existing path is its own, a missing one has none. A path
// with blanks or quotes is quoted, so that its words cannot be read as command keywords. Whole
// paths are long, so no command is cut to a buffer's length.
QString shortForm(const QString& path) {
  if (path.isEmpty() || !QFileInfo::exists(path)) return QString();
  return platform::mci::quotePath(path);
}

int32_t query(const QString& command) {
  QString reply;
  if (Send(command, &reply) != 0) return -1;
  const double v = modGeneral::RoundHalfEven(modGeneral::Val(reply.left(127)));
  // Written as a negated range test so that a NaN, which fails both comparisons, also gives -1;
  // the cast below is undefined for values outside int32_t.
  if (!(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())) return -1;
  return static_cast<int32_t>(v);
}

QString iniFile() { return QStringLiteral("system.ini"); }

}  // namespace

uint32_t Send(const QString& command, QString* reply) {
  // Recorded before the call, so a command that fails is in the trace too.
  if (CommandTrace) CommandTrace->append(command);
  return platform::mciSendString(command, reply);
}

QString ResultText(uint32_t code) {
  return code == 0 ? Success : platform::mciGetErrorString(code).left(127);
}

QString OpenMedia(int32_t hwnd, const QString& alias, const QString& fileName, const QString& deviceType) {
  return send(QStringLiteral("open ") + shortForm(fileName) + QStringLiteral(" type ") + deviceType +
              QStringLiteral(" Alias ") + alias + QStringLiteral(" parent ") + QString::number(hwnd) +
              QStringLiteral(" Style ") + QStringLiteral("1073741824"));
}

// An end of zero means the whole length, and both texts change in the caller: "0" and "0" on a
// medium of 300 frames sets to to "300". A nonzero end skips the length query, so the time format
// already in force applies.
QString PlayMedia(const QString& alias, QString& from, QString& to) {
  if (modGeneral::Val(from) == 0) from = QStringLiteral("0");
  if (modGeneral::Val(to) == 0) to = QString::number(GetLengthFrames(alias));
  const QString cmd = QStringLiteral("play ") + alias + QStringLiteral(" from ") + from + QStringLiteral(" to ") + to;
  return send(cmd.left(127));
}

QString PauseMedia(const QString& alias) { return send(QStringLiteral("Pause ") + alias); }
QString ResumeMedia(const QString& alias) { return send(QStringLiteral("Resume ") + alias); }
QString StopMedia(const QString& alias) { return send(QStringLiteral("Stop ") + alias); }
QString CloseMedia(const QString& alias) { return send(QStringLiteral("Close ") + alias); }
QString CloseCapture(const QString&) { return send(QStringLiteral("close capture ")); }
QString CloseAllMedia() { return send(QStringLiteral("Close All")); }

int32_t GetLengthFrames(const QString& alias) {
  Send(QStringLiteral("set ") + alias + QStringLiteral(" time format frames"));
  return query(QStringLiteral("status ") + alias + QStringLiteral(" length"));
}

int32_t GetLengthMs(const QString& alias) {
  Send(QStringLiteral("set ") + alias + QStringLiteral(" time format ms"));
  const int32_t ms = query(QStringLiteral("status ") + alias + QStringLiteral(" length"));
  // Runs even when the query failed, since GetPosition sets no format of its own.
  Send(QStringLiteral("set ") + alias + QStringLiteral(" time format frames"));
  return ms;
}

int32_t GetPosition(const QString& alias) { return query(QStringLiteral("status ") + alias + QStringLiteral(" position")); }

// False leaves result untouched, while a failed query returns true with -1. For 12000 ms and 300
// frames the result is 300 / 12.0 = 25.
bool GetFramesPerSecond(const QString& alias, int32_t& result) {
  const int32_t ms = GetLengthMs(alias);
  const int32_t frames = GetLengthFrames(alias);
  if (ms == -1 || frames == -1) {
    result = -1;
    return true;
  }
  if (ms == 0) return false;
  result = static_cast<int32_t>(modGeneral::RoundHalfEven(frames / (ms / 1000.0)));
  return true;
}

// length is the caller's cache: 0 asks the device and stores the answer, so later polls send only
// the position query.
bool IsMediaAtEnd(const QString& alias, int32_t& length) {
  if (length == 0) length = GetLengthFrames(alias);
  const int32_t pos = GetPosition(alias);
  if (length == -1 || pos == -1) return false;
  return pos >= length;
}

QString GetShortPath(const QString& path) { return path; }

QString ReadMciEntry(const QString& key) {
  return GetPrivateProfileString(QStringLiteral("MCI"), key, QStringLiteral("None"), iniFile()).left(254);
}

void WriteMciEntry(const QString& key, const QString& value) {
  WritePrivateProfileString(QStringLiteral("MCI"), key, value, iniFile());
}

// Byte 2 gives rate and bitrate, byte 3 the channel mode: 0x90 0x64 has rate index 0 for 44,
// bitrate index 9 for 128 and mode 1, so stereo. Rate index 3 leaves khz empty.
Mp3Header DecodeMp3Header(const unsigned char b[4]) {
  static const int kBitrates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  Mp3Header h;
  switch ((b[2] >> 2) & 3) {
    case 0: h.khz = QStringLiteral("44"); break;
    case 1: h.khz = QStringLiteral("48"); break;
    case 2: h.khz = QStringLiteral("32"); break;
    default: break;
  }
  h.mode = ((b[3] >> 6) & 3) == 3 ? QStringLiteral("mono") : QStringLiteral("stereo");
  h.bitrate = QString::number(kBitrates[(b[2] >> 4) & 15]);
  return h;
}

bool ShowMp3Header(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(4);
  // Bytes a short file lacks stay 0, so an empty file shows 44, stereo and 0.
  unsigned char b[4] = {0, 0, 0, 0};
  for (int i = 0; i < head.size() && i < 4; ++i) b[i] = static_cast<unsigned char>(head[i]);
  const Mp3Header h = DecodeMp3Header(b);
  Record* r = Record::instance();
  if (!r) return false;
  if (!h.khz.isEmpty()) r->lblKhz->SetCaption(h.khz);
  r->lblmode->SetCaption(h.mode);
  r->lblbitrate->SetCaption(h.bitrate);
  return true;
}

}  // namespace modMultimedia
