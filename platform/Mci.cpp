#include "platform/Mci.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fluidsynth.h>
#include <map>
#include <memory>
#include <mpg123.h>
#include <sndfile.h>
#include <vector>

#include "platform/Audio.h"
#include "platform/SoundLibs.h"
#include "platform/Synth.h"

namespace platform {
namespace {

constexpr uint32_t MCIERR_INVALID_FILE = 304;
constexpr int kRate = audio::kSampleRate;
// A decoded file is held in memory; longer files are cut here.
constexpr size_t kMaxPlayerFrames = static_cast<size_t>(kRate) * 60 * 20;

// Sound of an opened file, 44100 Hz stereo, played into the mix.
class PlayerSource : public audio::Source {
 public:
  std::vector<float> pcm;  // interleaved stereo
  std::atomic<size_t> pos{0};
  std::atomic<size_t> end{0};
  std::atomic<bool> playing{false};

  size_t frames() const { return pcm.size() / 2; }
  void render(float* out, int n) override {
    if (!playing.load(std::memory_order_acquire)) return;
    size_t start = pos.load(std::memory_order_acquire);
    size_t p = start;
    const size_t e = std::min(end.load(std::memory_order_acquire), frames());
    for (int i = 0; i < n && p < e; ++i, ++p) {
      out[2 * i] += pcm[2 * p];
      out[2 * i + 1] += pcm[2 * p + 1];
    }
    // A new play that moved the position meanwhile wins.
    if (pos.compare_exchange_strong(start, p, std::memory_order_acq_rel) && p >= e)
      playing.store(false, std::memory_order_release);
  }
};

struct Device {
  QString alias;
  bool capture = false;
  bool timeMs = false;  // time format; the capture always counts milliseconds
  // capture
  uint32_t rate = 44100, channels = 2, bits = 16, align = 4, bytesPerSec = 176400;
  bool recording = false;
  std::unique_ptr<QTemporaryFile> spool;  // captured float stereo frames at the stream rate
  uint64_t spoolFrames = 0;
  // player
  std::unique_ptr<PlayerSource> player;
  bool inMix = false;
  bool paused = false;
};

std::map<QString, std::unique_ptr<Device>>& devices() {
  static std::map<QString, std::unique_ptr<Device>> d;
  return d;
}

Device* find(const QString& alias) {
  auto it = devices().find(alias.toLower());
  return it == devices().end() ? nullptr : it->second.get();
}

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

void updateCaptureTimer() {
  bool any = false;
  for (auto& [k, d] : devices()) any = any || (d->capture && d->recording);
  ensureCaptureTimer();
  if (QTimer* t = captureTimer()) {
    if (any && !t->isActive()) t->start();
    if (!any && t->isActive()) t->stop();
  }
}

void removeFromMix(Device& d) {
  if (d.player && d.inMix) {
    audio::removeSource(d.player.get());
    d.inMix = false;
  }
}

void closeDevice(Device& d) {
  if (d.capture && d.recording) {
    audio::stopCapture();
    d.recording = false;
  }
  if (d.player) {
    d.player->playing.store(false);
    removeFromMix(d);
  }
}

// ---- decoding -----------------------------------------------------------------------------

// Linear resampling of interleaved stereo to the stream rate.
std::vector<float> toStreamRate(std::vector<float> in, int rate) {
  if (rate == kRate || rate <= 0 || in.size() < 4) return in;
  const size_t n = in.size() / 2;
  const double step = static_cast<double>(rate) / kRate;
  const size_t outN = static_cast<size_t>(static_cast<double>(n) / step);
  std::vector<float> out(outN * 2);
  for (size_t j = 0; j < outN; ++j) {
    const double s = static_cast<double>(j) * step;
    const size_t a = std::min(static_cast<size_t>(s), n - 1);
    const size_t b = std::min(a + 1, n - 1);
    const float f = static_cast<float>(s - static_cast<double>(a));
    for (int c = 0; c < 2; ++c) out[2 * j + c] = in[2 * a + c] * (1 - f) + in[2 * b + c] * f;
  }
  return out;
}

void appendAsStereo(std::vector<float>& out, const float* in, size_t frames, int channels) {
  for (size_t i = 0; i < frames; ++i) {
    const float l = in[i * channels];
    const float r = channels > 1 ? in[i * channels + 1] : l;
    out.push_back(l);
    out.push_back(r);
  }
}

bool decodeSndfile(const QString& path, std::vector<float>& out) {
  SF_INFO info{};
  SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
  if (!f) return false;
  if (info.channels < 1 || info.channels > 64 || info.samplerate <= 0) {
    sf_close(f);
    return false;
  }
  std::vector<float> buf(4096 * static_cast<size_t>(info.channels));
  std::vector<float> st;
  const size_t cap = kMaxPlayerFrames * static_cast<size_t>(info.samplerate) / kRate;
  sf_count_t got;
  while ((got = sf_readf_float(f, buf.data(), 4096)) > 0 && st.size() / 2 < cap)
    appendAsStereo(st, buf.data(), static_cast<size_t>(got), info.channels);
  sf_close(f);
  out = toStreamRate(std::move(st), info.samplerate);
  return true;
}

bool decodeMp3(const QString& path, std::vector<float>& out) {
  static const bool inited = [] {
#if MPG123_API_VERSION < 46
    mpg123_init();
#endif
    return true;
  }();
  (void)inited;
  int err = 0;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) return false;
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  mpg123_format_none(h);
  for (long r : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
    mpg123_format(h, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  bool ok = false;
  if (mpg123_open(h, QFile::encodeName(path).constData()) == MPG123_OK) {
    long rate = 0;
    int ch = 0, enc = 0;
    if (mpg123_getformat(h, &rate, &ch, &enc) == MPG123_OK && (ch == 1 || ch == 2) && rate > 0) {
      mpg123_format_none(h);
      mpg123_format(h, rate, ch, MPG123_ENC_FLOAT_32);
      std::vector<unsigned char> buf(16384);
      std::vector<float> st;
      const size_t cap = kMaxPlayerFrames * static_cast<size_t>(rate) / kRate;
      for (;;) {
        size_t done = 0;
        const int r = mpg123_read(h, buf.data(), buf.size(), &done);
        std::vector<float> f(done / sizeof(float));
        std::memcpy(f.data(), buf.data(), f.size() * sizeof(float));
        appendAsStereo(st, f.data(), f.size() / static_cast<size_t>(ch), ch);
        if (r != MPG123_OK || st.size() / 2 >= cap) break;
      }
      ok = !st.empty();
      out = toStreamRate(std::move(st), static_cast<int>(rate));
    }
    mpg123_close(h);
  }
  mpg123_delete(h);
  return ok;
}

// A MIDI file rendered ahead by FluidSynth's file player with the built-in synthesizer's
// SoundFont.
bool decodeMidi(const QString& path, std::vector<float>& out) {
  quietSoundLibraries();
  fluid_settings_t* settings = new_fluid_settings();
  if (!settings) return false;
  fluid_settings_setnum(settings, "synth.sample-rate", kRate);
  fluid_settings_setint(settings, "synth.reverb.active", 1);
  // The file player follows the rendered samples, not the wall clock.
  fluid_settings_setstr(settings, "player.timing-source", "sample");
  fluid_synth_t* synth = new_fluid_synth(settings);
  bool ok = false;
  if (synth) {
    bool font = false;
    {
      StderrSilenced quiet;
      for (const QString& sf : synth::soundFontCandidates())
        if (QFileInfo(sf).isFile() && fluid_synth_sfload(synth, QFile::encodeName(sf).constData(), 1) != FLUID_FAILED) {
          font = true;
          break;
        }
    }
    (void)font;  // without a SoundFont the file still plays, silently, for its length
    fluid_player_t* player = new_fluid_player(synth);
    if (player) {
      if (fluid_player_add(player, QFile::encodeName(path).constData()) == FLUID_OK &&
          fluid_player_play(player) == FLUID_OK) {
        std::vector<float> buf(2 * 1024);
        // The player waits a few seconds after the last event; a second of ring-out is enough.
        const int total = fluid_player_get_total_ticks(player);
        size_t endAt = 0;
        while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING && out.size() / 2 < kMaxPlayerFrames) {
          fluid_synth_write_float(synth, 1024, buf.data(), 0, 2, buf.data(), 1, 2);
          out.insert(out.end(), buf.begin(), buf.end());
          if (endAt == 0 && fluid_player_get_current_tick(player) >= total) endAt = out.size() / 2 + kRate;
          if (endAt != 0 && out.size() / 2 >= endAt) break;
        }
        ok = true;
      }
      fluid_player_stop(player);
      delete_fluid_player(player);
    }
    delete_fluid_synth(synth);
  }
  delete_fluid_settings(settings);
  return ok;
}

bool startsWith(const QString& path, const char* magic, int n) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  return f.read(n) == QByteArray(magic, n);
}

uint32_t decodeFile(const QString& path, std::vector<float>& out) {
  const QFileInfo fi(path);
  if (path.isEmpty()) return MCIERR_MISSING_PARAMETER;
  if (!fi.isFile()) return MCIERR_FILE_NOT_FOUND;
  const QString ext = fi.suffix().toLower();
  StderrSilenced quiet;  // the decoders' notes on damaged frames
  bool ok;
  if (startsWith(path, "MThd", 4) || (startsWith(path, "RIFF", 4) && ext == QLatin1String("rmi")))
    ok = decodeMidi(path, out);
  else if (ext == QLatin1String("mp3"))
    ok = decodeMp3(path, out) || decodeSndfile(path, out);
  else
    ok = decodeSndfile(path, out) || decodeMp3(path, out);
  return ok ? MCI_OK : MCIERR_INVALID_FILE;
}

// ---- parsing ------------------------------------------------------------------------------

QStringList words(const QString& s) { return s.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts); }

bool toNumber(const QString& t, int64_t& v) {
  bool ok = false;
  v = t.toLongLong(&ok);
  return ok;
}

QString unquote(QString s) {
  s = s.trimmed();
  if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"'))) s = s.mid(1, s.size() - 2);
  return s;
}

uint32_t openCommand(const QString& rest) {
  // The element runs up to the first keyword (or is quoted); the keywords follow.
  QString element, tail;
  const QString r = rest.trimmed();
  if (r.startsWith(QLatin1Char('"'))) {
    const int q = r.indexOf(QLatin1Char('"'), 1);
    if (q < 0) return MCIERR_MISSING_PARAMETER;
    element = r.mid(1, q - 1);
    tail = r.mid(q + 1);
  } else {
    static const QRegularExpression kw(QStringLiteral("(^|\\s)(type|alias|parent|style|shareable|wait|notify)(\\s|$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = kw.match(r);
    element = m.hasMatch() ? r.left(m.capturedStart(2)).trimmed() : r;
    tail = m.hasMatch() ? r.mid(m.capturedStart(2)) : QString();
  }
  QString type, alias;
  const QStringList w = words(tail);
  for (int i = 0; i < w.size(); ++i) {
    const QString k = w[i].toLower();
    if (k == QLatin1String("shareable") || k == QLatin1String("wait") || k == QLatin1String("notify")) continue;
    if (i + 1 >= w.size()) return MCIERR_MISSING_PARAMETER;
    const QString v = w[++i];
    int64_t n;
    if (k == QLatin1String("type")) type = v.toLower();
    else if (k == QLatin1String("alias")) alias = v;
    else if (k == QLatin1String("parent") || k == QLatin1String("style")) {
      if (!toNumber(v, n)) return MCIERR_BAD_INTEGER;
    } else
      return MCIERR_UNRECOGNIZED_KEYWORD;
  }
  if (type.isEmpty()) {
    if (element.compare(QLatin1String("new"), Qt::CaseInsensitive) == 0 || element.isEmpty())
      return MCIERR_DEVICE_TYPE_REQUIRED;
    type = QStringLiteral("mpegvideo");  // a file opened by name plays
  }
  if (alias.isEmpty()) alias = element;
  if (alias.isEmpty()) return MCIERR_MISSING_PARAMETER;
  if (alias.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) return MCIERR_INVALID_DEVICE_NAME;
  if (find(alias)) return MCIERR_DUPLICATE_ALIAS;
  auto d = std::make_unique<Device>();
  d->alias = alias;
  if (type == QLatin1String("waveaudio")) {
    if (element.compare(QLatin1String("new"), Qt::CaseInsensitive) != 0) return MCIERR_UNSUPPORTED_FUNCTION;
    d->capture = true;
    d->timeMs = true;
  } else if (type == QLatin1String("mpegvideo")) {
    std::vector<float> pcm;
    const uint32_t e = decodeFile(element, pcm);
    if (e != MCI_OK) return e;
    d->player = std::make_unique<PlayerSource>();
    d->player->pcm = std::move(pcm);
  } else {
    return MCIERR_INVALID_DEVICE_NAME;
  }
  devices()[alias.toLower()] = std::move(d);
  return MCI_OK;
}

// Lengths and positions in the device's time format.
int64_t toUnits(const Device& d, uint64_t frames) {
  if (d.timeMs) return static_cast<int64_t>(frames * 1000 / kRate);
  return static_cast<int64_t>(frames * mci::kPlayerFramesPerSecond / kRate);
}
uint64_t fromUnits(const Device& d, int64_t units) {
  const uint64_t u = static_cast<uint64_t>(units);
  return d.timeMs ? u * kRate / 1000 : u * kRate / mci::kPlayerFramesPerSecond;
}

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
    if (!toNumber(w[i + 1], n)) return MCIERR_BAD_INTEGER;
    ++i;
    if (!d.capture) return MCIERR_UNRECOGNIZED_KEYWORD;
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
    if (d.recording || d.spoolFrames > 0) return MCIERR_DEVICE_NOT_READY;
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

uint32_t saveCapture(Device& d, const QString& path) {
  mci::pumpCapture();
  if (path.isEmpty()) return MCIERR_MISSING_PARAMETER;
  SF_INFO info{};
  info.samplerate = static_cast<int>(d.rate);
  info.channels = static_cast<int>(d.channels);
  info.format = SF_FORMAT_WAV | (d.bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
  SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
  if (!f) return MCIERR_FILE_NOT_SAVED;
  sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  bool ok = true;
  const uint64_t n = d.spoolFrames;
  if (n > 0 && d.spool) {
    QFile& in = *d.spool;
    const double step = static_cast<double>(kRate) / d.rate;
    const auto outN = static_cast<uint64_t>(static_cast<double>(n) / step);
    constexpr uint64_t kBlock = 8192;
    std::vector<float> src, dst;
    for (uint64_t j0 = 0; j0 < outN && ok; j0 += kBlock) {
      const uint64_t j1 = std::min(outN, j0 + kBlock);
      const auto a = static_cast<uint64_t>(static_cast<double>(j0) * step);
      const uint64_t b = std::min(n, static_cast<uint64_t>(static_cast<double>(j1) * step) + 2);
      src.assign((b - a) * 2, 0.0f);
      ok = in.seek(static_cast<qint64>(a * 2 * sizeof(float))) &&
           in.read(reinterpret_cast<char*>(src.data()), static_cast<qint64>(src.size() * sizeof(float))) ==
               static_cast<qint64>(src.size() * sizeof(float));
      dst.clear();
      for (uint64_t j = j0; j < j1 && ok; ++j) {
        const double s = static_cast<double>(j) * step - static_cast<double>(a);
        const auto i0 = std::min(static_cast<uint64_t>(s), b - a - 1);
        const uint64_t i1 = std::min(i0 + 1, b - a - 1);
        const float fr = static_cast<float>(s - static_cast<double>(i0));
        const float l = src[2 * i0] * (1 - fr) + src[2 * i1] * fr;
        const float r = src[2 * i0 + 1] * (1 - fr) + src[2 * i1 + 1] * fr;
        if (d.channels == 1) dst.push_back(0.5f * (l + r));
        else {
          dst.push_back(l);
          dst.push_back(r);
        }
      }
      const auto frames = static_cast<sf_count_t>(dst.size() / d.channels);
      if (ok) ok = sf_writef_float(f, dst.data(), frames) == frames;
    }
  }
  if (sf_close(f) != 0) ok = false;
  if (!ok) {
    QFile::remove(path);
    return MCIERR_FILE_WRITE;
  }
  return MCI_OK;
}

uint32_t playCommand(Device& d, const QStringList& w) {
  PlayerSource& p = *d.player;
  const uint64_t len = p.frames();
  uint64_t from = p.pos.load(), to = len;
  if (from >= len) from = 0;
  for (int i = 0; i < w.size(); ++i) {
    const QString k = w[i].toLower();
    if (k == QLatin1String("wait") || k == QLatin1String("notify")) continue;
    if (k != QLatin1String("from") && k != QLatin1String("to")) return MCIERR_UNRECOGNIZED_KEYWORD;
    if (i + 1 >= w.size()) return MCIERR_MISSING_PARAMETER;
    int64_t n;
    if (!toNumber(w[++i], n)) return MCIERR_BAD_INTEGER;
    if (n < 0 || n > toUnits(d, len)) return MCIERR_OUTOFRANGE;
    (k == QLatin1String("from") ? from : to) = std::min<uint64_t>(len, fromUnits(d, n));
  }
  if (to < from) return MCIERR_OUTOFRANGE;
  p.playing.store(false);
  p.pos.store(from);
  p.end.store(to);
  p.playing.store(true);
  d.paused = false;
  if (!d.inMix) {
    audio::addSource(&p);
    d.inMix = true;
  }
  return MCI_OK;
}

uint32_t statusCommand(Device& d, const QStringList& w, QString& reply) {
  if (w.isEmpty()) return MCIERR_MISSING_PARAMETER;
  const QString k = w.join(QLatin1Char(' ')).toLower();
  if (d.capture) mci::pumpCapture();
  if (k == QLatin1String("length")) {
    reply = QString::number(toUnits(d, d.capture ? d.spoolFrames : d.player->frames()));
  } else if (k == QLatin1String("position")) {
    reply = QString::number(toUnits(d, d.capture ? d.spoolFrames : d.player->pos.load()));
  } else if (k == QLatin1String("mode")) {
    if (d.capture) reply = d.recording ? QStringLiteral("recording") : QStringLiteral("stopped");
    else if (d.paused) reply = QStringLiteral("paused");
    else reply = d.player->playing.load() ? QStringLiteral("playing") : QStringLiteral("stopped");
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

uint32_t run(const QString& command, QString& reply) {
  const QString cmd = command.trimmed();
  if (cmd.isEmpty()) return MCIERR_MISSING_COMMAND_STRING;
  const int sp = cmd.indexOf(QRegularExpression(QStringLiteral("\\s")));
  const QString verb = (sp < 0 ? cmd : cmd.left(sp)).toLower();
  const QString rest = sp < 0 ? QString() : cmd.mid(sp + 1);
  if (verb == QLatin1String("open")) return openCommand(rest);
  const QStringList w = words(rest);
  if (w.isEmpty()) return verb == QLatin1String("close") || verb == QLatin1String("play") ||
                                 verb == QLatin1String("stop") || verb == QLatin1String("status") ||
                                 verb == QLatin1String("set") || verb == QLatin1String("pause") ||
                                 verb == QLatin1String("resume") || verb == QLatin1String("record") ||
                                 verb == QLatin1String("save") || verb == QLatin1String("delete") ||
                                 verb == QLatin1String("capability")
                             ? MCIERR_MISSING_PARAMETER
                             : MCIERR_UNRECOGNIZED_COMMAND;
  if (verb == QLatin1String("close") && w[0].compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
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
    if (verb == QLatin1String("record")) {
      if (d->recording) return MCI_OK;
      for (auto& [k, o] : devices())
        if (o->capture && o->recording) return MCIERR_DEVICE_NOT_READY;  // one capture tap
      if (!d->spool) {
        d->spool = std::make_unique<QTemporaryFile>();
        if (!d->spool->open()) {
          d->spool.reset();
          return MCIERR_FILE_WRITE;
        }
      }
      audio::start();
      audio::startCapture(30.0);
      d->recording = true;
      updateCaptureTimer();
      return MCI_OK;
    }
    if (verb == QLatin1String("stop")) {
      if (d->recording) {
        audio::stopCapture();
        mci::pumpCapture();
        d->recording = false;
        updateCaptureTimer();
      }
      return MCI_OK;
    }
    if (verb == QLatin1String("pause")) return d->recording ? run(QStringLiteral("stop ") + w[0], reply) : MCI_OK;
    if (verb == QLatin1String("save")) {
      // The path is the rest of the command, blanks included.
      static const QRegularExpression head(QStringLiteral("^\\s*\\S+\\s+\\S+\\s*"));
      const QString path = unquote(cmd.mid(head.match(cmd).capturedLength()));
      return saveCapture(*d, path);
    }
    if (verb == QLatin1String("delete")) {
      if (d->recording) return MCIERR_DEVICE_NOT_READY;
      if (d->spool) d->spool->resize(0);
      d->spoolFrames = 0;
      return MCI_OK;
    }
    return MCIERR_UNSUPPORTED_FUNCTION;
  }
  PlayerSource& p = *d->player;
  if (verb == QLatin1String("play")) return playCommand(*d, args);
  if (verb == QLatin1String("pause")) {
    if (p.playing.load()) {
      p.playing.store(false);
      d->paused = true;
    }
    return MCI_OK;
  }
  if (verb == QLatin1String("resume")) {
    if (d->paused) {
      d->paused = false;
      p.playing.store(true);
    }
    return MCI_OK;
  }
  if (verb == QLatin1String("stop")) {
    p.playing.store(false);
    d->paused = false;
    return MCI_OK;
  }
  return MCIERR_UNSUPPORTED_FUNCTION;
}

}  // namespace

uint32_t mciSendString(const QString& command, QString* returnText) {
  QString reply;
  const uint32_t code = run(command, reply);
  if (returnText) *returnText = code == MCI_OK ? reply : QString();
  return code;
}

QString mciGetErrorString(uint32_t code) {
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
    case MCIERR_WAVE_SETINPUTUNSUPPORTED: return QStringLiteral("The wave device cannot record in the specified format.");
    default: return QStringLiteral("An unknown problem occurred with the media device.");
  }
}

namespace mci {

int openDeviceCount() { return static_cast<int>(devices().size()); }

void pumpCapture() {
  Device* rec = nullptr;
  for (auto& [k, d] : devices())
    if (d->capture && d->recording) rec = d.get();
  if (!rec) return;
  std::vector<float> buf;
  const size_t frames = audio::drainCapture(buf);
  if (frames == 0 || !rec->spool) return;
  rec->spool->seek(static_cast<qint64>(rec->spoolFrames * 2 * sizeof(float)));
  const auto bytes = static_cast<qint64>(frames * 2 * sizeof(float));
  if (rec->spool->write(reinterpret_cast<const char*>(buf.data()), bytes) == bytes) rec->spoolFrames += frames;
}

}  // namespace mci

}  // namespace platform
