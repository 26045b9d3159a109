// The audio path: its lock-free queue, timed delivery to the built-in synthesizer (also from the
// sequencer), the capture tap under a slow drain, sources and captures coming and going while the
// stream renders, and the stream through a private sound server as well as the null sink.
#include "tests/testing.h"
#include "tests/core/play_fixture.h"

#include "platform/Audio.h"
#include "platform/AudioOutput.h"
#include "platform/AudioPrivateServer.h"
#include "platform/Clock.h"
#include "platform/MidiOut.h"
#include "platform/Synth.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace {

constexpr int kRate = platform::audio::kSampleRate;
constexpr int kStep = platform::synth::kStepFrames;

// Frames where a sound starts: the level rises above a threshold after a stretch of silence.
// The woodblock used here peaks near 0.05; reverb tails stay under 0.005.
constexpr int kAttack = 40;  // frames its attack takes to reach the threshold
std::vector<int64_t> onsets(const std::vector<float>& stereo, float threshold = 0.02f, int quietFrames = 1000) {
  std::vector<int64_t> out;
  int64_t quiet = quietFrames;
  for (size_t i = 0; i < stereo.size() / 2; ++i) {
    const float v = std::max(std::fabs(stereo[2 * i]), std::fabs(stereo[2 * i + 1]));
    if (v > threshold) {
      if (quiet >= quietFrames) out.push_back(static_cast<int64_t>(i));
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return out;
}

// Renders the synthesizer through its timed path in pieces of the given lengths.
std::vector<float> renderPieces(std::initializer_list<int> pieces) {
  std::vector<float> out;
  for (int n : pieces) {
    std::vector<float> part(static_cast<size_t>(n) * 2);
    platform::synth::render(part.data(), n);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

uint32_t hit(int key) { return 0x7F0099u | static_cast<uint32_t>(key) << 8; }  // drum channel, full velocity

// Reopens the built-in synthesizer and lays `notes` hits of the high woodblock on track 0, one
// every other column at tempo 300, with nothing left of an earlier play.
void layWoodblockHits(Form1* f1, Form3* f3, int notes) {
  using namespace Module1;
  midiOutClose(MidiOutHandle);
  ASSERT_EQ(midiOutOpen(MidiOutHandle, 0), MMSYSERR_NOERROR);
  Playing = 0;
  StopRequest = 0;
  LoopPlay = 0;
  ShowPlayPosition = -1;
  RecordingPlayback = 0;
  f1->ClearNoteArrays();
  VolumeArray.fill(127);
  for (auto* h : f3->TrackHide) h->SetValue(0);
  f3->Ch[0]->SetValue(0);
  for (int c = 0; c < 2 * notes; c += 2) {
    NoteArray.set(0, c, 60);
    InstrumentArray.set(0, c, 128 + 76 - 35);
  }
  Tempo = 300;
}

class AudioTest : public StudioTest {
 protected:
  void SetUp() override {
    StudioTest::SetUp();
    platform::midi::restoreRealDevices();
    ASSERT_EQ(midiOutOpen(handle, 0), MMSYSERR_NOERROR);
    ASSERT_TRUE(platform::synth::hasSoundFont());
    midiOutReset(handle);
    // Clock time 0 is frame 0 of the renders that follow; tails of earlier tests die first.
    platform::synth::useOfflineClock(0);
    renderPieces({kRate * 4});
    platform::synth::useOfflineClock(0);
  }
  void TearDown() override {
    midiOutReset(handle);
    midiOutClose(handle);
    platform::synth::useStreamClock();
    StudioTest::TearDown();
  }
  int32_t handle = 0;
};

TEST(SpscQueue, KeepsOrderAcrossWrapsAndThreadsAndRefusesWhenFull) {
  platform::audio::SpscQueue<int> small(3);
  int batch[] = {1, 2, 3, 4};
  EXPECT_EQ(small.pushMany(batch, 4), 3u);  // full: the fourth waits
  EXPECT_FALSE(small.push(9));
  int got[4] = {};
  EXPECT_EQ(small.popMany(got, 2), 2u);
  EXPECT_EQ(small.pushMany(batch + 3, 1), 1u);  // wraps round
  EXPECT_EQ(small.popMany(got, 4), 2u);
  EXPECT_EQ(got[0], 3);
  EXPECT_EQ(got[1], 4);
  EXPECT_TRUE(small.empty());

  // One producer, one consumer, a queue far smaller than the stream: nothing lost or reordered.
  platform::audio::SpscQueue<int> q(61);
  constexpr int kCount = 200000;
  std::thread producer([&q] {
    for (int i = 0; i < kCount;)
      if (q.push(i)) ++i;
  });
  int expected = 0;
  bool inOrder = true;
  while (expected < kCount) {
    int buf[17];
    const size_t n = q.popMany(buf, 17);
    for (size_t k = 0; k < n; ++k) inOrder = inOrder && buf[k] == expected++;
  }
  producer.join();
  EXPECT_TRUE(inOrder);
}

// Messages stamped with known clock times sound at their frames plus the fixed latency, within one
// 64-frame step, however the render is split; a late one sounds at once; a reset drops what is
// still waiting and silences what sounds.
// The pass holds only while one thread renders at a time and the calls that publish or free what
// the audio thread reads come from the interface thread: the checked builds stop on either breach.
TEST(AudioContractDeathTest, ACallOffTheInterfaceThreadOrASecondRendererStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Quiet : platform::audio::Source {
    void render(float*, int) override {}
  };
  static Quiet quiet;
  const std::pair<const char*, void (*)()> offThread[] = {
      {"start", [] { platform::audio::start(); }},
      {"addSource", [] { platform::audio::addSource(&quiet); }},
      {"removeSource", [] { platform::audio::removeSource(&quiet); }},
      {"startCapture", [] { platform::audio::startCapture(1.0); }},
      {"wake", [] { platform::audio::wake(); }},
  };
  for (const auto& [name, call] : offThread) {
    EXPECT_DEATH(std::thread(call).join(), std::string(name) + " called off the interface thread") << name;
  }
  // The null sink's thread holds a pass inside a render while another thread mixes.
  EXPECT_DEATH(
      {
        struct Holding : platform::audio::Source {
          void render(float*, int) override {
            inside.store(true);
            for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          std::atomic<bool> inside{false};
        };
        static Holding holding;
        platform::audio::forceNullSink(true);
        platform::audio::addSource(&holding);
        while (!holding.inside.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::vector<float> block(512);
        platform::audio::detail::mixBlock(block.data(), 256, 0);
      },
      "two threads render at once");
}

TEST_F(AudioTest, TimedMessagesSoundAtTheirFramesAcrossRenderSplitsAndResets) {
  using platform::midi::SendTimeScope;
  const int64_t latency = platform::synth::latencyFrames();
  auto frameOf = [latency](double t) { return static_cast<int64_t>(std::llround(t * kRate)) + latency; };
  for (double t : {0.05, 0.5, 1.0, 1.5}) {  // sent at once, stamped ahead (as the sequencer does)
    SendTimeScope at([t] { return t; });
    midiOutShortMsg(handle, hit(76));
  }
  std::vector<float> out = renderPieces({1000, 777, 31298});  // to 0.75 s, off the 64-frame steps
  platform::virtualclock::advance(0.75);
  {
    SendTimeScope at([] { return 0.1; });  // its time has passed: at once
    midiOutShortMsg(handle, hit(76));
  }
  platform::virtualclock::advance(0.5);
  midiOutShortMsg(handle, hit(76));  // stamped "now", 1.25 s
  const std::vector<float> rest = renderPieces({4097, kRate - 4097, kRate});
  out.insert(out.end(), rest.begin(), rest.end());
  const std::vector<int64_t> got = onsets(out);
  const std::vector<int64_t> want = {frameOf(0.05), frameOf(0.5), 33075, frameOf(1.0), frameOf(1.25), frameOf(1.5)};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_GE(got[i], want[i]) << i;
    EXPECT_LT(got[i], want[i] + kStep + kAttack) << i;
  }

  // A reset drops the note stamped 0.3 s ahead and silences the held one at once.
  platform::synth::useOfflineClock(platform::virtualclock::now());
  midiOutShortMsg(handle, 0x13C0);    // organ on channel 0
  midiOutShortMsg(handle, 0x643C90);  // a held note
  {
    SendTimeScope at([] { return platform::virtualclock::now() + 0.3; });
    midiOutShortMsg(handle, hit(76));
  }
  const std::vector<float> before = renderPieces({kRate / 5});
  EXPECT_GT(*std::max_element(before.begin(), before.end()), 0.01f);
  platform::virtualclock::advance(0.2);
  midiOutReset(handle);
  const std::vector<float> after = renderPieces({kRate / 2, kRate / 2});
  float tail = 0;
  for (size_t i = static_cast<size_t>(kRate / 2) * 2; i < after.size(); ++i) tail = std::max(tail, std::fabs(after[i]));
  EXPECT_LT(tail, 1e-3f);  // neither the held note nor the dropped one sounds
}

// The frame mapping fed block by block as an output's thread would on a busy machine: due times
// late by a scheduling delay, now and then one block counted early (the server's sink took a larger
// piece at once). Notes a column apart keep their distance to well under a step, however the due
// times scatter; a stream that lost time for good, or whose queue shrank, is followed all the same.
TEST(FrameMapping, JitteryDueTimesKeepNotesOnTheirFramesAndRealChangesAreFollowed) {
  using platform::synth::FrameMapping;
  constexpr int kBlock = 256;
  constexpr double kTruth = -5000.0;  // stream frame minus due seconds x rate, before any change
  struct Case {
    const char* name;
    double lateMs;      // the most a block's due time comes late
    int earlyEvery;     // every so many blocks one comes early (0: none)
    double earlyFrames;
    double changeFrames;  // from the middle on the stream's frames are due this much later (-: sooner)
  };
  const Case cases[] = {
      {"late wake-ups", 8.0, 0, 0, 0},
      {"an early block now and then", 6.0, 37, 120, 0},
      {"much early, seldom", 2.0, 301, 900, 0},
      {"time lost", 6.0, 53, 100, 2000},
      {"a shorter queue", 6.0, 53, 100, -256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameMapping mapping;
    uint32_t seed = 12345;
    auto random = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    constexpr int kBlocks = 6000;  // about 35 s
    double worstMove = 0;  // the most a note's frame moved from one column (92 ms) to the next
    double lastAtColumn = 0;
    for (int b = 0; b < kBlocks; ++b) {
      const uint64_t start = static_cast<uint64_t>(b) * kBlock;
      const double truth = kTruth - (b >= kBlocks / 2 ? c.changeFrames : 0);
      double due = (static_cast<double>(start) - truth) / kRate + random() * c.lateMs / 1000;
      if (c.earlyEvery > 0 && b % c.earlyEvery == c.earlyEvery - 1) due -= c.earlyFrames / kRate;
      mapping.observe(start, due, kBlock, kBlock);
      if (b % 16 == 0) {  // a column every 16 blocks
        // Lost time moves the notes after it once, by what was lost, within a quarter second.
        const bool lost = c.changeFrames > 0 && b >= kBlocks / 2 && b < kBlocks / 2 + 64;
        if (b > 200 && !lost) worstMove = std::max(worstMove, std::fabs(mapping.offset() - lastAtColumn));
        lastAtColumn = mapping.offset();
      }
    }
    EXPECT_LT(worstMove, kStep / 2.0);
    // The stream's own time at the end, to within a scheduling delay's few frames.
    const double truthAtEnd = kTruth - c.changeFrames;
    EXPECT_GT(mapping.offset(), truthAtEnd - 10);
    EXPECT_LT(mapping.offset(), truthAtEnd + 2);
  }
}

// While the synthesizer idles it is not rendered, so its 64-frame steps stand still against the
// stream; a note after the idle spell (the first of every play) still starts on its frame, not up
// to a step later, whatever the renders before it left of a step.
TEST_F(AudioTest, ANoteAfterAnIdleSpellStartsOnItsFrame) {
  using platform::midi::SendTimeScope;
  std::vector<int64_t> lateBy;
  for (int k = 0; k < 24; ++k) {
    SCOPED_TRACE(k);
    // A hit rendered for a length off the steps by a different amount each time, till it idles.
    midiOutShortMsg(handle, hit(76));
    renderPieces({kRate * 4 + 7 * k});
    ASSERT_TRUE(platform::synth::idle());
    platform::synth::useOfflineClock(0);
    const int64_t frame = 4410 + 11 * k;
    {
      SendTimeScope at([frame] { return static_cast<double>(frame) / kRate; });
      midiOutShortMsg(handle, hit(76));
    }
    const std::vector<int64_t> got = onsets(renderPieces({999, kRate}));
    ASSERT_EQ(got.size(), 1u);
    lateBy.push_back(got[0] - frame - platform::synth::latencyFrames());
  }
  // The attack takes the same time each time; the step no longer falls anywhere after the frame.
  const auto [least, most] = std::minmax_element(lateBy.begin(), lateBy.end());
  EXPECT_GE(*least, 0);
  EXPECT_LT(*most, kAttack);
  EXPECT_LE(*most - *least, 2);
}

// The sequencer stamps each column with its due time, so a user-interface thread that is late
// (here: stalled 20 ms every 10 columns) shifts no note in the sound.
TEST_F(AudioTest, SequencerColumnsLandOnTheirGridDespiteAStalledInterface) {
  using namespace Module1;
  Form3* f3 = Form3::instance();
  Form1* f1 = Form1::instance();
  for (int i = 0; i < 5; ++i) platform::DoEvents();
  // A handler's 20 ms, and a busy desktop's 150 ms (a grabbed X server, a swapping machine).
  for (const double stall : {0.020, 0.150}) {
  SCOPED_TRACE(stall);
  constexpr int kNotes = 40;
  layWoodblockHits(f1, f3, kNotes);
  if (HasFatalFailure()) return;
  // What the reopening sent, in the last play's time, is rendered before this play's clock starts.
  platform::synth::useOfflineClock(platform::virtualclock::now());
  renderPieces({kRate});
  // Every ten columns a handler run while the play waits holds the thread.
  const double step = 0.138 * 100 / 300;
  const double start = platform::virtualclock::now();
  for (int k = 1; k < kNotes / 5; ++k)
    platform::virtualclock::at(start + (10 * k + 1) * step - 0.002, [stall] { platform::virtualclock::advance(stall); });
  // The renderer follows the clock in 5 ms blocks, as the audio thread does.
  std::vector<float> out;
  const double total = 2 * kNotes * step + 1.0;
  for (double t = 0.005; t < total; t += 0.005)
    platform::virtualclock::at(start + t, [&out, t] {
      const auto have = static_cast<int>(out.size() / 2);
      const std::vector<float> part = renderPieces({static_cast<int>(t * kRate) - have});
      out.insert(out.end(), part.begin(), part.end());
    });
  platform::synth::useOfflineClock(start);
  f1->PlayAndStop_Click(0);
  ASSERT_NEAR(StepSeconds, step, 0.002);
  platform::virtualclock::advance(start + total - platform::virtualclock::now());
  const std::vector<int64_t> got = onsets(out);
  ASSERT_EQ(got.size(), static_cast<size_t>(kNotes));
  double worst = 0;
  for (size_t i = 1; i < got.size(); ++i)
    worst = std::max(worst, std::fabs(static_cast<double>(got[i] - got[i - 1]) - 2 * StepSeconds * kRate));
  EXPECT_LE(worst, kStep + 1);
  }
}

// The sequencer sends its columns ahead of their sound. A stop ends the sound within two periods of
// the press, as it did before the look-ahead; a pause drops the columns sent ahead and the play
// resumes at the first of them, so across the pause every hit sounds once.
TEST_F(AudioTest, StopAndPauseDropTheColumnsSentAheadAndResumeWhereTheSoundStopped) {
  using namespace Module1;
  Form3* f3 = Form3::instance();
  Form1* f1 = Form1::instance();
  for (int i = 0; i < 5; ++i) platform::DoEvents();
  constexpr int kNotes = 20;
  const double step = 0.138 * 100 / 300;
  std::vector<float> out;
  // The renderer follows the clock in 5 ms blocks from `start` to `end`, as the audio thread does.
  auto follow = [&out](double start, double end) {
    for (double t = 0.005; t < end - start; t += 0.005)
      platform::virtualclock::at(start + t, [&out, t] {
        const auto have = static_cast<int>(out.size() / 2);
        const std::vector<float> part = renderPieces({static_cast<int>(t * kRate) - have});
        out.insert(out.end(), part.begin(), part.end());
      });
  };
  const double latency = static_cast<double>(platform::synth::latencyFrames()) / kRate;

  // Stop while column 10 is waited for.
  layWoodblockHits(f1, f3, kNotes);
  if (HasFatalFailure()) return;
  double start = platform::virtualclock::now();
  follow(start, start + 3.0);
  const double press = 10.5 * step;
  platform::virtualclock::at(start + press, [f1] { f1->PlayAndStop_Click(1); });
  platform::synth::useOfflineClock(start);
  f1->PlayAndStop_Click(0);
  platform::virtualclock::advance(start + 3.0 - platform::virtualclock::now());
  std::vector<int64_t> got = onsets(out);
  ASSERT_FALSE(got.empty());
  EXPECT_LT(static_cast<double>(got.back()) / kRate, press + 2 * step + latency);

  // Pause while column 10 is waited for, then play on from the start mark to the end.
  layWoodblockHits(f1, f3, kNotes);
  out.clear();
  start = platform::virtualclock::now();
  follow(start, start + 6.0);
  platform::virtualclock::at(start + press, [] { StopRequest = -1; });
  platform::synth::useOfflineClock(start);
  f1->PlayAndStop_Click(0);
  EXPECT_EQ(Playing, 0);
  EXPECT_LE(f1->StartMark, 10);
  platform::virtualclock::advance(0.5);
  EXPECT_EQ(onsets(out).size(), static_cast<size_t>((f1->StartMark + 1) / 2));
  f1->PlayAndStop_Click(0);
  platform::virtualclock::advance(start + 6.0 - platform::virtualclock::now());
  EXPECT_EQ(onsets(out).size(), static_cast<size_t>(kNotes));
}

// Once a hit has died away the synthesizer stops rendering, well before the three seconds it
// allows a long tail, and only when what it rendered last was below a 16-bit step.
TEST_F(AudioTest, SynthesizerIdlesWhenTheTailHasDiedAway) {
  midiOutShortMsg(handle, 0x13C0);    // organ on channel 0: its release and the reverb ring on
  midiOutShortMsg(handle, 0x643C90);
  renderPieces({kRate / 4});
  midiOutShortMsg(handle, 0x003C80);
  EXPECT_FALSE(platform::synth::idle());
  std::vector<float> last;
  int frames = 0;
  while (!platform::synth::idle() && frames < 4 * kRate) {
    last = renderPieces({1024});
    frames += 1024;
  }
  EXPECT_TRUE(platform::synth::idle());
  EXPECT_LT(frames, 2 * kRate);
  float peak = 0;
  for (float v : last) peak = std::max(peak, std::fabs(v));
  EXPECT_LT(peak, 1.0f / 65536);
  // Idle, it writes silence and stays idle; a new message brings it back.
  const std::vector<float> idleOut = renderPieces({4096});
  EXPECT_TRUE(std::all_of(idleOut.begin(), idleOut.end(), [](float v) { return v == 0.0f; }));
  EXPECT_TRUE(platform::synth::idle());
  midiOutShortMsg(handle, hit(76));
  const std::vector<float> again = renderPieces({kRate / 10});
  EXPECT_EQ(onsets(again).size(), 1u);
}

// With nothing sounding and nothing recording, the null sink stands still, yet its frame count
// keeps the clock: a note sent after the pause sounds within the latency, and a capture started
// during it gets every frame of silence, however long the synthesizer stays idle meanwhile.
TEST_F(AudioTest, PausedStreamKeepsTimeForTheNextNoteAndACaptureKeepsItsLength) {
  using clock = std::chrono::steady_clock;
  platform::synth::useStreamClock();
  ASSERT_TRUE(platform::audio::usingNullSink());
  ASSERT_TRUE(platform::synth::idle());
  // Joining wakes the stream for a block; then it pauses, however long a busy machine takes.
  for (int i = 0; i < 500 && platform::synth::streamFrames() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (int i = 0; i < 500 && !platform::audio::paused(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(platform::audio::paused());
  const uint64_t still = platform::synth::streamFrames();
  const uint64_t counted = platform::audio::framesRendered();
  const clock::time_point before = clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  const double slept = std::chrono::duration<double>(clock::now() - before).count();  // more on a busy machine
  EXPECT_EQ(platform::synth::streamFrames(), still);  // not rendered while paused
  EXPECT_NEAR(static_cast<double>(platform::audio::framesRendered() - counted), slept * kRate, 0.05 * kRate);

  // The capture is compared with the frames the stream rendered meanwhile, and the hit's place with
  // the time the sending really took: on a busy machine either may be longer than planned.
  const clock::time_point start = clock::now();
  const uint64_t framesAtStart = platform::audio::framesRendered();
  platform::audio::startCapture(10.0);
  const double startTook = std::chrono::duration<double>(clock::now() - start).count();
  midiOutShortMsg(handle, hit(76));
  const double sendTook = std::chrono::duration<double>(clock::now() - start).count();
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // the hit dies, the synthesizer idles
  EXPECT_TRUE(platform::synth::idle());
  const clock::time_point stop = clock::now();
  const uint64_t framesAtStop = platform::audio::framesRendered();
  platform::audio::stopCapture();
  const double stopTook = std::chrono::duration<double>(clock::now() - stop).count();
  const double seconds = std::chrono::duration<double>(clock::now() - start).count();
  std::vector<float> captured;
  platform::audio::drainCapture(captured);
  EXPECT_EQ(platform::audio::captureDroppedFrames(), 0u);
  const auto rendered = static_cast<double>(framesAtStop - framesAtStart);
  const double block = platform::audio::blockFrames();
  // The frame counts are read beside the start and the stop, not at them: the time those took
  // (long when the machine is busy) may lie on either side.
  EXPECT_NEAR(static_cast<double>(captured.size() / 2), rendered, 2 * block + (startTook + stopTook) * kRate);
  EXPECT_LE(static_cast<double>(captured.size() / 2), seconds * kRate + 2 * block);  // never more than the time
  const double lost = std::max(0.0, seconds * kRate - rendered);  // time the stream did not get to render
  const std::vector<int64_t> got = onsets(captured);
  ASSERT_EQ(got.size(), 1u);
  const double latency = platform::synth::latencyFrames();
  EXPECT_GE(static_cast<double>(got[0]), latency - 0.012 * kRate - lost);
  EXPECT_LE(static_cast<double>(got[0]), latency + (sendTook + 0.012) * kRate);
}

// Every message wakes the stream; a wake must not render ahead of the clock, or the frames the
// send times map to would move when the stream fell back.
TEST_F(AudioTest, WakesNeverRunTheStreamAheadOfTheClock) {
  struct Tone : platform::audio::Source {
    void render(float* buf, int frames) override { std::fill(buf, buf + 2 * frames, 0.1f); }
  } tone;
  platform::audio::addSource(&tone);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto t0 = std::chrono::steady_clock::now();
  const uint64_t f0 = platform::audio::framesRendered();
  uint64_t worstAhead = 0;
  for (int i = 0; i < 300; ++i) {  // a burst of messages, as a chord or a fast run sends
    platform::audio::wake();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const auto due = static_cast<uint64_t>(elapsed * kRate);
    const uint64_t done = platform::audio::framesRendered() - f0;
    if (done > due) worstAhead = std::max(worstAhead, done - due);
  }
  platform::audio::removeSource(&tone);
  EXPECT_LE(worstAhead, static_cast<uint64_t>(2 * platform::audio::blockFrames()));
}

// A drain that comes late loses nothing the ring can hold: the frames come out gapless, in order.
// A drain the machine delayed past the ring's length may lose frames, and says how many.
TEST_F(AudioTest, CaptureWithASlowDrainDropsNothingWithinItsRing) {
  struct Counter : platform::audio::Source {
    void render(float* buf, int frames) override {
      for (int i = 0; i < frames; ++i, ++n) buf[2 * i] = buf[2 * i + 1] = static_cast<float>(n % 65536) / 65536.0f;
    }
    uint64_t n = 0;
  } counter;
  using clock = std::chrono::steady_clock;
  constexpr double kRing = 0.5;
  platform::audio::addSource(&counter);
  platform::audio::startCapture(kRing);
  std::vector<float> captured;
  int late = 0;  // drains that came later than the ring holds
  clock::time_point last = clock::now();
  for (int ms : {300, 40, 420, 5, 250}) {  // each under the ring's half second
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    const clock::time_point now = clock::now();
    if (std::chrono::duration<double>(now - last).count() > kRing - 0.03) ++late;
    platform::audio::drainCapture(captured);
    last = clock::now();
  }
  platform::audio::stopCapture();
  platform::audio::removeSource(&counter);
  platform::audio::drainCapture(captured);
  if (late == 0) {
    EXPECT_EQ(platform::audio::captureDroppedFrames(), 0u);
  }
  ASSERT_GT(captured.size(), static_cast<size_t>(kRate));
  size_t gaps = 0;
  for (size_t i = 2; i + 1 < captured.size(); i += 2) {
    const float d = captured[i] - captured[i - 2];
    if (std::fabs(d - 1.0f / 65536.0f) > 1e-7f && std::fabs(d + 1.0f - 1.0f / 65536.0f) > 1e-6f) ++gaps;
    if (captured[i] != captured[i + 1]) ++gaps;
  }
  // Only where the counter left the mix at the end may the sequence break, and where a late
  // drain let the ring overflow.
  EXPECT_LE(gaps, 2u + 2u * static_cast<size_t>(late));
}

// The outputs the device-path tests run on: the null sink always, a private sound server when one
// is installed (the test starts and ends it itself).
struct Output {
  const char* name;
  bool server;
};
constexpr Output kOutputs[] = {{"null sink", false}, {"private sound server", true}};

class StreamTest : public StudioTest {
 protected:
  // Points the stream at the output; false when it is not there to test.
  bool use(const Output& out) {
    platform::audio::shutdown();
    if (!out.server) {
      platform::audio::forceNullSink(true);
      platform::audio::start();
      return true;
    }
    if (!platform::audio::PrivateSoundServer::installed()) {
      std::printf("[   NOTE   ] pulseaudio is not installed: the sound-server path is not tested\n");
      return false;
    }
    server = std::make_unique<platform::audio::PrivateSoundServer>();
    if (!server->start()) {
      ADD_FAILURE() << "the private sound server did not start: " << server->log().toStdString();
      return false;
    }
    server->use();
    EXPECT_EQ(platform::audio::output(), platform::audio::Output::SoundServer) << server->log().toStdString();
    return platform::audio::output() == platform::audio::Output::SoundServer;
  }
  void done() {
    if (server) server->stop();
    server.reset();
    platform::audio::forceNullSink(true);
  }
  void TearDown() override {
    done();
    StudioTest::TearDown();
  }
  platform::audio::SinkRecorder& sink() { return server->sink(); }
  std::unique_ptr<platform::audio::PrivateSoundServer> server;
};

// Sources come and go, captures start and stop, while the stream renders, pauses and wakes: once
// removeSource() has returned, the audio thread never calls that source again, so it can be
// destroyed at once (the thread sanitizer build runs this too).
TEST_F(StreamTest, SourcesAndCapturesComeAndGoWhileTheStreamRenders) {
  struct Busy : platform::audio::Source {
    explicit Busy(bool q) : quiet(q) {}
    void render(float* buf, int frames) override {
      ++inside;
      for (int i = 0; i < 2 * frames; ++i) buf[i] += level[static_cast<size_t>(i) % level.size()];
      calls.fetch_add(1);
      --inside;
    }
    bool idle() const override { return quiet && level[0] >= 0.0f; }
    void skip(int64_t) override { calls.fetch_add(1); }
    const bool quiet;
    std::vector<float> level = std::vector<float>(64, 0.001f);  // heap memory the render reads
    std::atomic<int> inside{0};
    std::atomic<int64_t> calls{0};
  };
  for (const Output& out : kOutputs) {
    SCOPED_TRACE(out.name);
    if (!use(out)) continue;
    int calledAfterRemoval = 0;
    std::vector<float> drained;
    for (int round = 0; round < 300; ++round) {
      // Quiet sources let the stream pause and wake; sounding ones keep it rendering.
      std::vector<std::unique_ptr<Busy>> group;
      for (int k = 0; k < 3; ++k) group.push_back(std::make_unique<Busy>((round + k) % 2 == 0));
      for (auto& b : group) EXPECT_TRUE(platform::audio::addSource(b.get()));
      if (round % 3 == 0) platform::audio::startCapture(0.2 + 0.1 * (round % 4));
      platform::audio::wake();
      if (round == 0) {  // the stream really renders the sources, however busy the machine
        for (int i = 0; i < 500 && group[1]->calls.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GT(group[1]->calls.load(), 0);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500 * (round % 7)));
      platform::audio::drainCapture(drained);
      if (round % 3 == 1) platform::audio::stopCapture();
      for (auto& b : group) {
        platform::audio::removeSource(b.get());
        EXPECT_EQ(b->inside.load(), 0);
        const int64_t calls = b->calls.load();
        std::this_thread::yield();
        if (b->calls.load() != calls) ++calledAfterRemoval;
        b.reset();  // freed at once: a late call would be a use after free
      }
      drained.clear();
    }
    platform::audio::stopCapture();
    platform::audio::drainCapture(drained);
    EXPECT_EQ(calledAfterRemoval, 0);
    done();
  }
}

// A short score played through the stream arrives with every note: in the program's own capture,
// and through the server at its sink, frame for frame as captured. Then the stream idles (it stands
// still once the sound has died) and a key wakes it: the note sounds.
TEST_F(StreamTest, AShortScoreArrivesWithEveryNoteAndTheStreamIdlesAndWakes) {
  using namespace Module1;
  platform::virtualclock::enable(false);  // the real stream, on the real clock
  Form3* f3 = Form3::instance();
  Form1* f1 = Form1::instance();
  for (int i = 0; i < 5; ++i) platform::DoEvents();
  constexpr int kNotes = 12;
  for (const Output& out : kOutputs) {
    SCOPED_TRACE(out.name);
    if (!use(out)) continue;
    layWoodblockHits(f1, f3, kNotes);
    if (HasFatalFailure()) return;
    const uint64_t underrunsBefore = platform::audio::underruns();
    const size_t sinkBefore = server ? sink().frames() : 0;
    platform::audio::startCapture(20.0);
    f1->PlayAndStop_Click(0);
    platform::pumpFor(0.4);  // the last hit reaches the tap and the sink
    platform::audio::stopCapture();
    std::vector<float> captured;
    platform::audio::drainCapture(captured);
    const std::vector<int64_t> got = onsets(captured);
    EXPECT_EQ(got.size(), static_cast<size_t>(kNotes));
    if (server) {
      std::vector<float> atSink = sink().samples();
      atSink.erase(atSink.begin(), atSink.begin() + static_cast<std::ptrdiff_t>(sinkBefore * 2));
      const std::vector<int64_t> heard = onsets(atSink);
      // The sink plays exactly what was captured, unless the server ran dry (it says so).
      if (platform::audio::underruns() == underrunsBefore) {
        EXPECT_EQ(heard.size(), static_cast<size_t>(kNotes));
        for (size_t i = 1; i < std::min(heard.size(), got.size()); ++i)
          EXPECT_NEAR(static_cast<double>(heard[i] - heard[0]), static_cast<double>(got[i] - got[0]), 2.0) << i;
      } else {
        std::printf("[   NOTE   ] the server ran dry during the play; the sink's notes are not compared\n");
      }
    }

    // Idle once the hits have died away, however long the machine takes to get there.
    for (int i = 0; i < 800 && !platform::audio::paused(); ++i) platform::pumpFor(0.01);
    EXPECT_TRUE(platform::audio::paused());
    const uint64_t still = platform::synth::streamFrames();
    const size_t sinkAtKey = server ? sink().frames() : 0;
    midiOutShortMsg(MidiOutHandle, hit(76));
    if (server) {
      EXPECT_FALSE(platform::audio::paused()) << "uncorked by the message itself";
    }
    for (int i = 0; i < 800 && platform::audio::paused(); ++i) platform::pumpFor(0.01);
    EXPECT_FALSE(platform::audio::paused());
    for (int i = 0; i < 800 && platform::synth::streamFrames() < still + kRate / 2; ++i) platform::pumpFor(0.01);
    EXPECT_GE(platform::synth::streamFrames(), still + kRate / 2);
    if (server) {
      for (int i = 0; i < 800 && sink().frames() < sinkAtKey + kRate / 2; ++i) platform::pumpFor(0.01);
      std::vector<float> afterKey = sink().samples();
      afterKey.erase(afterKey.begin(), afterKey.begin() + static_cast<std::ptrdiff_t>(sinkAtKey * 2));
      EXPECT_EQ(onsets(afterKey).size(), 1u) << "the key after idle sounds at the sink";
    }
    midiOutReset(MidiOutHandle);
    done();
  }
}

// A server that goes away (it ended, or restarted) while the stream plays through it: the next
// message opens the stream again on what is there now, and the note is rendered.
TEST_F(StreamTest, AServerThatGoesAwayLeavesTheNextNoteOnTheNextOutput) {
  platform::virtualclock::enable(false);  // the real stream, on the real clock
  if (!use(kOutputs[1])) return;
  int32_t h = 0;
  ASSERT_EQ(midiOutOpen(h, 0), MMSYSERR_NOERROR);
  server->endDaemon();
  // The stream learns of it from the connection; each message until then is one more try.
  for (int i = 0; i < 500 && platform::audio::output() == platform::audio::Output::SoundServer; ++i) {
    midiOutShortMsg(h, hit(76));
    platform::pumpFor(0.01);
  }
  EXPECT_NE(platform::audio::output(), platform::audio::Output::SoundServer);
  EXPECT_TRUE(platform::audio::running());
  const uint64_t before = platform::synth::streamFrames();
  midiOutShortMsg(h, hit(76));
  for (int i = 0; i < 500 && platform::synth::streamFrames() < before + kRate / 10; ++i) platform::pumpFor(0.01);
  EXPECT_GE(platform::synth::streamFrames(), before + kRate / 10);
  midiOutClose(h);
}

// The latency asked of the server: each time it ran dry a step more, up to three times the first;
// back down one small step per quiet spell, never below the first.
TEST(ServerLatency, GrowsWhenTheServerRanDryAndComesDownSlowly) {
  using namespace platform::audio::detail;
  constexpr uint32_t first = kServerLatencyFrames, most = kMostServerLatencyFrames;
  constexpr int64_t spell = kServerShrinkAfterNs;
  struct Case {
    uint32_t asked;
    bool ranDry;
    int64_t quietNs;
    uint32_t next;
  };
  const Case cases[] = {
      {first, true, 0, first + kServerGrowFrames},
      {first + kServerGrowFrames, true, spell * 5, first + 2 * kServerGrowFrames},
      {most - 1, true, 0, most},
      {most, true, 0, most},
      {most, false, spell - 1, most},  // not yet
      {most, false, spell, most - kServerShrinkFrames},
      {most, false, spell * 100, most - kServerShrinkFrames},  // one step, however long the spell
      {first + 1, false, spell, first},
      {first, false, spell * 100, first},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nextServerLatency(c.asked, c.ranDry, c.quietNs), c.next) << c.asked << " " << c.ranDry << " " << c.quietNs;
  // From the most back to the first takes many quiet spells.
  uint32_t asked = most;
  int spells = 0;
  for (; asked > first; ++spells) asked = nextServerLatency(asked, false, spell);
  EXPECT_GE(spells, 10);
}

// The audio thread held up once, long enough that the server runs dry: the stream then keeps more
// queued at the server.
TEST_F(StreamTest, AServerThatRanDryGetsMoreQueued) {
  platform::virtualclock::enable(false);
  if (!use(kOutputs[1])) return;
  struct Stalling : platform::audio::Source {
    std::atomic<bool> stall{false};
    void render(float*, int) override {
      if (stall.exchange(false)) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  } source;
  ASSERT_TRUE(platform::audio::addSource(&source));
  platform::pumpFor(0.3);
  const int queued = platform::audio::detail::serverQueuedFrames();
  const uint64_t underruns = platform::audio::underruns();
  source.stall = true;
  for (int i = 0; i < 500 && platform::audio::underruns() == underruns; ++i) platform::pumpFor(0.01);
  ASSERT_GT(platform::audio::underruns(), underruns);
  for (int i = 0; i < 500 && platform::audio::detail::serverQueuedFrames() <= queued; ++i) platform::pumpFor(0.01);
  EXPECT_GT(platform::audio::detail::serverQueuedFrames(), queued);
  platform::audio::removeSource(&source);
  done();
}

}  // namespace
