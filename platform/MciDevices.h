#pragma once
// The open devices by alias, as the commands find them, and what each holds: a capture
// ("waveaudio") or a player ("MPEGVideo"). Private to the media devices (Mci*.cpp); the table
// lives with the command parser in Mci.cpp.
#include <QString>
#include <QTemporaryFile>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/MciPlayer.h"

namespace platform::mci::detail {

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

// Keyed by the alias in lower case.
std::map<QString, std::unique_ptr<Device>>& devices();

}  // namespace platform::mci::detail
