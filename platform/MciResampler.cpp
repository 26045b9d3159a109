// The media devices' one rate converter: libsamplerate's medium sinc, two channels.
#include "platform/MciResampler.h"

#include <cstring>

namespace platform::mci::detail {

// The output buffer gets 64 frames beyond what the ratio gives for a full block: with a block of
// 2048 going from 22050 to 44100, 2048 * 2 + 64 = 4160 frames, or 8320 floats.
Resampler::Resampler(int fromRate, int toRate, size_t block)
    : block_(block),
      ratio_(static_cast<double>(toRate) / fromRate),
      in_(block * 2),
      out_(static_cast<size_t>(static_cast<double>(block) * ratio_ + 64) * 2) {
  if (fromRate != toRate) {
    int err = 0;
    src_ = src_new(SRC_SINC_MEDIUM_QUALITY, 2, &err);
    ready_ = src_ != nullptr;
  }
}

Resampler::~Resampler() {
  if (src_) src_delete(src_);
}

bool Resampler::convert(bool last, const float*& out, size_t& frames) {
  if (!src_) {
    // Here `out` points into the input buffer itself, so the caller must use the frames before it
    // writes through input() again.
    out = in_.data();
    frames = fill_;
    fill_ = 0;
    return true;
  }
  SRC_DATA d{};
  d.data_in = in_.data();
  d.input_frames = static_cast<long>(fill_);
  d.data_out = out_.data();
  d.output_frames = static_cast<long>(out_.size() / 2);
  d.src_ratio = ratio_;
  d.end_of_input = last ? 1 : 0;
  if (src_process(src_, &d) != 0) return false;
  const auto used = static_cast<size_t>(d.input_frames_used);
  // Untaken frames move to the front, where input() appends behind them; the two ranges may
  // overlap, hence memmove.
  std::memmove(in_.data(), in_.data() + used * 2, (fill_ - used) * 2 * sizeof(float));
  fill_ -= used;
  out = out_.data();
  frames = static_cast<size_t>(d.output_frames_gen);
  return true;
}

}  // namespace platform::mci::detail
