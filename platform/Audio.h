#pragma once
// The program's one audio output stream: 44100 Hz, stereo, 32-bit float. It mixes every added
// source (the built-in synthesizer, the file player) and feeds the mix to the default PortAudio
// device, or, when no device opens (or the null sink is forced), to a null sink: a thread that
// renders at the stream rate on the real clock and discards the sound. Either way the capture tap
// sees exactly what was played, so the recorder can take the program's own output.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::audio {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;

// Something that plays into the mix. render() runs on the audio thread: it gets a zeroed buffer of
// `frames` interleaved stereo frames (left, right, left, ...) and writes its sound into it.
class Source {
 public:
  virtual ~Source() = default;
  virtual void render(float* interleavedStereo, int frames) = 0;
};

// Adding starts the stream when it is not running. After removeSource() returns, the audio thread
// no longer calls that source, so it may be destroyed. Both are for the user-interface thread.
void addSource(Source* source);
void removeSource(Source* source);

// Starts the stream when it is not running (on the device, else on the null sink).
void start();
bool running();
bool usingNullSink();  // the running stream plays into the null sink
// Forces the null sink (tests, CI, benchmarks); restarts a running stream on the chosen output.
// The environment variable MELLORA_AUDIO=null forces it as well.
void forceNullSink(bool on);
// Stops the stream and releases the audio device. Runs by itself at program exit; may be called
// earlier, and the stream starts again on the next start() or addSource().
void shutdown();

// Frames rendered since the stream started.
uint64_t framesRendered();

// Capture tap. While capturing, the audio thread copies every mixed frame, as interleaved stereo
// float samples in -1..1, into a ring buffer of `seconds` seconds. The user-interface thread drains
// it regularly; frames that find the ring full are dropped and counted.
void startCapture(double seconds = 30.0);
void stopCapture();  // stops copying; what is in the ring can still be drained
bool capturing();
// Appends every captured sample not yet drained to `out` and returns the number of frames added.
size_t drainCapture(std::vector<float>& out);
uint64_t captureDroppedFrames();

}  // namespace platform::audio
