/*
 * Offers a chunk-based MP3 encoder interface on top of the LAME library, which is loaded at run
 * time when first needed. Function pointers fill an Api table, and each open stream is a map
 * entry, found by its handle, that carries its own copy of that table. A caller initialises a
 * stream, encodes chunks of at most the reported size into a buffer of the reported size, flushes
 * with beDeinitStream and releases with beCloseStream. The library name, load state and streams
 * are process-wide statics.
 */
#include "platform/Lame.h"

#include <dlfcn.h>
#include <lame/lame.h>

#include <map>
#include <memory>

namespace platform::lame {
namespace {

// The library's entry points, looked up by name.
struct Api {
  void* handle = nullptr;
  lame_global_flags* (*init)() = nullptr;
  int (*set_in_samplerate)(lame_global_flags*, int) = nullptr;
  int (*set_out_samplerate)(lame_global_flags*, int) = nullptr;
  int (*set_num_channels)(lame_global_flags*, int) = nullptr;
  int (*set_mode)(lame_global_flags*, MPEG_mode) = nullptr;
  int (*set_brate)(lame_global_flags*, int) = nullptr;
  int (*set_quality)(lame_global_flags*, int) = nullptr;
  int (*set_VBR)(lame_global_flags*, vbr_mode) = nullptr;
  int (*set_bWriteVbrTag)(lame_global_flags*, int) = nullptr;
  int (*set_copyright)(lame_global_flags*, int) = nullptr;
  int (*set_original)(lame_global_flags*, int) = nullptr;
  int (*set_error_protection)(lame_global_flags*, int) = nullptr;
  int (*set_extension)(lame_global_flags*, int) = nullptr;
  int (*set_strict_ISO)(lame_global_flags*, int) = nullptr;
  int (*set_disable_reservoir)(lame_global_flags*, int) = nullptr;
  int (*set_emphasis)(lame_global_flags*, int) = nullptr;
  int (*init_params)(lame_global_flags*) = nullptr;
  int (*encode_buffer)(lame_global_flags*, const short*, const short*, int, unsigned char*, int) = nullptr;
  int (*encode_buffer_interleaved)(lame_global_flags*, short*, int, unsigned char*, int) = nullptr;
  int (*encode_flush)(lame_global_flags*, unsigned char*, int) = nullptr;
  int (*close)(lame_global_flags*) = nullptr;
};

std::string& name() {
  static std::string n = "libmp3lame.so.0";
  return n;
}

struct Loaded {
  bool tried = false;
  Api api;
};
Loaded& loaded() {
  static Loaded l;
  return l;
}

template <class F>
bool bind(void* h, const char* symbol, F& f) {
  f = reinterpret_cast<F>(dlsym(h, symbol));
  return f != nullptr;
}

// Loads on the first call and remembers the outcome in tried, so a library that failed to load is
// not looked for again until setLibraryName switches to another name.
const Api* api() {
  Loaded& l = loaded();
  if (!l.tried) {
    l.tried = true;
    void* h = dlopen(name().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return nullptr;
    // The table is filled in a local copy and stored only when every symbol was found, so a
    // non-null l.api.handle means that all the pointers are set.
    Api a;
    a.handle = h;
    const bool ok = bind(h, "lame_init", a.init) && bind(h, "lame_set_in_samplerate", a.set_in_samplerate) &&
                    bind(h, "lame_set_out_samplerate", a.set_out_samplerate) &&
                    bind(h, "lame_set_num_channels", a.set_num_channels) && bind(h, "lame_set_mode", a.set_mode) &&
                    bind(h, "lame_set_brate", a.set_brate) && bind(h, "lame_set_quality", a.set_quality) &&
                    bind(h, "lame_set_VBR", a.set_VBR) && bind(h, "lame_set_bWriteVbrTag", a.set_bWriteVbrTag) &&
                    bind(h, "lame_set_copyright", a.set_copyright) && bind(h, "lame_set_original", a.set_original) &&
                    bind(h, "lame_set_error_protection", a.set_error_protection) &&
                    bind(h, "lame_set_extension", a.set_extension) && bind(h, "lame_set_strict_ISO", a.set_strict_ISO) &&
                    bind(h, "lame_set_disable_reservoir", a.set_disable_reservoir) &&
                    bind(h, "lame_set_emphasis", a.set_emphasis) && bind(h, "lame_init_params", a.init_params) &&
                    bind(h, "lame_encode_buffer", a.encode_buffer) &&
                    bind(h, "lame_encode_buffer_interleaved", a.encode_buffer_interleaved) &&
                    bind(h, "lame_encode_flush", a.encode_flush) && bind(h, "lame_close", a.close);
    if (!ok) {
      dlclose(h);
      return nullptr;
    }
    l.api = a;
  }
  return l.api.handle ? &l.api : nullptr;
}

struct Stream {
  // A copy, not a pointer to the shared table, because setLibraryName clears that table while
  // streams may still be open.
  Api api;  // the library that made the stream
  lame_global_flags* gf = nullptr;
  int channels = 2;
  uint32_t samplesPerChunk = 0;
  uint32_t bufferSize = 0;
};

std::map<HBE_STREAM, Stream>& streams() {
  static std::map<HBE_STREAM, Stream> s;
  return s;
}
HBE_STREAM nextHandle = 1;

constexpr size_t kMaxStreams = 64;

// The pointer stays valid while other streams are added or closed, since map nodes do not move;
// closing this stream ends it.
Stream* find(HBE_STREAM h) {
  auto it = streams().find(h);
  return it == streams().end() ? nullptr : &it->second;
}

}  // namespace

// LAME's quality scale runs from 0, best and slowest, to 9, fastest, so preset 2 (quality 2)
// encodes more carefully than preset 1 (quality 7). Unlisted presets get 5, the same as normal.
int qualityForPreset(int32_t preset) {
  switch (preset) {
    case 1: return 7;      // low
    case 0: return 5;      // normal
    case 2: return 2;      // high
    case 3: return 5;      // voice
    case 1000: return 7;   // phone
    case 6000: return 5;   // radio
    case 7000: return 5;   // tape
    case 8000: return 3;   // hi-fi
    case 9000: return 2;   // CD
    case 10000: return 2;  // studio
    default: return 5;
  }
}

uint32_t beInitStream(const BE_CONFIG* config, uint32_t* samplesPerChunk, uint32_t* outputBufferSize, HBE_STREAM* stream) {
  if (!config || !samplesPerChunk || !outputBufferSize || !stream) return BE_ERR_INVALID_FORMAT_PARAMETERS;
  // The size check turns away a caller whose BE_CONFIG layout has a different size from the one
  // compiled here.
  if (config->dwConfig != BE_CONFIG_LAME || config->dwStructSize != sizeof(BE_CONFIG)) return BE_ERR_INVALID_FORMAT;
  const Api* a = api();
  if (!a) return BE_ERR_INVALID_FORMAT;
  if (streams().size() >= kMaxStreams) return BE_ERR_NO_MORE_HANDLES;
  if (config->nMode < 0 || config->nMode > 3 || config->dwSampleRate == 0 || config->bEnableVBR != 0)
    return BE_ERR_INVALID_FORMAT_PARAMETERS;
  lame_global_flags* gf = a->init();
  if (!gf) return BE_ERR_NO_MORE_HANDLES;
  const int channels = config->nMode == BE_MP3_MODE_MONO ? 1 : 2;
  const int rate = static_cast<int>(config->dwSampleRate);
  a->set_in_samplerate(gf, rate);
  // A zero resample rate keeps the input rate: 44100 in with 0 here gives 44100 out.
  a->set_out_samplerate(gf, config->dwReSampleRate ? static_cast<int>(config->dwReSampleRate) : rate);
  a->set_num_channels(gf, channels);
  a->set_mode(gf, static_cast<MPEG_mode>(config->nMode));
  a->set_VBR(gf, vbr_off);
  if (config->dwBitrate) a->set_brate(gf, static_cast<int>(config->dwBitrate));
  // The preset sets the encoder's quality only; rate, mode and bitrate stay as configured.
  a->set_quality(gf, qualityForPreset(config->nPreset));
  a->set_bWriteVbrTag(gf, config->bWriteVBRHeader ? 1 : 0);
  a->set_copyright(gf, config->bCopyright ? 1 : 0);
  a->set_original(gf, config->bOriginal ? 1 : 0);
  a->set_error_protection(gf, config->bCRC ? 1 : 0);
  a->set_extension(gf, config->bPrivate ? 1 : 0);
  a->set_strict_ISO(gf, config->bStrictIso ? 1 : 0);
  a->set_disable_reservoir(gf, config->bNoRes ? 1 : 0);
  a->set_emphasis(gf, static_cast<int>(config->dwEmphasis));
  // The stream is not in the map yet, so on failure gf has to be closed here; no handle exists
  // through which it could be released later.
  if (a->init_params(gf) < 0) {
    a->close(gf);
    return BE_ERR_INVALID_FORMAT_PARAMETERS;
  }
  Stream s;
  s.api = *a;
  s.gf = gf;
  s.channels = channels;
  // Counts samples over all channels: 1152 for mono, 2304 for stereo. The buffer size depends on
  // samples per channel, so it is 1440 + 7200 = 8640 bytes for both.
  s.samplesPerChunk = 1152u * static_cast<uint32_t>(channels);
  // Worst case of one chunk (1.25 x samples per channel + 7200), and enough for the flush.
  s.bufferSize = 1152u * 5u / 4u + 7200u;
  const HBE_STREAM h = nextHandle++;
  streams()[h] = s;
  *samplesPerChunk = s.samplesPerChunk;
  *outputBufferSize = s.bufferSize;
  *stream = h;
  return BE_ERR_SUCCESSFUL;
}

uint32_t beEncodeChunk(HBE_STREAM stream, uint32_t samples, const int16_t* input, uint8_t* output, uint32_t* outputBytes) {
  Stream* s = find(stream);
  if (!s) return BE_ERR_INVALID_HANDLE;
  const Api* a = &s->api;
  if (!outputBytes || !output || (samples && !input)) return BE_ERR_INVALID_FORMAT_PARAMETERS;
  // bufferSize covers one chunk only, so a longer input is refused rather than split.
  if (samples > s->samplesPerChunk) return BE_ERR_BUFFER_TOO_SMALL;
  // LAME counts samples per channel: 2304 stereo samples become 1152 frames. With no frames the
  // encoder is not called, and the call succeeds with 0 bytes.
  const int frames = static_cast<int>(samples) / s->channels;
  int n = 0;
  if (frames > 0) {
    if (s->channels == 1)
      n = a->encode_buffer(s->gf, input, input, frames, output, static_cast<int>(s->bufferSize));
    else
      n = a->encode_buffer_interleaved(s->gf, const_cast<short*>(input), frames, output, static_cast<int>(s->bufferSize));
  }
  if (n < 0) {
    *outputBytes = 0;
    // LAME returns -1 when the output buffer is too small.
    return n == -1 ? BE_ERR_BUFFER_TOO_SMALL : BE_ERR_INVALID_FORMAT_PARAMETERS;
  }
  *outputBytes = static_cast<uint32_t>(n);
  return BE_ERR_SUCCESSFUL;
}

// Writes out what the encoder still holds. output must have room for the buffer size reported by
// beInitStream, as no size is passed in. The stream stays in the map, so beCloseStream must still
// follow.
uint32_t beDeinitStream(HBE_STREAM stream, uint8_t* output, uint32_t* outputBytes) {
  Stream* s = find(stream);
  if (!s) return BE_ERR_INVALID_HANDLE;
  const Api* a = &s->api;
  if (!output || !outputBytes) return BE_ERR_INVALID_FORMAT_PARAMETERS;
  const int n = a->encode_flush(s->gf, output, static_cast<int>(s->bufferSize));
  if (n < 0) {
    *outputBytes = 0;
    return BE_ERR_BUFFER_TOO_SMALL;
  }
  *outputBytes = static_cast<uint32_t>(n);
  return BE_ERR_SUCCESSFUL;
}

// Does not flush: audio the encoder still holds is lost unless beDeinitStream was called first.
uint32_t beCloseStream(HBE_STREAM stream) {
  auto it = streams().find(stream);
  if (it == streams().end()) return BE_ERR_INVALID_HANDLE;
  it->second.api.close(it->second.gf);
  streams().erase(it);
  return BE_ERR_SUCCESSFUL;
}

bool available() { return api() != nullptr; }

// Giving the current name changes nothing, not even a remembered load failure. A new name is tried
// at the next api() call.
void setLibraryName(const std::string& n) {
  if (n == name()) return;
  name() = n;
  // Open streams keep the library that made them; it is not unloaded.
  loaded().tried = false;
  loaded().api = Api{};
}

std::string libraryName() { return name(); }

}  // namespace platform::lame
