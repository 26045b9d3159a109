#pragma once
// Band-limited rate conversion of interleaved stereo, for the player (a file's rate to the
// stream's) and the capture's save (the stream's rate to the file's). Private to the media
// devices (Mci*.cpp).
#include <cstddef>
#include <samplerate.h>
#include <vector>

namespace platform::mci::detail {

// Fed a block at a time: the frames the converter has not taken yet stay at the front of the
// input for the next call. At equal rates the frames pass through as they are.
class Resampler {
 public:
  // `block`: the most input frames held at once.
  Resampler(int fromRate, int toRate, size_t block);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // False when the rates differ and the converter could not be made.
  bool ready() const { return ready_; }
  // Output frames per input frame.
  double ratio() const { return ratio_; }
  // The most frames one convert() gives.
  size_t maxOutput() const { return out_.size() / 2; }

  // Where the next input frames go, how many fit, and how many were put there.
  float* input() { return in_.data() + fill_ * 2; }
  size_t room() const { return block_ - fill_; }
  void added(size_t frames) { fill_ += frames; }

  // Converts what was added; `last` says that no more input follows. `out` gets `frames` stereo
  // frames, good until the next call. False when the converter fails.
  bool convert(bool last, const float*& out, size_t& frames);

 private:
  size_t block_;
  double ratio_;
  SRC_STATE* src_ = nullptr;
  bool ready_ = true;
  std::vector<float> in_, out_;
  size_t fill_ = 0;
};

}  // namespace platform::mci::detail
