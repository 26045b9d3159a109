// The command interpreter of the media devices: parses each command string, keeps the table of
// open devices by alias, and hands the verbs to the device they name. The devices themselves
// are in MciCapture.cpp ("waveaudio"), MciPlayer.cpp and MciDecoders.cpp ("MPEGVideo").
#include "platform/Mci.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <map>
#include <memory>

#include "platform/Audio.h"
#include "platform/MciCapture.h"
#include "platform/MciDecoders.h"
#include "platform/MciDevices.h"
#include "platform/MciPlayer.h"
#include "platform/MciTiming.h"

namespace platform {
using namespace mci::detail;

namespace mci::detail {

// The table owns the open devices, keyed by alias in lower case, so lookups and erasures must
// lower the alias too. The capture code walks the same table to find the device that is recording.
std::map<QString, std::unique_ptr<Device>>& devices() {
  static std::map<QString, std::unique_ptr<Device>> d;
  return d;
}

}  // namespace mci::detail

namespace {

// Looks an alias up without regard to case and gives null when it is not open. The table keeps
// ownership, so the pointer is good only until that device is erased.
Device* find(const QString& alias) {
  auto it = devices().find(alias.toLower());
  return it == devices().end() ? nullptr : it->second.get();
}

// The mix is given a plain pointer to the player, so this has to run before the player is cued
// again or destroyed. The inMix flag makes a second call do nothing.
void removeFromMix(Device& d) {
  if (d.player && d.inMix) {
    audio::removeSource(d.player.get());
    d.inMix = false;
  }
}

// Quiets a device but leaves it in the table; the caller erases it and then calls
// updateCaptureTimer. A running capture is stopped without a last pump, because its spool goes
// away with the device and unsaved sound is not kept.
void closeDevice(Device& d) {
  if (d.capture && d.recording) {
    audio::stopCapture();
    d.recording = false;
  }
  if (d.player) {
    d.player->setPlaying(false);
    removeFromMix(d);
  }
}

// ---- parsing ------------------------------------------------------------------------------

QStringList words(const QString& s) { return s.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts); }

// The whole word must be a decimal integer: "12" passes, "12ms" fails and leaves v at 0. The sign
// is accepted here, so callers check the range themselves.
bool toNumber(const QString& t, int64_t& v) {
  bool ok = false;
  v = t.toLongLong(&ok);
  return ok;
}

// Reads a quoted element starting at s[0] == '"': a doubled quote inside stands for one quote.
// Returns the index after the closing quote, or -1 when it is missing.
int readQuoted(const QString& s, QString& element) {
  element.clear();
  // For the input "a""b" type, quotes included, the element becomes a"b and the result is 6, the
  // index just past the closing quote, from where the caller reads on.
  for (int i = 1; i < s.size(); ++i) {
    if (s[i] != QLatin1Char('"')) {
      element += s[i];
    } else if (i + 1 < s.size() && s[i + 1] == QLatin1Char('"')) {
      element += QLatin1Char('"');
      ++i;
    } else {
      return i + 1;
    }
  }
  // The element holds the text read so far at this point, so callers test the result before using
  // it.
  return -1;
}

// Strips the quotes only if the closing one is the last character. Text such as "a" b comes back
// trimmed but otherwise unchanged, and so does text whose closing quote is missing.
QString unquote(QString s) {
  s = s.trimmed();
  QString element;
  if (s.startsWith(QLatin1Char('"')) && readQuoted(s, element) == s.size()) return element;
  return s;
}

// Splits the text into element and keywords, settles type and alias, then builds the device. The
// table is touched only in the last step, so a command that fails on the way leaves the open
// devices as they were.
uint32_t openCommand(const QString& rest) {
  // The element runs up to the first keyword (or is quoted); the keywords follow.
  QString element, tail;
  const QString r = rest.trimmed();
  if (r.startsWith(QLatin1Char('"'))) {
    const int q = readQuoted(r, element);
    if (q < 0) return MCIERR_MISSING_PARAMETER;
    tail = r.mid(q);
  } else {
    static const QRegularExpression kw(QStringLiteral("(^|\\s)(type|alias|parent|style|shareable|wait|notify)(\\s|$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = kw.match(r);
    // Group 2 is the keyword without the blank before it. In "new type waveaudio alias rec" it
    // starts at 4, giving the element "new" and the tail "type waveaudio alias rec". An unquoted
    // name may thus hold blanks, but not one of the keywords as a separate word; such a name needs
    // quotes.
    element = m.hasMatch() ? r.left(m.capturedStart(2)).trimmed() : r;
    tail = m.hasMatch() ? r.mid(m.capturedStart(2)) : QString();
  }
  QString type, alias;
  const QStringList w = words(tail);
  for (int i = 0; i < w.size(); ++i) {
    const QString k = w[i].toLower();
    // These flags take no value and have no effect here; the keywords below each consume the word
    // that follows.
    if (k == QLatin1String("shareable") || k == QLatin1String("wait") || k == QLatin1String("notify")) continue;
    if (i + 1 >= w.size()) return MCIERR_MISSING_PARAMETER;
    const QString v = w[++i];
    int64_t n;
    if (k == QLatin1String("type")) type = v.toLower();
    else if (k == QLatin1String("alias")) alias = v;
    else if (k == QLatin1String("parent") || k == QLatin1String("style")) {
      // The number is checked for form only and then dropped.
      if (!toNumber(v, n)) return MCIERR_BAD_INTEGER;
    } else
      return MCIERR_UNRECOGNIZED_KEYWORD;
  }
  if (type.isEmpty()) {
    // "new" names no file whose device could be assumed, so it needs an explicit type.
    if (element.compare(QLatin1String("new"), Qt::CaseInsensitive) == 0 || element.isEmpty())
      return MCIERR_DEVICE_TYPE_REQUIRED;
    type = QStringLiteral("mpegvideo");  // a file opened by name plays
  }
  // Without an alias the element itself becomes the name: after "open song.mp3", later commands
  // say "play song.mp3".
  if (alias.isEmpty()) alias = element;
  if (alias.isEmpty()) return MCIERR_MISSING_PARAMETER;
  // "close all" closes every device, so no single device may take that name.
  if (alias.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) return MCIERR_INVALID_DEVICE_NAME;
  // Tested before any file is opened. The test ignores case, so "Rec" and "rec" collide.
  if (find(alias)) return MCIERR_DUPLICATE_ALIAS;
  auto d = std::make_unique<Device>();
  d->alias = alias;
  if (type == QLatin1String("waveaudio")) {
    if (element.compare(QLatin1String("new"), Qt::CaseInsensitive) != 0) return MCIERR_UNSUPPORTED_FUNCTION;
    d->capture = true;
    // Captures count in milliseconds; setCommand refuses "frames" for them.
    d->timeMs = true;
  } else if (type == QLatin1String("mpegvideo")) {
    std::unique_ptr<Decoder> decoder;
    // The decoder's own error code goes back to the caller, so a bad file is reported by its
    // cause. On success the player takes over the decoder.
    const uint32_t e = openDecoder(element, decoder);
    if (e != MCI_OK) return e;
    d->player = std::make_unique<PlayerSource>(std::move(decoder));
  } else {
    return MCIERR_INVALID_DEVICE_NAME;
  }
  devices()[alias.toLower()] = std::move(d);
  return MCI_OK;
}

// Lengths and positions in the device's time format.
int64_t toUnits(const Device& d, uint64_t frames) {
  // Both divisions round down. Two seconds are 2 * kRate stream frames, which gives 2000 in
  // milliseconds or 50 in device frames at 25 per second.
  if (d.timeMs) return static_cast<int64_t>(frames * 1000 / kRate);
  return static_cast<int64_t>(frames * mci::kPlayerFramesPerSecond / kRate);
}
// Inverse of toUnits up to its rounding. A negative value would turn into a huge unsigned one, so
// callers must reject it first.
uint64_t fromUnits(const Device& d, int64_t units) {
  const uint64_t u = static_cast<uint64_t>(units);
  return d.timeMs ? u * kRate / 1000 : u * kRate / mci::kPlayerFramesPerSecond;
}

// Time format changes are applied as they are read. The wave format fields are collected in locals
// that start from the current values, and are stored together only once the whole command has been
// read and checked.
uint32_t setCommand(Device& d, const QStringList& w) {
  // w: keywords after the alias
  uint32_t rate = d.rate, ch = d.channels, bits = d.bits, align = d.align, bps = d.bytesPerSec;
  bool format = false;
  for (int i = 0; i < w.size(); ++i) {
    const QString k = w[i].toLower();
    if (k == QLatin1String("time")) {
      if (i + 2 >= w.size() || w[i + 1].toLower() != QLatin1String("format")) return MCIERR_MISSING_PARAMETER;
      const QString f = w[i + 2].toLower();
      i += 2;
      if (f == QLatin1String("ms") || f == QLatin1String("milliseconds")) d.timeMs = true;
      else if (f == QLatin1String("frames") && !d.capture) d.timeMs = false;
      else return MCIERR_BAD_TIME_FORMAT;
      continue;
    }
    if (k == QLatin1String("format")) {  // "format tag pcm"
      if (i + 2 >= w.size() || w[i + 1].toLower() != QLatin1String("tag")) return MCIERR_MISSING_PARAMETER;
      if (w[i + 2].toLower() != QLatin1String("pcm") && w[i + 2] != QLatin1String("1")) return MCIERR_OUTOFRANGE;
      i += 2;
      continue;
    }
    if (i + 1 >= w.size()) return MCIERR_MISSING_PARAMETER;
    int64_t n;
    // The value is parsed before the keyword is looked at, so an unknown keyword followed by a
    // word that is no number reports the bad integer.
    if (!toNumber(w[i + 1], n)) return MCIERR_BAD_INTEGER;
    ++i;
    if (!d.capture) return MCIERR_UNRECOGNIZED_KEYWORD;
    // The upper bound keeps the value well within 32 bits for the cast.
    if (n < 0 || n > 10000000) return MCIERR_OUTOFRANGE;
    const auto v = static_cast<uint32_t>(n);
    format = true;
    if (k == QLatin1String("samplespersec")) rate = v;
    else if (k == QLatin1String("channels")) ch = v;
    else if (k == QLatin1String("bitspersample")) bits = v;
    else if (k == QLatin1String("alignment")) align = v;
    else if (k == QLatin1String("bytespersec")) bps = v;
    else return MCIERR_UNRECOGNIZED_KEYWORD;
  }
  if (format) {
    // The format is fixed from the start of a recording for as long as the spool holds frames;
    // "delete" empties it and frees the format again.
    if (d.recording || d.spoolFrames > 0) return MCIERR_DEVICE_NOT_READY;
    // The fields must agree with each other: 16 bits on 2 channels need alignment 4, and at 44100
    // samples per second 176400 bytes per second. A command giving only a new channel count is
    // checked against the old alignment, so dependent fields belong in the same command.
    const bool valid = rate >= 8000 && rate <= 192000 && (ch == 1 || ch == 2) && (bits == 8 || bits == 16) &&
                       align == bits * ch / 8 && bps == rate * align;
    if (!valid) return MCIERR_WAVE_SETINPUTUNSUPPORTED;
    d.rate = rate;
    d.channels = ch;
    d.bits = bits;
    d.align = align;
    d.bytesPerSec = bps;
  }
  return MCI_OK;
}

// Plays from the current position to the end unless "from" or "to" says otherwise. All arguments
// are checked before the player is touched, so a rejected command does not disturb what is
// playing.
uint32_t playCommand(Device& d, const QStringList& w) {
  PlayerSource& p = *d.player;
  const uint64_t len = p.frames();
  uint64_t from = p.position(), to = len;
  // A player that has reached its end starts over.
  if (from >= len) from = 0;
  for (int i = 0; i < w.size(); ++i) {
    const QString k = w[i].toLower();
    if (k == QLatin1String("wait") || k == QLatin1String("notify")) continue;
    if (k != QLatin1String("from") && k != QLatin1String("to")) return MCIERR_UNRECOGNIZED_KEYWORD;
    if (i + 1 >= w.size()) return MCIERR_MISSING_PARAMETER;
    int64_t n;
    if (!toNumber(w[++i], n)) return MCIERR_BAD_INTEGER;
    // The limit is the length in the device's own units, so the same number may be valid in
    // milliseconds and out of range in frames.
    if (n < 0 || n > toUnits(d, len)) return MCIERR_OUTOFRANGE;
    (k == QLatin1String("from") ? from : to) = std::min<uint64_t>(len, fromUnits(d, n));
  }
  // This also catches a lone "to" behind the current position: at 3 seconds, "to 2000" in
  // milliseconds is refused. Equal ends are accepted.
  if (to < from) return MCIERR_OUTOFRANGE;
  p.setPlaying(false);
  removeFromMix(d);  // the audio thread is out of the player while it is cued
  p.cue(from, to);
  d.paused = false;
  // Keeps whether the mix took the player, so that removeFromMix later takes out only what was
  // added.
  d.inMix = audio::addSource(&p);
  p.setPlaying(true);
  return d.inMix ? MCI_OK : MCIERR_DEVICE_NOT_READY;
}

uint32_t statusCommand(Device& d, const QStringList& w, QString& reply) {
  if (w.isEmpty()) return MCIERR_MISSING_PARAMETER;
  // The words are joined again so that a two-word item such as "time format" compares as one key.
  const QString k = w.join(QLatin1Char(' ')).toLower();
  // Moves waiting sound into the spool first, so the length is up to date. The pump can also end
  // the recording when a write fails, and the mode below then already says "stopped".
  if (d.capture) mci::pumpCapture();
  if (k == QLatin1String("length")) {
    // A capture has no play position: length and position are both the frames spooled so far.
    reply = QString::number(toUnits(d, d.capture ? d.spoolFrames : d.player->frames()));
  } else if (k == QLatin1String("position")) {
    reply = QString::number(toUnits(d, d.capture ? d.spoolFrames : d.player->position()));
  } else if (k == QLatin1String("mode")) {
    if (d.capture) reply = d.recording ? QStringLiteral("recording") : QStringLiteral("stopped");
    else if (d.paused) reply = QStringLiteral("paused");
    else reply = d.player->playing() ? QStringLiteral("playing") : QStringLiteral("stopped");
  } else if (k == QLatin1String("ready")) {
    reply = QStringLiteral("true");
  } else if (k == QLatin1String("time format")) {
    reply = d.timeMs ? QStringLiteral("milliseconds") : QStringLiteral("frames");
  } else if (d.capture && k == QLatin1String("samplespersec")) {
    reply = QString::number(d.rate);
  } else if (d.capture && k == QLatin1String("channels")) {
    reply = QString::number(d.channels);
  } else if (d.capture && k == QLatin1String("bitspersample")) {
    reply = QString::number(d.bits);
  } else {
    return MCIERR_UNRECOGNIZED_KEYWORD;
  }
  return MCI_OK;
}

// Order matters: "open" comes first because its argument is not yet an alias, then "close all",
// and only then is the first word looked up as a device. Commands both kinds of device share are
// handled before the split into capture and player.
uint32_t run(const QString& command, QString& reply) {
  const QString cmd = command.trimmed();
  if (cmd.isEmpty()) return MCIERR_MISSING_COMMAND_STRING;
  const int sp = cmd.indexOf(QRegularExpression(QStringLiteral("\\s")));
  const QString verb = (sp < 0 ? cmd : cmd.left(sp)).toLower();
  const QString rest = sp < 0 ? QString() : cmd.mid(sp + 1);
  if (verb == QLatin1String("open")) return openCommand(rest);
  const QStringList w = words(rest);
  // With nothing after the verb, a known verb lacks its device name, while any other is an unknown
  // command.
  if (w.isEmpty()) return verb == QLatin1String("close") || verb == QLatin1String("play") ||
                                 verb == QLatin1String("stop") || verb == QLatin1String("status") ||
                                 verb == QLatin1String("set") || verb == QLatin1String("pause") ||
                                 verb == QLatin1String("resume") || verb == QLatin1String("record") ||
                                 verb == QLatin1String("save") || verb == QLatin1String("delete") ||
                                 verb == QLatin1String("capability")
                             ? MCIERR_MISSING_PARAMETER
                             : MCIERR_UNRECOGNIZED_COMMAND;
  if (verb == QLatin1String("close") && w[0].compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
    // Every device is quieted before the table is cleared, so no player is destroyed while still
    // in the mix.
    for (auto& [k, d] : devices()) closeDevice(*d);
    devices().clear();
    updateCaptureTimer();
    return MCI_OK;
  }
  static const QStringList known = {QStringLiteral("close"),  QStringLiteral("play"),   QStringLiteral("stop"),
                                    QStringLiteral("status"), QStringLiteral("set"),    QStringLiteral("pause"),
                                    QStringLiteral("resume"), QStringLiteral("record"), QStringLiteral("save"),
                                    QStringLiteral("delete"), QStringLiteral("capability")};
  if (!known.contains(verb)) return MCIERR_UNRECOGNIZED_COMMAND;
  Device* d = find(w[0]);
  if (!d) return MCIERR_INVALID_DEVICE_NAME;
  const QStringList args = w.mid(1);
  if (verb == QLatin1String("close")) {
    closeDevice(*d);
    // Destroys the device, so d must not be used after this. The timer update follows because it
    // scans the table for a capture still recording.
    devices().erase(d->alias.toLower());
    updateCaptureTimer();
    return MCI_OK;
  }
  if (verb == QLatin1String("set")) return setCommand(*d, args);
  if (verb == QLatin1String("status")) return statusCommand(*d, args, reply);
  if (verb == QLatin1String("capability")) {
    const QString k = args.join(QLatin1Char(' ')).toLower();
    if (k == QLatin1String("can save") || k == QLatin1String("can record")) reply = d->capture ? QStringLiteral("true") : QStringLiteral("false");
    else if (k == QLatin1String("can play")) reply = d->capture ? QStringLiteral("false") : QStringLiteral("true");
    else return MCIERR_UNRECOGNIZED_KEYWORD;
    return MCI_OK;
  }
  if (d->capture) {
    if (verb == QLatin1String("record")) return startRecording(*d);
    // Pausing a capture is the same as stopping it. The spool is kept, and a later "record"
    // appends to it.
    if (verb == QLatin1String("stop") || verb == QLatin1String("pause")) return stopRecording(*d);
    if (verb == QLatin1String("save")) {
      // The path is the rest of the command, blanks included.
      static const QRegularExpression head(QStringLiteral("^\\s*\\S+\\s+\\S+\\s*"));
      // Cuts the verb, the alias and the blanks after them from the original text: "save rec my
      // take.wav" leaves "my take.wav". Joining the split words instead would shrink runs of
      // blanks in a name.
      const QString path = unquote(cmd.mid(head.match(cmd).capturedLength()));
      return saveCapture(*d, path);
    }
    if (verb == QLatin1String("delete")) return deleteRecording(*d);
    return MCIERR_UNSUPPORTED_FUNCTION;
  }
  PlayerSource& p = *d->player;
  if (verb == QLatin1String("play")) return playCommand(*d, args);
  if (verb == QLatin1String("pause")) {
    // Only a playing device becomes paused, so pausing a stopped one does not let "resume" start
    // it. The player stays in the mix meanwhile.
    if (p.playing()) {
      p.setPlaying(false);
      d->paused = true;
    }
    return MCI_OK;
  }
  if (verb == QLatin1String("resume")) {
    if (d->paused) {
      d->paused = false;
      p.setPlaying(true);
    }
    return MCI_OK;
  }
  if (verb == QLatin1String("stop")) {
    p.setPlaying(false);
    // Clearing the flag makes a later "resume" do nothing; after a stop only "play" starts the
    // sound again.
    d->paused = false;
    return MCI_OK;
  }
  // Reached by "record", "save" and "delete", which need a capture.
  return MCIERR_UNSUPPORTED_FUNCTION;
}

}  // namespace

uint32_t mciSendString(const QString& command, QString* returnText) {
  QString reply;
  const uint32_t code = run(command, reply);
  // A failed command empties the caller's text, so an old reply cannot be mistaken for a new one.
  if (returnText) *returnText = code == MCI_OK ? reply : QString();
  return code;
}

QString mciGetErrorString(uint32_t code) {
  // A code added to MciError needs a case here, or its users see only the general text.
  switch (code) {
    case MCI_OK: return QStringLiteral("The specified command was carried out.");
    case MCIERR_INVALID_DEVICE_ID: return QStringLiteral("Invalid device ID. Use the ID given to the device when the device was opened.");
    case MCIERR_UNRECOGNIZED_KEYWORD: return QStringLiteral("The driver cannot recognize the specified command parameter.");
    case MCIERR_UNRECOGNIZED_COMMAND: return QStringLiteral("The driver cannot recognize the specified command.");
    case MCIERR_HARDWARE: return QStringLiteral("There is a problem with your media device.");
    case MCIERR_INVALID_DEVICE_NAME: return QStringLiteral("The specified device is not open or is not recognized.");
    case MCIERR_OUT_OF_MEMORY: return QStringLiteral("There is not enough memory available for this task.");
    case MCIERR_CANNOT_LOAD_DRIVER: return QStringLiteral("The specified device driver cannot be loaded.");
    case MCIERR_MISSING_COMMAND_STRING: return QStringLiteral("No command was specified.");
    case MCIERR_BAD_INTEGER: return QStringLiteral("The specified integer is invalid for this command.");
    case MCIERR_MISSING_PARAMETER: return QStringLiteral("The specified command requires a parameter.");
    case MCIERR_UNSUPPORTED_FUNCTION: return QStringLiteral("The device does not support this command.");
    case MCIERR_FILE_NOT_FOUND: return QStringLiteral("Cannot find the specified file.");
    case MCIERR_DEVICE_NOT_READY: return QStringLiteral("The device is not ready.");
    case MCIERR_OUTOFRANGE: return QStringLiteral("The specified parameter is out of range for the specified command.");
    case MCIERR_FILE_NOT_SAVED: return QStringLiteral("The file was not saved.");
    case MCIERR_DEVICE_TYPE_REQUIRED: return QStringLiteral("The specified device type is required.");
    case MCIERR_DUPLICATE_ALIAS: return QStringLiteral("The specified alias is already being used in this application.");
    case MCIERR_BAD_TIME_FORMAT: return QStringLiteral("The specified time format is invalid.");
    case MCIERR_FILE_WRITE: return QStringLiteral("Cannot write the file.");
    case MCIERR_INVALID_FILE: return QStringLiteral("The file cannot be played on the specified device.");
    case MCIERR_MIDI_FILE_TOO_LARGE: return QStringLiteral("The MIDI file is larger than 16 MB, more than the player can hold.");
    case MCIERR_WAVE_SETINPUTUNSUPPORTED: return QStringLiteral("The wave device cannot record in the specified format.");
    default: return QStringLiteral("An unknown problem occurred with the media device.");
  }
}

namespace mci {

// Stopped and finished devices count too, until they are closed.
int openDeviceCount() { return static_cast<int>(devices().size()); }

// Counterpart of readQuoted: a "b".mp3 becomes "a ""b"".mp3", which the open command reads back as
// the same path. A path without blanks or quotes is returned unchanged.
QString quotePath(const QString& path) {
  static const QRegularExpression needsQuotes(QStringLiteral("[\\s\"]"));
  if (!path.contains(needsQuotes)) return path;
  QString q = path;
  q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace mci

}  // namespace platform
