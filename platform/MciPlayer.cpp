// The "MPEGVideo" device's player: a worker thread reads the file ahead through its decoder,
// resampled to the stream rate, into a ring that the audio thread plays from; the position is
// what the audio thread has played.
#include "platform/MciPlayer.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/Mci.h"
#include "platform/MciResampler.h"
#include "platform/MciTiming.h"

namespace platform::mci {

namespace detail {
namespace {

// What the player decodes ahead of the sound, on its worker thread.
constexpr size_t kPlayerRingFrames = static_cast<size_t>(kRate) * 2;

}  // namespace

PlayerSource::PlayerSource(std::unique_ptr<Decoder> d) : decoder_(std::move(d)), ring_(kPlayerRingFrames * 2) {
  // Stopping the worker ends the decoder's read in progress too (a long search for a frame).
  decoder_->setCancel(&stop_);
  length_ = framesOf(static_cast<double>(decoder_->frames()) / decoder_->rate());
}

PlayerSource::~PlayerSource() { stopWorker(); }

void PlayerSource::cue(uint64_t from, uint64_t to) {
  stopWorker();
  ring_.reset(kPlayerRingFrames * 2);
  pos_ = from;
  end_ = to;
  done_ = false;
  stop_ = false;
  worker_ = std::thread([this, from, to] { decode(from, to); });
}

void PlayerSource::render(float* out, int n) {
  if (!playing_.load(std::memory_order_acquire)) return;
  const uint64_t p = pos_.load(std::memory_order_relaxed);
  const uint64_t want = std::min<uint64_t>(static_cast<uint64_t>(n), end_ - std::min(end_, p));
  const bool finished = done_.load(std::memory_order_acquire);
  const size_t got = ring_.popMany(scratch_, std::min<size_t>(want * 2, kScratch)) / 2;
  for (size_t i = 0; i < got * 2; ++i) out[i] += scratch_[i];
  pos_.store(p + got, std::memory_order_relaxed);
  // At the end, or the decoder has given all it could: a file shorter than its header said
  // (cut, or damaged) ends there, so whoever waits for the end position sees it.
  if (p + got >= end_) {
    playing_.store(false, std::memory_order_release);
  } else if (got < want && finished && ring_.empty()) {
    pos_.store(end_, std::memory_order_relaxed);
    playing_.store(false, std::memory_order_release);
  }
}

void PlayerSource::stopWorker() {
  if (!worker_.joinable()) return;
  stop_ = true;
  worker_.join();
}

void PlayerSource::decode(uint64_t from, uint64_t to) {
  Resampler rs(decoder_->rate(), kRate, kDecodeChunk);
  uint64_t produced = from;
  bool ok = decoder_->seek(static_cast<uint64_t>(static_cast<double>(from) / rs.ratio())) && rs.ready();
  bool atEnd = !ok;
  while (!stop_.load() && !atEnd && produced < to) {
    if (ring_.capacity() - ring_.size() < rs.maxOutput() * 2) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      continue;
    }
    const size_t got = decoder_->read(rs.input(), rs.room());
    rs.added(got);
    const float* out = nullptr;
    size_t outFrames = 0;
    if (!rs.convert(got == 0, out, outFrames)) break;
    atEnd = got == 0 && outFrames == 0;
    outFrames = static_cast<size_t>(std::min<uint64_t>(outFrames, to - produced));
    ring_.pushMany(out, outFrames * 2);
    produced += outFrames;
  }
  done_.store(true, std::memory_order_release);
}

}  // namespace detail

using namespace detail;

uint32_t probeFile(const QString& path, uint64_t frames, uint64_t* length, uint64_t* rendered) {
  *length = *rendered = 0;
  std::unique_ptr<Decoder> decoder;
  const uint32_t e = openDecoder(path, decoder);
  if (e != MCI_OK) return e;
  PlayerSource p(std::move(decoder));
  *length = p.frames();
  p.cue(0, std::min(frames, p.frames()));
  p.waitDecoded();
  p.setPlaying(true);
  constexpr int kBlock = 512;
  std::vector<float> out(kBlock * 2);
  while (p.playing() && *rendered < frames) {
    const uint64_t before = p.position();
    p.render(out.data(), kBlock);
    *rendered += p.position() - before;
  }
  p.setPlaying(false);
  return MCI_OK;
}

}  // namespace platform::mci
