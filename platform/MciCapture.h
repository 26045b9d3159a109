#pragma once
// What the command parser asks of the "waveaudio" device's capture. Private to the media devices
// (Mci*.cpp); the rest of the capture is in Mci.h (pumpCapture and the save's reason).
#include <QString>
#include <cstdint>

namespace platform::mci::detail {

struct Device;

// The "record", "stop" ("pause" stops too) and "delete" commands of a capture.
uint32_t startRecording(Device& d);
uint32_t stopRecording(Device& d);
uint32_t deleteRecording(Device& d);
// Runs the capture timer while any device records, and stops it when none does.
void updateCaptureTimer();
// The "save" command: the capture as a WAV file at `path`; the reason of a failure is kept for
// captureSaveError().
uint32_t saveCapture(Device& d, const QString& path);

}  // namespace platform::mci::detail
