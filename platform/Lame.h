#pragma once
// The MP3 encoder's stream interface: open a stream with a configuration record, encode chunks
// of 16-bit samples, flush, close. Backed by libmp3lame, loaded when first used, so a machine
// without the encoder gets the program's own message instead of failing to start.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::lame {

// Result codes.
enum : uint32_t {
  BE_ERR_SUCCESSFUL = 0,
  BE_ERR_INVALID_FORMAT = 1,
  BE_ERR_INVALID_FORMAT_PARAMETERS = 2,
  BE_ERR_NO_MORE_HANDLES = 3,
  BE_ERR_INVALID_HANDLE = 4,
  BE_ERR_BUFFER_TOO_SMALL = 5,
};

constexpr uint32_t BE_CONFIG_LAME = 256;
// Channel modes of the configuration.
constexpr int32_t BE_MP3_MODE_STEREO = 0, BE_MP3_MODE_JSTEREO = 1, BE_MP3_MODE_DUALCHANNEL = 2, BE_MP3_MODE_MONO = 3;
constexpr int32_t VBR_METHOD_NONE = -1;

#pragma pack(push, 1)
// The configuration record in its packed 331-byte layout.
struct BE_CONFIG {
  uint32_t dwConfig;
  uint32_t dwStructVersion;
  uint32_t dwStructSize;
  uint32_t dwSampleRate;
  uint32_t dwReSampleRate;
  int32_t nMode;
  uint32_t dwBitrate;
  uint32_t dwMaxBitrate;
  int32_t nPreset;
  uint32_t dwMpegVersion;
  uint32_t dwPsyModel;
  uint32_t dwEmphasis;
  int32_t bPrivate;
  int32_t bCRC;
  int32_t bCopyright;
  int32_t bOriginal;
  int32_t bWriteVBRHeader;
  int32_t bEnableVBR;
  int32_t nVBRQuality;
  uint32_t dwVbrAbr_bps;
  int32_t nVbrMethod;
  int32_t bNoRes;
  int32_t bStrictIso;
  uint16_t nQuality;
  uint8_t btReserved[237];
};
#pragma pack(pop)
static_assert(sizeof(BE_CONFIG) == 331, "the configuration record is 331 bytes");

using HBE_STREAM = uint32_t;

uint32_t beInitStream(const BE_CONFIG* config, uint32_t* samplesPerChunk, uint32_t* outputBufferSize, HBE_STREAM* stream);
// `samples` counts 16-bit samples of all channels (interleaved for two channels).
uint32_t beEncodeChunk(HBE_STREAM stream, uint32_t samples, const int16_t* input, uint8_t* output, uint32_t* outputBytes);
uint32_t beDeinitStream(HBE_STREAM stream, uint8_t* output, uint32_t* outputBytes);
uint32_t beCloseStream(HBE_STREAM stream);

// Whether the encoder library loads. The name is "libmp3lame.so.0" unless a test changes it
// (the library is then loaded again on its next use).
bool available();
void setLibraryName(const std::string& name);
std::string libraryName();

// The encoder's quality setting (0 best ... 9 fastest) a preset number stands for.
int qualityForPreset(int32_t preset);

}  // namespace platform::lame
