#pragma once
// Multimedia command strings: a small command interpreter over our own devices. Two device types:
// "waveaudio" opened as "new" records the program's own output mix (the capture tap of the audio
// stream) and saves it as a PCM WAV file; "MPEGVideo" plays an MP3, WAV or MIDI file into the
// mix. Commands are parsed here and only ever drive these devices; nothing is handed to a shell.
// All calls are for the user-interface thread.
#include <QString>
#include <cstdint>
#include <functional>

namespace platform {

// Error codes; 0 is success.
enum MciError : uint32_t {
  MCI_OK = 0,
  MCIERR_INVALID_DEVICE_ID = 257,
  MCIERR_UNRECOGNIZED_KEYWORD = 259,
  MCIERR_UNRECOGNIZED_COMMAND = 261,
  MCIERR_HARDWARE = 262,
  MCIERR_INVALID_DEVICE_NAME = 263,
  MCIERR_OUT_OF_MEMORY = 264,
  MCIERR_CANNOT_LOAD_DRIVER = 266,
  MCIERR_MISSING_COMMAND_STRING = 267,
  MCIERR_BAD_INTEGER = 270,
  MCIERR_MISSING_PARAMETER = 273,
  MCIERR_UNSUPPORTED_FUNCTION = 274,
  MCIERR_FILE_NOT_FOUND = 275,
  MCIERR_DEVICE_NOT_READY = 276,
  MCIERR_OUTOFRANGE = 282,
  MCIERR_FILE_NOT_SAVED = 286,
  MCIERR_DEVICE_TYPE_REQUIRED = 287,
  MCIERR_DUPLICATE_ALIAS = 289,
  MCIERR_BAD_TIME_FORMAT = 293,
  MCIERR_FILE_WRITE = 302,
  MCIERR_WAVE_SETINPUTUNSUPPORTED = 330,
  MCIERR_MIDI_FILE_TOO_LARGE = 512,  // ours: the player refuses a MIDI file of this size
};

// Runs one command. The reply (status values, "true"/"false" of a capability) goes to
// returnText when it is given; it is emptied first.
uint32_t mciSendString(const QString& command, QString* returnText = nullptr);
// The text for a code; unknown codes get a general text. Never empty.
QString mciGetErrorString(uint32_t code);

namespace mci {
// Frames of the "MPEGVideo" device per second (its "frames" time format).
constexpr int kPlayerFramesPerSecond = 25;
// Aliases open now (tests).
int openDeviceCount();
// Moves captured sound from the audio tap into the open recordings. Runs by itself on a timer
// while a recording runs; commands on a capture run it too.
void pumpCapture();
// A path as the element of an "open" command: quoted when it holds blanks or quotes, a quote
// inside written twice, so that paths of any characters open.
QString quotePath(const QString& path);
// How often the player's synthesizer for MIDI files has loaded a SoundFont in this run (tests).
int playerSoundFontLoads();
// The system's reason why the last "save" of a capture failed; empty after a good one.
QString captureSaveError();
// Called from the event loop when a recording stopped by itself because its captured sound could
// not be kept (the disk under its spool is full): the reason, and the seconds that were kept.
void setCaptureFailedHandler(std::function<void(const QString& reason, double seconds)> handler);
// Opens a file as the player does and plays its first `frames` stream frames as the mix would,
// without the audio stream (tests and fuzzing). `length` gets the player's length and
// `rendered` what was played, both in stream frames.
uint32_t probeFile(const QString& path, uint64_t frames, uint64_t* length, uint64_t* rendered);
}  // namespace mci

}  // namespace platform
