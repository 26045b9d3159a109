#pragma once
// The "MPEGVideo" device's sound source: an opened file played into the audio mix. Private to
// the media devices (Mci*.cpp).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/Audio.h"
#include "platform/MciDecoders.h"

namespace platform::mci::detail {

// Sound of an opened file, 44100 Hz stereo, played into the mix. A worker thread decodes ahead
// into a ring from the play's start; the audio thread only takes from the ring.
class PlayerSource : public audio::Source {
 public:
  explicit PlayerSource(std::unique_ptr<Decoder> d);
  ~PlayerSource() override;

  uint64_t frames() const { return length_; }
  uint64_t position() const { return pos_.load(); }
  bool playing() const { return playing_.load(); }
  void setPlaying(bool on) {
    playing_.store(on);
    if (on) audio::wake();
  }
  bool idle() const override { return !playing_.load(std::memory_order_relaxed); }
  // Waits until the worker has decoded what was cued (the source is out of the mix).
  void waitDecoded() {
    if (worker_.joinable()) worker_.join();
  }

  // Restarts decoding at `from`, to play up to `to` (stream frames). The source is out of the mix
  // while this runs.
  void cue(uint64_t from, uint64_t to);

  void render(float* out, int n) override;

 private:
  static constexpr size_t kScratch = 8192 * 2;

  void stopWorker();

  // Worker thread: fills the ring from `from` to `to`, resampled to the stream rate.
  void decode(uint64_t from, uint64_t to);

  std::unique_ptr<Decoder> decoder_;
  uint64_t length_ = 0;
  audio::SpscQueue<float> ring_;
  float scratch_[kScratch] = {};
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{true};
  std::atomic<uint64_t> pos_{0};
  uint64_t end_ = 0;
  std::atomic<bool> playing_{false};
};

}  // namespace platform::mci::detail
