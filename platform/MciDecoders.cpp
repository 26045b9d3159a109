// The file readers of the "MPEGVideo" device: libsndfile for WAV and the other sample formats,
// mpg123 for MP3, and the synthesizer's own file player for MIDI files, which renders them
// through one shared synthesizer. openDecoder picks the reader for a file.
#include "platform/MciDecoders.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <fluidsynth.h>
#include <mpg123.h>
#include <sndfile.h>
#include <unistd.h>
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
  // By content only: opened by descriptor, so no name's extension makes a file of no known
  // format read as raw samples.
  static std::unique_ptr<Decoder> open(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    SF_INFO info{};
    SNDFILE* f = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (!f) {
      ::close(fd);
      return nullptr;
    }
    // Below 2 kHz the resampler's output for one chunk would not fit the player's ring. MPEG
    // audio is mpg123's, which can be told to keep quiet.
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if (info.channels < 1 || info.channels > 64 || info.samplerate < 2000 || info.samplerate > 768000 || info.frames <= 0 ||
        major == SF_FORMAT_RAW || major == SF_FORMAT_MPEG) {
      sf_close(f);
      ::close(fd);
      return nullptr;
    }
    auto d = std::make_unique<SndfileDecoder>();
    d->f_ = f;
    d->fd_ = fd;
    d->info_ = info;
    d->buf_.resize(kDecodeChunk * static_cast<size_t>(info.channels));
    return d;
  }
  ~SndfileDecoder() override {
    sf_close(f_);
    ::close(fd_);
  }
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
  int fd_ = -1;
  SF_INFO info_{};
  std::vector<float> buf_;
};

// How far mpg123 looks for the next good frame, at the start and after a damaged stretch (about a
// minute of sound at 128 kbit/s). Beyond it the file ends there: a search without a bound would
// read a junk tail of any length.
constexpr long kMp3ResyncBytes = 1L << 20;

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
    auto d = std::make_unique<Mp3Decoder>();
    d->in_.owner = d.get();
    d->in_.f = std::fopen(QFile::encodeName(path).constData(), "rbe");
    if (!d->in_.f) return nullptr;
    std::setvbuf(d->in_.f, nullptr, _IOFBF, 1 << 16);
    int err = 0;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) return nullptr;
    d->h_ = h;
    // Its notes would go to stderr. A serious change of the stream's header ends the play
    // rather than decoding junk as sound.
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_FRANKENSTEIN, 0.0);
    mpg123_param(h, MPG123_RESYNC_LIMIT, kMp3ResyncBytes, 0.0);
    mpg123_format_none(h);
    for (long r : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
      mpg123_format(h, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    // Our own buffered reader: mpg123 searches a frame a byte at a time, which through its own
    // reader is a system call each, and ours stops as soon as the play is stopped.
    if (mpg123_replace_reader_handle(h, &Input::read, &Input::seek, nullptr) != MPG123_OK || !d->reopen()) {
      qCDebug(soundLog, "mpg123: %s", mpg123_strerror(h));
      return nullptr;
    }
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
    if (h_) {
      if (opened_) mpg123_close(h_);
      mpg123_delete(h_);
    }
    if (in_.f) std::fclose(in_.f);
  }
  int rate() const override { return static_cast<int>(rate_); }
  uint64_t frames() const override { return frames_; }
  bool seek(uint64_t frame) override {
    // A read that was cut short left the handle in the middle of a frame.
    if (in_.stopped && !reopen()) return false;
    return mpg123_seek(h_, static_cast<off_t>(frame), SEEK_SET) >= 0 && !in_.stopped;
  }
  size_t read(float* stereo, size_t frames) override {
    // The buffer holds whole frames of the one format the handle was locked to; the byte count
    // asked for comes from the buffer itself, so the two cannot disagree.
    const size_t channels = static_cast<size_t>(channels_);
    const size_t n = std::min(frames, buf_.size() / channels);
    for (;;) {
      size_t done = 0;
      const int r = mpg123_read(h_, reinterpret_cast<unsigned char*>(buf_.data()), n * channels * sizeof(float), &done);
      const size_t got = std::min(done / sizeof(float) / channels, n);
      if (got == 0 && r == MPG123_NEW_FORMAT && !in_.stopped) continue;
      if (got == 0 && r != MPG123_OK && r != MPG123_DONE && !in_.stopped)
        qCDebug(soundLog, "mpg123: %s", mpg123_strerror(h_));
      toStereo(buf_.data(), stereo, got, channels_);
      return got;
    }
  }

 private:
  // The file as mpg123 reads it.
  struct Input {
    Mp3Decoder* owner = nullptr;
    std::FILE* f = nullptr;
    bool stopped = false;  // a read was refused because the play is being stopped
    static mpg123_ssize_t read(void* handle, void* buf, size_t n) {
      auto* in = static_cast<Input*>(handle);
      if (in->owner->cancelled()) {
        in->stopped = true;
        return -1;
      }
      const size_t got = std::fread(buf, 1, n, in->f);
      if (got == 0 && std::ferror(in->f)) return -1;
      return static_cast<mpg123_ssize_t>(got);
    }
    static off_t seek(void* handle, off_t offset, int whence) {
      auto* in = static_cast<Input*>(handle);
      if (fseeko(in->f, offset, whence) != 0) return -1;
      return ftello(in->f);
    }
  };

  bool reopen() {
    if (opened_) mpg123_close(h_);
    opened_ = false;
    in_.stopped = false;
    std::clearerr(in_.f);
    if (fseeko(in_.f, 0, SEEK_SET) != 0 || mpg123_open_handle(h_, &in_) != MPG123_OK) return false;
    opened_ = true;
    return true;
  }

  mpg123_handle* h_ = nullptr;
  Input in_;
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

// ---- what a file is, from its first bytes ----------------------------------------------------

// The length in bytes of the MPEG audio frame whose header is b[0..3], or 0 when the bytes are no
// header mpg123 decodes (free-format frames included: too weak a sign to go by). `kind` gets the
// version, layer and rate bits, which stay the same from frame to frame.
int mpegFrameBytes(const uint8_t* b, uint32_t* kind) {
  const uint32_t h = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  if ((h & 0xFFE00000u) != 0xFFE00000u) return 0;
  const uint32_t version = (h >> 19) & 3;  // 0: MPEG 2.5, 2: MPEG 2, 3: MPEG 1
  const uint32_t layer = 4 - ((h >> 17) & 3);  // 1, 2, 3 (4: reserved)
  const uint32_t bitrateIndex = (h >> 12) & 15, rateIndex = (h >> 10) & 3, padding = (h >> 9) & 1;
  if (version == 1 || layer == 4 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return 0;
  static const int kKbps[2][3][15] = {
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
  static const int kRates[3] = {44100, 48000, 32000};
  const bool mpeg1 = version == 3;
  const int rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  const int bps = kKbps[mpeg1 ? 0 : 1][layer - 1][bitrateIndex] * 1000;
  *kind = h & 0xFFFE0C00u;
  if (layer == 1) return (12 * bps / rate + static_cast<int>(padding)) * 4;
  return (layer == 3 && !mpeg1 ? 72 : 144) * bps / rate + static_cast<int>(padding);
}

// Frames in a row that count as MPEG audio: random bytes give one valid-looking header in a few
// thousand, a second one where the first one's length says in a few million.
constexpr int kMp3FramesInARow = 4;
// The longest frame: MPEG 2 layer II at 160 kbit/s and 8 kHz.
constexpr int kMp3LongestFrame = 2881;

// Whether MPEG audio frames follow one another from `at` of `bytes`, which starts `fileLeft`
// bytes before the end of the file: four in a row, or fewer that end exactly at the end of the
// file (or at its closing tag).
bool framesFrom(const QByteArray& bytes, qint64 at, qint64 fileLeft) {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
  uint32_t first = 0;
  qint64 p = at;
  for (int n = 0; n < kMp3FramesInARow; ++n) {
    if (n > 0 && (p == fileLeft || (p == fileLeft - 128 && bytes.mid(p, 3) == "TAG"))) return true;
    uint32_t kind = 0;
    const int len = p + 4 <= bytes.size() ? mpegFrameBytes(b + p, &kind) : 0;
    if (len < 4 || (n > 0 && kind != first)) return false;
    first = kind;
    p += len;
  }
  return true;
}

// What the start of a file says about MPEG audio in it.
struct Mp3Signs {
  bool tagged = false;  // it starts with an ID3 tag, which only MP3 files carry
  bool atStart = false;  // frames follow one another from its first byte after the tags
  bool near = false;     // they do from somewhere in its first 64 KB after the tags
};

constexpr qint64 kMp3SearchBytes = 64 * 1024;

Mp3Signs mp3Signs(QFile& f) {
  Mp3Signs s;
  qint64 at = 0;
  // ID3v2 tags: "ID3", version, flags, then the size in four 7-bit bytes; a footer adds 10.
  for (int tags = 0; tags < 4; ++tags) {
    if (!f.seek(at)) return s;
    const QByteArray h = f.read(10);
    if (h.size() < 10 || !h.startsWith("ID3") || ((h[6] | h[7] | h[8] | h[9]) & 0x80)) break;
    s.tagged = true;
    qint64 size = 0;
    for (int i = 6; i < 10; ++i) size = (size << 7) | (static_cast<uint8_t>(h[i]) & 0x7F);
    at += 10 + size + ((static_cast<uint8_t>(h[5]) & 0x10) ? 10 : 0);
  }
  if (!f.seek(at)) return s;
  const QByteArray window = f.read(kMp3SearchBytes + kMp3FramesInARow * kMp3LongestFrame);
  const qint64 left = f.size() - at;
  s.atStart = framesFrom(window, 0, left);
  for (qint64 p = 0; !s.near && p < std::min<qint64>(window.size(), kMp3SearchBytes); ++p)
    s.near = static_cast<uint8_t>(window[p]) == 0xFF && framesFrom(window, p, left);
  return s;
}

}  // namespace

namespace mci::detail {

uint32_t openDecoder(const QString& path, std::unique_ptr<Decoder>& out) {
  const QFileInfo fi(path);
  if (path.isEmpty()) return MCIERR_MISSING_PARAMETER;
  if (!fi.isFile()) return MCIERR_FILE_NOT_FOUND;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return MCIERR_INVALID_FILE;
  const QByteArray head = f.read(12);
  if (head.startsWith("MThd") || (head.startsWith("RIFF") && head.mid(8, 4) == "RMID")) {
    if (fi.size() > kMaxMidiFileBytes) return MCIERR_MIDI_FILE_TOO_LARGE;
    out = MidiDecoder::open(path, settingText(platform::keys::SoundFont));
    return out ? MCI_OK : MCIERR_INVALID_FILE;
  }
  // An MP3 from its tag or its first frames; any other sound libsndfile knows by its header;
  // last, MP3 frames a little way in (after junk, or inside a WAV header).
  const Mp3Signs mp3 = mp3Signs(f);
  f.close();
  if (mp3.tagged || mp3.atStart) return (out = Mp3Decoder::open(path)) ? MCI_OK : MCIERR_INVALID_FILE;
  out = SndfileDecoder::open(path);
  if (!out && mp3.near) out = Mp3Decoder::open(path);
  return out ? MCI_OK : MCIERR_INVALID_FILE;
}

}  // namespace mci::detail

namespace mci {
int playerSoundFontLoads() { return playerSynthLoads().load(); }
}  // namespace mci

}  // namespace platform
