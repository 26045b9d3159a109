#include "platform/Mci.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cerrno>
#include <chrono>
#include <fluidsynth.h>
#include <functional>
#include <map>
#include <memory>
#include <mpg123.h>
#include <samplerate.h>
#include <sndfile.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/Audio.h"
#include "platform/ProgramFolder.h"
#include "platform/MidiTiming.h"
#include "platform/SettingKeys.h"
#include "platform/SoundLibs.h"
#include "platform/Synth.h"

namespace platform {
namespace {

constexpr uint32_t MCIERR_INVALID_FILE = 304;
constexpr int kRate = audio::kSampleRate;
// What the player decodes ahead of the sound, on its worker thread.
constexpr size_t kPlayerRingFrames = static_cast<size_t>(kRate) * 2;
constexpr size_t kDecodeChunk = 2048;
// The synthesizer rings on after a MIDI file's last event.
constexpr double kMidiRingOut = 1.0;

// The longest a file counts as, whatever its numbers say: lengths and positions in milliseconds
// stay well inside 32 bits.
constexpr double kMaxMediaSeconds = 20.0 * 24 * 3600;
// MIDI files beyond this size are refused: the file player holds every event of a file in memory,
// at about twelve times the file's size.
constexpr qint64 kMaxMidiFileBytes = 16 * 1024 * 1024;

// Stream frames of `seconds`, within the longest length.
uint64_t framesOf(double seconds) {
  if (!(seconds > 0)) return 0;
  return static_cast<uint64_t>(std::min(seconds, kMaxMediaSeconds) * kRate);
}

// ---- decoders -------------------------------------------------------------------------------

// Reads a file as interleaved stereo at its own rate, from a position in its own frames.
class Decoder {
 public:
  virtual ~Decoder() = default;
  virtual int rate() const = 0;
  virtual uint64_t frames() const = 0;  // in its own rate
  virtual bool seek(uint64_t frame) = 0;
  // Fills up to `frames` stereo frames; 0 at the end or on a damaged file.
  virtual size_t read(float* stereo, size_t frames) = 0;
};

void toStereo(const float* in, float* out, size_t frames, int channels) {
  for (size_t i = 0; i < frames; ++i) {
    out[2 * i] = in[i * static_cast<size_t>(channels)];
    out[2 * i + 1] = channels > 1 ? in[i * static_cast<size_t>(channels) + 1] : out[2 * i];
  }
}

class SndfileDecoder : public Decoder {
 public:
  static std::unique_ptr<Decoder> open(const QString& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f) return nullptr;
    // Below 2 kHz the resampler's output for one chunk would not fit the player's ring.
    if (info.channels < 1 || info.channels > 64 || info.samplerate < 2000 || info.samplerate > 768000 || info.frames <= 0) {
      sf_close(f);
      return nullptr;
    }
    auto d = std::make_unique<SndfileDecoder>();
    d->f_ = f;
    d->info_ = info;
    d->buf_.resize(kDecodeChunk * static_cast<size_t>(info.channels));
    return d;
  }
  ~SndfileDecoder() override { sf_close(f_); }
  int rate() const override { return info_.samplerate; }
  uint64_t frames() const override { return static_cast<uint64_t>(info_.frames); }
  bool seek(uint64_t frame) override { return sf_seek(f_, static_cast<sf_count_t>(frame), SEEK_SET) >= 0; }
  size_t read(float* stereo, size_t frames) override {
    const size_t n = std::min(frames, kDecodeChunk);
    const sf_count_t got = sf_readf_float(f_, buf_.data(), static_cast<sf_count_t>(n));
    if (got <= 0) return 0;
    toStereo(buf_.data(), stereo, static_cast<size_t>(got), info_.channels);
    return static_cast<size_t>(got);
  }

 private:
  SNDFILE* f_ = nullptr;
  SF_INFO info_{};
  std::vector<float> buf_;
};

class Mp3Decoder : public Decoder {
 public:
  static std::unique_ptr<Decoder> open(const QString& path) {
    static const bool inited = [] {
#if MPG123_API_VERSION < 46
      mpg123_init();
#endif
      return true;
    }();
    (void)inited;
    int err = 0;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) return nullptr;
    auto d = std::make_unique<Mp3Decoder>();
    d->h_ = h;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);  // its notes would go to stderr
    // A damaged stretch of any size is skipped to the next good frame, not the end of the play.
    mpg123_param(h, MPG123_RESYNC_LIMIT, -1, 0.0);
    mpg123_format_none(h);
    for (long r : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
      mpg123_format(h, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(h, QFile::encodeName(path).constData()) != MPG123_OK) {
      qCDebug(soundLog, "mpg123: %s", mpg123_strerror(h));
      return nullptr;
    }
    d->opened_ = true;
    int enc = 0;
    if (mpg123_getformat(h, &d->rate_, &d->channels_, &enc) != MPG123_OK || d->rate_ <= 0 ||
        (d->channels_ != 1 && d->channels_ != 2))
      return nullptr;
    mpg123_format_none(h);
    mpg123_format(h, d->rate_, d->channels_, MPG123_ENC_FLOAT_32);
    const off_t length = mpg123_length(h);
    if (length <= 0) return nullptr;
    d->frames_ = static_cast<uint64_t>(length);
    d->buf_.resize(kDecodeChunk * static_cast<size_t>(d->channels_));
    return d;
  }
  ~Mp3Decoder() override {
    if (opened_) mpg123_close(h_);
    mpg123_delete(h_);
  }
  int rate() const override { return static_cast<int>(rate_); }
  uint64_t frames() const override { return frames_; }
  bool seek(uint64_t frame) override { return mpg123_seek(h_, static_cast<off_t>(frame), SEEK_SET) >= 0; }
  size_t read(float* stereo, size_t frames) override {
    // The buffer holds whole frames of the one format the handle was locked to; the byte count
    // asked for comes from the buffer itself, so the two cannot disagree.
    const size_t channels = static_cast<size_t>(channels_);
    const size_t n = std::min(frames, buf_.size() / channels);
    size_t done = 0;
    const int r = mpg123_read(h_, reinterpret_cast<unsigned char*>(buf_.data()), n * channels * sizeof(float), &done);
    const size_t got = std::min(done / sizeof(float) / channels, n);
    if (got == 0 && r != MPG123_OK && r != MPG123_DONE && r != MPG123_NEW_FORMAT)
      qCDebug(soundLog, "mpg123: %s", mpg123_strerror(h_));
    if (got == 0 && r == MPG123_NEW_FORMAT) return read(stereo, frames);
    toStereo(buf_.data(), stereo, got, channels_);
    return got;
  }

 private:
  mpg123_handle* h_ = nullptr;
  bool opened_ = false;
  long rate_ = 0;
  int channels_ = 0;
  uint64_t frames_ = 0;
  std::vector<float> buf_;
};

// The one synthesizer MIDI files play through, made and given its SoundFont once; a second file
// playing at the same time gets one of its own.
struct PlayerSynth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  QString soundFont;  // the choice it was loaded for
  bool loaded = false;
  ~PlayerSynth() {
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
  bool prepare(const QString& choice) {
    if (!synth) {
      quietSoundLibraries();
      settings = new_fluid_settings();
      if (!settings) return false;
      fluid_settings_setnum(settings, "synth.sample-rate", kRate);
      fluid_settings_setint(settings, "synth.reverb.active", 1);
      fluid_settings_setint(settings, "synth.threadsafe-api", 0);
      // The file player follows the rendered samples, not the wall clock.
      fluid_settings_setstr(settings, "player.timing-source", "sample");
      synth = new_fluid_synth(settings);
      if (!synth) return false;
    }
    if (!loaded || choice != soundFont) {
      if (loaded) {
        for (int i = fluid_synth_sfcount(synth); i > 0; --i)
          if (fluid_sfont_t* f = fluid_synth_get_sfont(synth, 0)) fluid_synth_sfunload(synth, fluid_sfont_get_id(f), 1);
      }
      soundFont = choice;
      loaded = true;
      // Without a SoundFont the file still plays, silently, for its length.
      for (const QString& sf : synth::soundFontCandidates(choice))
        if (QFileInfo(sf).isFile() && fluid_synth_sfload(synth, QFile::encodeName(sf).constData(), 1) != FLUID_FAILED)
          break;
    }
    fluid_synth_system_reset(synth);
    return true;
  }
};

std::unique_ptr<PlayerSynth>& sharedPlayerSynth() {
  static std::unique_ptr<PlayerSynth> s;
  return s;
}
std::atomic<bool>& sharedPlayerSynthBusy() {
  static std::atomic<bool> b{false};
  return b;
}
std::atomic<int>& playerSynthLoads() {
  static std::atomic<int> n{0};
  return n;
}

class MidiDecoder : public Decoder {
 public:
  static std::unique_ptr<Decoder> open(const QString& path, const QString& soundFont) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxMidiFileBytes) return nullptr;
    const QByteArray bytes = file.read(kMaxMidiFileBytes);
    midifile::Timing timing = midifile::readTiming(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                   static_cast<size_t>(bytes.size()));
    if (!timing.valid) return nullptr;
    auto d = std::make_unique<MidiDecoder>();
    d->path_ = QFile::encodeName(path);
    d->soundFont_ = soundFont;
    d->frames_ = framesOf(timing.seconds(timing.endTick) + kMidiRingOut);
    d->timing_ = std::move(timing);
    return d;
  }
  ~MidiDecoder() override { release(); }
  int rate() const override { return kRate; }
  uint64_t frames() const override { return frames_; }
  bool seek(uint64_t frame) override {
    release();
    bool expected = false;
    if (sharedPlayerSynthBusy().compare_exchange_strong(expected, true)) {
      if (!sharedPlayerSynth()) sharedPlayerSynth() = std::make_unique<PlayerSynth>();
      synth_ = sharedPlayerSynth().get();
      shared_ = true;
    } else {
      own_ = std::make_unique<PlayerSynth>();
      synth_ = own_.get();
    }
    const bool freshFont = !synth_->loaded || synth_->soundFont != soundFont_;
    if (!synth_->prepare(soundFont_)) return false;
    if (freshFont) ++playerSynthLoads();
    player_ = new_fluid_player(synth_->synth);
    if (!player_) return false;
    if (fluid_player_add(player_, path_.constData()) != FLUID_OK || fluid_player_play(player_) != FLUID_OK) return false;
    const double secs = static_cast<double>(frame) / kRate;
    if (frame > 0) fluid_player_seek(player_, static_cast<int>(std::min<int64_t>(timing_.tickAt(secs), INT32_MAX)));
    return true;
  }
  size_t read(float* stereo, size_t frames) override {
    if (!player_) return 0;
    const auto n = static_cast<int>(std::min(frames, kDecodeChunk));
    fluid_synth_write_float(synth_->synth, n, stereo, 0, 2, stereo, 1, 2);
    return static_cast<size_t>(n);
  }

 private:
  void release() {
    if (player_) {
      fluid_player_stop(player_);
      delete_fluid_player(player_);
      player_ = nullptr;
    }
    if (synth_) fluid_synth_all_sounds_off(synth_->synth, -1);
    if (shared_) sharedPlayerSynthBusy().store(false);
    shared_ = false;
    own_.reset();
    synth_ = nullptr;
  }
  QByteArray path_;
  QString soundFont_;
  midifile::Timing timing_;
  uint64_t frames_ = 0;
  PlayerSynth* synth_ = nullptr;
  std::unique_ptr<PlayerSynth> own_;
  bool shared_ = false;
  fluid_player_t* player_ = nullptr;
};

bool startsWith(const QString& path, const char* magic, int n) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  return f.read(n) == QByteArray(magic, n);
}

uint32_t openDecoder(const QString& path, std::unique_ptr<Decoder>& out) {
  const QFileInfo fi(path);
  if (path.isEmpty()) return MCIERR_MISSING_PARAMETER;
  if (!fi.isFile()) return MCIERR_FILE_NOT_FOUND;
  const QString ext = fi.suffix().toLower();
  if (startsWith(path, "MThd", 4) || (startsWith(path, "RIFF", 4) && ext == QLatin1String("rmi"))) {
    if (fi.size() > kMaxMidiFileBytes) return MCIERR_MIDI_FILE_TOO_LARGE;
    out = MidiDecoder::open(path, settingText(platform::keys::SoundFont));
  }
  else if (ext == QLatin1String("mp3"))
    out = Mp3Decoder::open(path);
  else
    out = SndfileDecoder::open(path);
  // A file named for the other reader still plays. (An MP3 goes to mpg123 only: libsndfile's own
  // MP3 reader has no quiet mode and reads no file mpg123 cannot.)
  if (!out && ext != QLatin1String("mp3") && !startsWith(path, "MThd", 4)) out = Mp3Decoder::open(path);
  return out ? MCI_OK : MCIERR_INVALID_FILE;
}

// ---- the player -----------------------------------------------------------------------------

// Sound of an opened file, 44100 Hz stereo, played into the mix. A worker thread decodes ahead
// into a ring from the play's start; the audio thread only takes from the ring.
class PlayerSource : public audio::Source {
 public:
  explicit PlayerSource(std::unique_ptr<Decoder> d) : decoder_(std::move(d)), ring_(kPlayerRingFrames * 2) {
    length_ = framesOf(static_cast<double>(decoder_->frames()) / decoder_->rate());
  }
  ~PlayerSource() override { stopWorker(); }

  uint64_t frames() const { return length_; }
  uint64_t position() const { return pos_.load(); }
  bool playing() const { return playing_.load(); }
  void setPlaying(bool on) {
    playing_.store(on);
    if (on) audio::wake();
  }
  bool idle() const override { return !playing_.load(std::memory_order_relaxed); }
  // Waits until the worker has decoded what was cued (the source is out of the mix).
  void waitDecoded() {
    if (worker_.joinable()) worker_.join();
  }

  // Restarts decoding at `from`, to play up to `to` (stream frames). The source is out of the mix
  // while this runs.
  void cue(uint64_t from, uint64_t to) {
    stopWorker();
    ring_.reset(kPlayerRingFrames * 2);
    pos_ = from;
    end_ = to;
    done_ = false;
    stop_ = false;
    worker_ = std::thread([this, from, to] { decode(from, to); });
  }

  void render(float* out, int n) override {
    if (!playing_.load(std::memory_order_acquire)) return;
    const uint64_t p = pos_.load(std::memory_order_relaxed);
    const uint64_t want = std::min<uint64_t>(static_cast<uint64_t>(n), end_ - std::min(end_, p));
    const bool finished = done_.load(std::memory_order_acquire);
    const size_t got = ring_.popMany(scratch_, std::min<size_t>(want * 2, kScratch)) / 2;
    for (size_t i = 0; i < got * 2; ++i) out[i] += scratch_[i];
    pos_.store(p + got, std::memory_order_relaxed);
    // At the end, or the decoder has given all it could: a file shorter than its header said
    // (cut, or damaged) ends there, so whoever waits for the end position sees it.
    if (p + got >= end_) {
      playing_.store(false, std::memory_order_release);
    } else if (got < want && finished && ring_.empty()) {
      pos_.store(end_, std::memory_order_relaxed);
      playing_.store(false, std::memory_order_release);
    }
  }

 private:
  static constexpr size_t kScratch = 8192 * 2;

  void stopWorker() {
    if (!worker_.joinable()) return;
    stop_ = true;
    worker_.join();
  }

  // Worker thread: fills the ring from `from` to `to`, resampled to the stream rate.
  void decode(uint64_t from, uint64_t to) {
    const int rate = decoder_->rate();
    const double ratio = static_cast<double>(kRate) / rate;
    SRC_STATE* src = nullptr;
    if (rate != kRate) {
      int err = 0;
      src = src_new(SRC_SINC_MEDIUM_QUALITY, 2, &err);
    }
    std::vector<float> in(kDecodeChunk * 2), out(static_cast<size_t>(static_cast<double>(kDecodeChunk) * ratio + 64) * 2);
    uint64_t produced = from;
    bool ok = decoder_->seek(static_cast<uint64_t>(static_cast<double>(from) / ratio)) && (rate == kRate || src);
    bool atEnd = !ok;
    size_t inFill = 0;
    while (!stop_.load() && !atEnd && produced < to) {
      if (ring_.capacity() - ring_.size() < out.size()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        continue;
      }
      size_t outFrames = 0;
      if (!src) {
        outFrames = decoder_->read(out.data(), kDecodeChunk);
        atEnd = outFrames == 0;
      } else {
        const size_t got = decoder_->read(in.data() + inFill * 2, kDecodeChunk - inFill);
        inFill += got;
        SRC_DATA d{};
        d.data_in = in.data();
        d.input_frames = static_cast<long>(inFill);
        d.data_out = out.data();
        d.output_frames = static_cast<long>(out.size() / 2);
        d.src_ratio = ratio;
        d.end_of_input = got == 0 ? 1 : 0;
        if (src_process(src, &d) != 0) break;
        const auto used = static_cast<size_t>(d.input_frames_used);
        std::memmove(in.data(), in.data() + used * 2, (inFill - used) * 2 * sizeof(float));
        inFill -= used;
        outFrames = static_cast<size_t>(d.output_frames_gen);
        atEnd = got == 0 && outFrames == 0;
      }
      outFrames = static_cast<size_t>(std::min<uint64_t>(outFrames, to - produced));
      ring_.pushMany(out.data(), outFrames * 2);
      produced += outFrames;
    }
    if (src) src_delete(src);
    done_.store(true, std::memory_order_release);
  }

  std::unique_ptr<Decoder> decoder_;
  uint64_t length_ = 0;
  audio::SpscQueue<float> ring_;
  float scratch_[kScratch] = {};
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{true};
  std::atomic<uint64_t> pos_{0};
  uint64_t end_ = 0;
  std::atomic<bool> playing_{false};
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
  QString spoolError;  // why the spool stopped taking frames; the recording stopped there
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
    d.player->setPlaying(false);
    removeFromMix(d);
  }
}

// ---- parsing ------------------------------------------------------------------------------

QStringList words(const QString& s) { return s.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts); }

bool toNumber(const QString& t, int64_t& v) {
  bool ok = false;
  v = t.toLongLong(&ok);
  return ok;
}

// Reads a quoted element starting at s[0] == '"': a doubled quote inside stands for one quote.
// Returns the index after the closing quote, or -1 when it is missing.
int readQuoted(const QString& s, QString& element) {
  element.clear();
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
  return -1;
}

QString unquote(QString s) {
  s = s.trimmed();
  QString element;
  if (s.startsWith(QLatin1Char('"')) && readQuoted(s, element) == s.size()) return element;
  return s;
}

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
    std::unique_ptr<Decoder> decoder;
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

// Writes the spooled capture to `out` in the device's format, resampled band-limited to its rate.
bool writeCapture(Device& d, SNDFILE* out) {
  const uint64_t n = d.spoolFrames;
  if (n == 0 || !d.spool) return true;
  QFile& in = *d.spool;
  if (!in.seek(0)) return false;
  const double ratio = static_cast<double>(d.rate) / kRate;
  SRC_STATE* src = nullptr;
  if (d.rate != static_cast<uint32_t>(kRate)) {
    int err = 0;
    src = src_new(SRC_SINC_MEDIUM_QUALITY, 2, &err);
    if (!src) return false;
  }
  constexpr size_t kBlock = 8192;
  std::vector<float> block(kBlock * 2), res(static_cast<size_t>(kBlock * ratio + 64) * 2), frames;
  bool ok = true;
  uint64_t read = 0;
  size_t fill = 0;
  for (;;) {
    const auto take = static_cast<size_t>(std::min<uint64_t>(kBlock - fill, n - read));
    const auto bytes = static_cast<qint64>(take * 2 * sizeof(float));
    if (take > 0 && in.read(reinterpret_cast<char*>(block.data() + fill * 2), bytes) != bytes) {
      ok = false;
      break;
    }
    read += take;
    fill += take;
    const float* stereo = block.data();
    size_t count = fill;
    if (src) {
      SRC_DATA data{};
      data.data_in = block.data();
      data.input_frames = static_cast<long>(fill);
      data.data_out = res.data();
      data.output_frames = static_cast<long>(res.size() / 2);
      data.src_ratio = ratio;
      data.end_of_input = read == n ? 1 : 0;
      if (src_process(src, &data) != 0) {
        ok = false;
        break;
      }
      const auto used = static_cast<size_t>(data.input_frames_used);
      stereo = res.data();
      count = static_cast<size_t>(data.output_frames_gen);
      std::memmove(block.data(), block.data() + used * 2, (fill - used) * 2 * sizeof(float));
      fill -= used;
    } else {
      fill = 0;
    }
    frames.clear();
    for (size_t i = 0; i < count; ++i) {
      const float l = stereo[2 * i], r = stereo[2 * i + 1];
      if (d.channels == 1) frames.push_back(0.5f * (l + r));
      else frames.insert(frames.end(), {l, r});
    }
    const auto outFrames = static_cast<sf_count_t>(frames.size() / d.channels);
    if (outFrames > 0 && sf_writef_float(out, frames.data(), outFrames) != outFrames) {
      ok = false;
      break;
    }
    if (read == n && (!src || count == 0)) break;
  }
  if (src) src_delete(src);
  return ok;
}

QString& saveError() {
  static QString e;
  return e;
}

QString systemReason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Saves through a temporary file beside the target, renamed over it once complete: a failed
// save keeps the old file, and the capture.
uint32_t saveCapture(Device& d, const QString& path) {
  mci::pumpCapture();
  saveError().clear();
  if (path.isEmpty()) return MCIERR_MISSING_PARAMETER;
  const QFileInfo target(path);
  QByteArray temp = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    saveError() = systemReason(errno);
    return MCIERR_FILE_NOT_SAVED;
  }
  SF_INFO info{};
  info.samplerate = static_cast<int>(d.rate);
  info.channels = static_cast<int>(d.channels);
  info.format = SF_FORMAT_WAV | (d.bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
  errno = 0;
  SNDFILE* f = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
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
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  // rename(2) replaces the target in one step.
  if (ok && ::rename(temp.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.constData());
    saveError() = err ? systemReason(err) : QStringLiteral("the sound could not be written");
    return MCIERR_FILE_WRITE;
  }
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                  QFileDevice::ReadOther);
  return MCI_OK;
}

uint32_t playCommand(Device& d, const QStringList& w) {
  PlayerSource& p = *d.player;
  const uint64_t len = p.frames();
  uint64_t from = p.position(), to = len;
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
  p.setPlaying(false);
  removeFromMix(d);  // the audio thread is out of the player while it is cued
  p.cue(from, to);
  d.paused = false;
  d.inMix = audio::addSource(&p);
  p.setPlaying(true);
  return d.inMix ? MCI_OK : MCIERR_DEVICE_NOT_READY;
}

uint32_t statusCommand(Device& d, const QStringList& w, QString& reply) {
  if (w.isEmpty()) return MCIERR_MISSING_PARAMETER;
  const QString k = w.join(QLatin1Char(' ')).toLower();
  if (d.capture) mci::pumpCapture();
  if (k == QLatin1String("length")) {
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
        // In the program's data folder, beside the recordings, rather than a temporary folder
        // that may be a small memory disk; a recording of an hour spools 1.3 GB.
        d->spool = std::make_unique<QTemporaryFile>(programFolder() + QStringLiteral("/.recording-XXXXXX"));
        if (!d->spool->open()) d->spool = std::make_unique<QTemporaryFile>();
        if (!d->spool->isOpen() && !d->spool->open()) {
          d->spool.reset();
          return MCIERR_FILE_WRITE;
        }
      }
      d->spoolError.clear();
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
      d->spoolError.clear();
      return MCI_OK;
    }
    return MCIERR_UNSUPPORTED_FUNCTION;
  }
  PlayerSource& p = *d->player;
  if (verb == QLatin1String("play")) return playCommand(*d, args);
  if (verb == QLatin1String("pause")) {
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
    case MCIERR_MIDI_FILE_TOO_LARGE: return QStringLiteral("The MIDI file is larger than 16 MB, more than the player can hold.");
    case MCIERR_WAVE_SETINPUTUNSUPPORTED: return QStringLiteral("The wave device cannot record in the specified format.");
    default: return QStringLiteral("An unknown problem occurred with the media device.");
  }
}

namespace mci {

int openDeviceCount() { return static_cast<int>(devices().size()); }

uint32_t probeFile(const QString& path, uint64_t frames, uint64_t* length, uint64_t* rendered) {
  *length = *rendered = 0;
  std::unique_ptr<Decoder> decoder;
  const uint32_t e = openDecoder(path, decoder);
  if (e != MCI_OK) return e;
  PlayerSource p(std::move(decoder));
  *length = p.frames();
  p.cue(0, std::min(frames, p.frames()));
  p.waitDecoded();
  p.setPlaying(true);
  constexpr int kBlock = 512;
  std::vector<float> out(kBlock * 2);
  while (p.playing() && *rendered < frames) {
    const uint64_t before = p.position();
    p.render(out.data(), kBlock);
    *rendered += p.position() - before;
  }
  p.setPlaying(false);
  return MCI_OK;
}

QString quotePath(const QString& path) {
  static const QRegularExpression needsQuotes(QStringLiteral("[\\s\"]"));
  if (!path.contains(needsQuotes)) return path;
  QString q = path;
  q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

int playerSoundFontLoads() { return playerSynthLoads().load(); }

QString captureSaveError() { return saveError(); }

namespace {
std::function<void(const QString&, double)>& failedHandler() {
  static std::function<void(const QString&, double)> h;
  return h;
}
}  // namespace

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

bool midiFileTiming(const QByteArray& file, int64_t& endTick, double& seconds) {
  const midifile::Timing m =
      midifile::readTiming(reinterpret_cast<const uint8_t*>(file.constData()), static_cast<size_t>(file.size()));
  endTick = m.endTick;
  seconds = m.valid ? m.seconds(m.endTick) : 0;
  return m.valid;
}

}  // namespace mci

}  // namespace platform
