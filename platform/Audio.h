#pragma once
// The program's one audio output stream: 44100 Hz, stereo, 32-bit float. It mixes every added
// source (the built-in synthesizer, the file player) and feeds the mix to the desktop's sound
// server (its own client protocol, which PulseAudio and PipeWire both serve), else to the default
// PortAudio device (bare ALSA), or, when neither plays (or the null sink is forced), to a null
// sink: a thread that renders at the stream rate on the real clock and discards the sound. Every
// way the capture tap sees exactly what was played, so the recorder can take the program's own
// output.
//
// The audio thread never waits on the user-interface thread: the source list is a fixed table of
// atomic slots, the capture tap is a lock-free ring, and nothing on the render path allocates.
// Every time the audio thread touches a source or the capture ring it does so inside a pass (a
// counter that is odd meanwhile), so removeSource() and startCapture() wait for the one pass that
// may still hold what they are about to free. That holds while one thread renders at a time and
// the calls that publish or free (start, addSource, removeSource, startCapture, wake) run on the
// user-interface thread; the test and sanitizer builds check both and stop the program otherwise.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace platform::audio {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;

// A bounded lock-free queue for exactly one producer thread and one consumer thread. The
// capacity is fixed at construction; push fails when the queue is full, never blocks.
template <typename T>
class SpscQueue {
  static_assert(std::is_trivially_copyable_v<T>, "elements are copied as bytes");

 public:
  explicit SpscQueue(size_t capacity = 0) { reset(capacity); }
  // Not thread-safe: only while neither side uses the queue.
  void reset(size_t capacity) {
    buffer_.assign(capacity + 1, T{});
    head_.store(0);
    tail_.store(0);
  }
  size_t capacity() const { return buffer_.empty() ? 0 : buffer_.size() - 1; }

  // Producer side.
  bool push(const T& v) { return pushMany(&v, 1) == 1; }
  // Pushes as many of the n items as fit; returns how many.
  size_t pushMany(const T* items, size_t n) {
    const size_t size = buffer_.size();
    if (size == 0) return 0;
    const size_t tail = tail_.load(std::memory_order_relaxed);
    const size_t head = head_.load(std::memory_order_acquire);
    const size_t room = (head + size - tail - 1) % size;
    const size_t take = n < room ? n : room;
    const size_t first = take < size - tail ? take : size - tail;
    std::memcpy(buffer_.data() + tail, items, first * sizeof(T));
    std::memcpy(buffer_.data(), items + first, (take - first) * sizeof(T));
    tail_.store((tail + take) % size, std::memory_order_release);
    return take;
  }

  // Consumer side.
  bool pop(T& v) { return popMany(&v, 1) == 1; }
  size_t popMany(T* items, size_t n) {
    const size_t size = buffer_.size();
    if (size == 0) return 0;
    const size_t head = head_.load(std::memory_order_relaxed);
    const size_t tail = tail_.load(std::memory_order_acquire);
    const size_t fill = (tail + size - head) % size;
    const size_t take = n < fill ? n : fill;
    const size_t first = take < size - head ? take : size - head;
    std::memcpy(items, buffer_.data() + head, first * sizeof(T));
    std::memcpy(items + first, buffer_.data(), (take - first) * sizeof(T));
    head_.store((head + take) % size, std::memory_order_release);
    return take;
  }
  size_t size() const {
    const size_t s = buffer_.size();
    return s == 0 ? 0 : (tail_.load(std::memory_order_acquire) + s - head_.load(std::memory_order_acquire)) % s;
  }
  bool empty() const { return size() == 0; }

 private:
  std::vector<T> buffer_;
  alignas(64) std::atomic<size_t> head_{0};
  alignas(64) std::atomic<size_t> tail_{0};
};

// Something that plays into the mix. render() runs on the audio thread: it gets a zeroed buffer of
// `frames` interleaved stereo frames (left, right, left, ...) and writes its sound into it. It
// must not lock, allocate or wait.
class Source {
 public:
  virtual ~Source() = default;
  virtual void render(float* interleavedStereo, int frames) = 0;
  // True while it would render only silence; when every source is idle the stream stands still
  // (a capture still gets every frame). Called on the audio thread.
  virtual bool idle() const { return false; }
  // The stream stood still for `frames` frames while every source was idle and nothing captured;
  // a source that counts its frames moves on by that many. Called on the audio thread.
  virtual void skip(int64_t frames) { (void)frames; }
};

// Adding starts the stream when it is not running. After removeSource() returns, the audio thread
// no longer calls that source, so it may be destroyed. Both are for the user-interface thread.
// At most kMaxSources sources play at once; addSource returns false when the table is full.
constexpr int kMaxSources = 16;
bool addSource(Source* source);
void removeSource(Source* source);

// Starts the stream when it is not running (on the sound server, else the device, else the null
// sink).
void start();
bool running();
bool usingNullSink();  // the running stream plays into the null sink
enum class Output { None, NullSink, SoundServer, Device };
Output output();
// Forces the null sink (tests, CI, benchmarks); restarts a running stream on the chosen output.
// The environment variable MELLORA_AUDIO=null forces it as well.
void forceNullSink(bool on);
// Stops the stream and releases the audio device. Runs by itself at program exit; may be called
// earlier, and the stream starts again on the next start() or addSource().
void shutdown();

// Something is about to sound: an idle stream renders again at once (user-interface thread).
// While every source is idle and no capture runs, the stream stands still (the null sink sleeps,
// the server's stream is corked) until woken (or a capture starts).
void wake();
// The stream stands still for want of sound.
bool paused();

// Frames rendered since the stream started, counting the time a paused stream stood still.
uint64_t framesRendered();
// The frames one render call of the running stream usually asks for (the device's buffer, the
// server's request, the null sink's block).
int blockFrames();
// The most frames ahead of its due time (below) a frame may be rendered. A time-stamped message
// reaches its frame in time when it is stamped at least leadFrames() + blockFrames() ahead.
int leadFrames();
// Inside a source's render() only (audio thread): the steady-clock seconds at which the block's
// first frame is due to leave the program. A source that maps clock times to frames anchors on it;
// it holds from the stream's first block, whatever the server has queued.
double blockDueSeconds();
// Counts the starts of the stream (a new output, a restart): a source that maps clock times to
// frames starts its mapping afresh when it changes.
uint64_t streamStarts();
// Times the sound server ran out of sound to play since the stream started (0 elsewhere).
uint64_t underruns();
// The device opened with the low latency (false: it refused, the larger buffer is in use, or
// the null sink plays).
bool lowLatency();

// Capture tap. While capturing, the audio thread copies every mixed frame, as interleaved stereo
// float samples in -1..1, into a lock-free ring of `seconds` seconds. The user-interface thread
// drains it regularly; frames that find the ring full are dropped and counted.
void startCapture(double seconds = 30.0);
void stopCapture();  // stops copying; what is in the ring can still be drained
bool capturing();
// Appends every captured sample not yet drained to `out` and returns the number of frames added.
size_t drainCapture(std::vector<float>& out);
uint64_t captureDroppedFrames();

}  // namespace platform::audio
