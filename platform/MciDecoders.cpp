// The file readers of the "MPEGVideo" device: libsndfile for WAV and the other sample formats,
// mpg123 for MP3, and the synthesizer's own file player for MIDI files, which renders them
// through one shared synthesizer. openDecoder picks the reader for a file.
#include "platform/MciDecoders.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <fluidsynth.h>
#include <mpg123.h>
#include <sndfile.h>
#include <vector>

#include "platform/Mci.h"
#include "platform/MciTiming.h"
#include "platform/MidiTiming.h"
#include "platform/SettingKeys.h"
#include "platform/SoundLibs.h"
#include "platform/Synth.h"

namespace platform {
using namespace mci::detail;
namespace {

// The synthesizer rings on after a MIDI file's last event.
constexpr double kMidiRingOut = 1.0;
// MIDI files beyond this size are refused: the file player holds every event of a file in memory,
// at about twelve times the file's size.
constexpr qint64 kMaxMidiFileBytes = 16 * 1024 * 1024;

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

}  // namespace

namespace mci::detail {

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

}  // namespace mci::detail

namespace mci {
int playerSoundFontLoads() { return playerSynthLoads().load(); }
}  // namespace mci

}  // namespace platform
