#pragma once
// Between the stream's core (Audio.cpp: sources, capture, pause bookkeeping) and the sound-server
// output (AudioServerOutput.cpp).
#include <cstdint>

namespace platform::audio::detail {

// ---- the core, for an output's audio thread ----
// Mixes `frames` frames into `out` in one pass; the first is due to leave the program at `dueNs`
// (steady-clock nanoseconds).
void mixBlock(float* out, int frames, int64_t dueNs);
// Nothing sounds and nothing records: the stream may stand still.
bool mayPause();
// The stream stands still; its next frame was due at dueNs.
void pausedFrom(int64_t dueNs);
// The stream goes on; its next frame is due at dueNs. Sources and a running capture move on by the
// time it stood still.
void resumedAt(int64_t dueNs);
int64_t steadyNowNs();

// ---- the sound server's output, user-interface thread ----
struct ServerStream {
  int blockFrames = 0;  // the server's usual request
  int leadFrames = 0;   // the most it keeps queued
};
// Connects to the server the environment names (or the user's own) and opens a playback stream.
bool serverOpen(ServerStream& granted);
void serverClose();
// Uncorks a corked stream. Cheap when it plays.
void serverWake();
bool serverPaused();
// The server went away (it ended or restarted): the stream must be opened again.
bool serverLost();
uint64_t serverUnderruns();

}  // namespace platform::audio::detail
