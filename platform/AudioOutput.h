#pragma once
// Between the stream's core (Audio.cpp: sources, capture, pause bookkeeping) and the sound-server
// output (AudioServerOutput.cpp).
#include <cstddef>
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
// Gives the calling audio thread real-time priority (round-robin, low) where the system grants it;
// elsewhere it keeps its normal priority. Once per thread.
void raiseThreadPriority();

// ---- the sound server's output ----
// The whole latency first asked of the server (35 ms): roughly half stays queued from us, the rest
// is the device's (the sink's own buffer).
constexpr uint32_t kServerLatencyFrames = 1536;
// After the server ran dry the stream asks for this much more, up to the most below, as desktop
// clients do, and for the rest of the stream: a machine that was too busy once is likely to be
// again. Each quiet spell of kServerShrinkAfterNs without running dry gives back
// kServerShrinkFrames. The score's look-ahead covers the largest queue; a key played live waits
// for what is queued.
constexpr uint32_t kServerGrowFrames = 768;
constexpr uint32_t kMostServerLatencyFrames = 3 * kServerLatencyFrames;
constexpr uint32_t kServerShrinkFrames = 256;
constexpr int64_t kServerShrinkAfterNs = 10LL * 1000000000LL;
// The latency to ask for next, from the one asked now, whether the server just ran dry, and the
// time since it last ran dry or the latency last changed.
uint32_t nextServerLatency(uint32_t askedFrames, bool ranDry, int64_t quietNs);
// What the server keeps queued from the stream now (0 without a stream). User-interface thread.
int serverQueuedFrames();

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
