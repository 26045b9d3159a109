#pragma once
// The readers behind the "MPEGVideo" device: each gives a file's sound as interleaved stereo
// float frames at the file's own rate, from any position. Private to the media devices (Mci*.cpp).
#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::mci::detail {

// A file none of the readers can play.
constexpr uint32_t MCIERR_INVALID_FILE = 304;

// The most frames one read gives.
constexpr size_t kDecodeChunk = 2048;

// Reads a file as interleaved stereo at its own rate, from a position in its own frames.
class Decoder {
 public:
  virtual ~Decoder() = default;
  virtual int rate() const = 0;
  virtual uint64_t frames() const = 0;  // in its own rate
  virtual bool seek(uint64_t frame) = 0;
  // Fills up to `frames` stereo frames; 0 at the end or on a damaged file.
  virtual size_t read(float* stereo, size_t frames) = 0;
  // A flag that, once set, ends a seek or read in progress soon (it then reads as the end); a
  // later seek starts afresh.
  void setCancel(const std::atomic<bool>* flag) { cancel_ = flag; }

 protected:
  bool cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }

 private:
  const std::atomic<bool>* cancel_ = nullptr;
};

// Opens `path` with the reader its content calls for, whatever its name (a MIDI file plays
// through the synthesizer with the chosen SoundFont). Reads no more than the start of a file that
// none of them plays. MCI_OK, or the error the "open" command returns.
uint32_t openDecoder(const QString& path, std::unique_ptr<Decoder>& out);

}  // namespace platform::mci::detail
