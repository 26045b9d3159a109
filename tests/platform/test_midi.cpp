// MIDI output devices, the built-in synthesizer and the audio stream with its capture tap.
#include "tests/testing.h"

#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/MidiOut.h"
#include "platform/Settings.h"
#include "platform/Synth.h"

#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace {

constexpr int kRate = platform::audio::kSampleRate;

class MidiTest : public StudioTest {
 protected:
  void SetUp() override {
    StudioTest::SetUp();
    platform::audio::forceNullSink(true);
  }
  void TearDown() override {
    platform::midi::restoreRealDevices();
    StudioTest::TearDown();
  }

  // Renders the synthesizer directly for the given seconds.
  static std::vector<float> render(double seconds) {
    std::vector<float> out(static_cast<size_t>(seconds * kRate) * 2);
    platform::synth::render(out.data(), static_cast<int>(out.size() / 2));
    return out;
  }
  // Peak level of the samples from `fromSeconds` on.
  static float peak(const std::vector<float>& samples, double fromSeconds = 0) {
    float p = 0;
    for (size_t i = static_cast<size_t>(fromSeconds * kRate) * 2; i < samples.size(); ++i)
      p = std::max(p, std::fabs(samples[i]));
    return p;
  }
  // Sleeps until the stream has rendered `frames` more frames, or `done` holds; a busy machine
  // runs the audio thread late, so a fixed sleep says nothing about how much it played.
  static bool waitForStream(uint64_t frames, const std::function<bool()>& done = nullptr) {
    const uint64_t start = platform::audio::framesRendered();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      if (done ? done() : platform::audio::framesRendered() >= start + frames) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

TEST_F(MidiTest, ScriptedDevicesLogEveryCallWithItsTime) {
  auto& dev = platform::midi::installScripted({"Synth A", "Port B", "Port C"}, {2});
  EXPECT_EQ(midiOutGetNumDevs(), 3u);
  MidiOutCaps caps;
  ASSERT_EQ(midiOutGetDevCaps(1, caps), MMSYSERR_NOERROR);
  EXPECT_EQ(caps.szPname, "Port B");
  ASSERT_EQ(midiOutGetDevCaps(MIDI_MAPPER, caps), MMSYSERR_NOERROR);
  EXPECT_EQ(caps.szPname, "MIDI Mapper");
  EXPECT_EQ(midiOutGetDevCaps(3, caps), MMSYSERR_BADDEVICEID);

  int32_t h = 0;
  ASSERT_EQ(midiOutOpen(h, 0), MMSYSERR_NOERROR);
  EXPECT_NE(h, 0);
  midiOutShortMsg(h, 0xC9);
  platform::virtualclock::advance(0.25);
  midiOutShortMsg(h, 0x7F3C90);
  midiOutShortMsg(h, 0x3E);  // running status: note 62, velocity 0
  midiOutReset(h);
  midiOutClose(h);
  midiOutShortMsg(h, 0x403C80);  // closed handle
  int32_t failed = 123;
  EXPECT_EQ(midiOutOpen(failed, 2), MMSYSERR_ALLOCATED);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(midiOutOpen(failed, 3), MMSYSERR_BADDEVICEID);
  int32_t mapper = 0;
  EXPECT_EQ(midiOutOpen(mapper, MIDI_MAPPER), MMSYSERR_NOERROR);
  midiOutClose(mapper);

  EXPECT_EQ(dev.lines(), QStringList({"open 0", "msg C9", "msg 7F3C90", "msg 3E", "reset", "close", "msg 403C80 failed",
                                      "open 2 failed", "open 3 failed", "open -1", "close"}));
  EXPECT_EQ(dev.messages(), (std::vector<uint32_t>{0xC9, 0x7F3C90, 0x3E}));
  ASSERT_EQ(dev.log.size(), 11u);
  EXPECT_DOUBLE_EQ(dev.log[1].seconds, dev.log[0].seconds);
  EXPECT_NEAR(dev.log[2].seconds - dev.log[1].seconds, 0.25, 1e-9);
  EXPECT_EQ(dev.log[6].result, MMSYSERR_INVALHANDLE);
  EXPECT_EQ(dev.log[9].device, MIDI_MAPPER);

  // No devices at all: the mapper has nothing to map to.
  auto& none = platform::midi::installScripted({});
  EXPECT_EQ(midiOutGetNumDevs(), 0u);
  EXPECT_EQ(midiOutOpen(h, MIDI_MAPPER), MMSYSERR_NODRIVER);
  EXPECT_EQ(none.lines(), QStringList({"open -1 failed"}));
}

TEST_F(MidiTest, InstallingAScriptInvalidatesOpenHandles) {
  int32_t real = 0;
  ASSERT_EQ(midiOutOpen(real, 0), MMSYSERR_NOERROR);
  auto& dev = platform::midi::installScripted({"Synth A"});
  EXPECT_EQ(midiOutShortMsg(real, 0x7F3C90), MMSYSERR_INVALHANDLE);
  int32_t h = 0;
  ASSERT_EQ(midiOutOpen(h, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(dev.lines(), QStringList({"msg 7F3C90 failed", "open 0"}));
  platform::midi::restoreRealDevices();
  EXPECT_EQ(platform::midi::scripted(), nullptr);
  EXPECT_EQ(midiOutClose(h), MMSYSERR_INVALHANDLE);
}

TEST_F(MidiTest, NoSoundHardwareStillGivesTheSynthesizerQuietly) {
  platform::midi::shutdown();  // start from scratch: sequencer and audio looked up again
  platform::audio::forceNullSink(false);
  ::testing::internal::CaptureStderr();
  const uint32_t count = midiOutGetNumDevs();
  MidiOutCaps caps;
  const uint32_t capsResult = midiOutGetDevCaps(0, caps);
  int32_t h = 0;
  const uint32_t openResult = midiOutOpen(h, 0);
  midiOutShortMsg(h, 0x7F3C90);
  midiOutReset(h);
  midiOutClose(h);
  const std::string printed = ::testing::internal::GetCapturedStderr();

  EXPECT_GE(count, 1u);
  EXPECT_EQ(capsResult, MMSYSERR_NOERROR);
  EXPECT_EQ(caps.szPname, "Mellora built-in synthesizer");
  EXPECT_EQ(caps.wTechnology, MOD_SWSYNTH);
  EXPECT_EQ(midiOutGetDevCaps(static_cast<int32_t>(count), caps), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(openResult, MMSYSERR_NOERROR);
  EXPECT_TRUE(platform::audio::running());
  if (!QFileInfo::exists(QStringLiteral("/dev/snd"))) {
    EXPECT_EQ(count, 1u);  // no sequencer
  }
  // Without a device the null sink plays; with one (a sound server's bridge serves even without a
  // card), the stream really runs. Either way no library prints.
  if (!platform::audio::usingNullSink()) {
    EXPECT_TRUE(waitForStream(4410));
  }
  EXPECT_EQ(printed, "");
  EXPECT_EQ(prompts->count(platform::PromptRecord::Message), 0);
}

TEST_F(MidiTest, SynthesizerSoundsAndResetSilencesHeldNotes) {
  for (int32_t device : {0, MIDI_MAPPER}) {
    SCOPED_TRACE(device);
    int32_t h = 0;
    ASSERT_EQ(midiOutOpen(h, device), MMSYSERR_NOERROR);
    ASSERT_TRUE(platform::synth::hasSoundFont()) << "install timgm6mb-soundfont";
    EXPECT_TRUE(platform::audio::usingNullSink());
    midiOutShortMsg(h, 0x10C0);    // organ: holds its tone as long as the note is held
    midiOutShortMsg(h, 0x7F40B0);  // sustain pedal down
    midiOutShortMsg(h, 0x643C90);  // note on 60
    EXPECT_GT(peak(render(0.2)), 0.01f);
    midiOutShortMsg(h, 0x3C80);  // note off, held by the pedal
    EXPECT_GT(peak(render(1.0), 0.5), 0.01f) << "the pedal keeps the note";
    EXPECT_EQ(midiOutReset(h), MMSYSERR_NOERROR);
    EXPECT_LT(peak(render(3.0), 2.5), 1e-4f) << "reset lets go of the pedal and the note";
    EXPECT_EQ(midiOutClose(h), MMSYSERR_NOERROR);
  }
}

TEST_F(MidiTest, HandlesOpenTogetherAndAreNeverReused) {
  int32_t a = 0, b = 0;
  ASSERT_EQ(midiOutOpen(a, 0), MMSYSERR_NOERROR);
  ASSERT_EQ(midiOutOpen(b, 0), MMSYSERR_NOERROR);
  EXPECT_NE(a, b);
  EXPECT_EQ(midiOutClose(a), MMSYSERR_NOERROR);
  EXPECT_EQ(midiOutShortMsg(b, 0x643C90), MMSYSERR_NOERROR);
  EXPECT_GT(peak(render(0.1)), 0.01f) << "closing one handle leaves the other playing";
  midiOutReset(b);
  EXPECT_EQ(midiOutClose(b), MMSYSERR_NOERROR);
  int32_t c = 0;
  ASSERT_EQ(midiOutOpen(c, 0), MMSYSERR_NOERROR);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);

  // Bad handles and bad messages give error codes.
  for (int32_t bad : {0, -1, 7, a, b}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(midiOutShortMsg(bad, 0x643C90), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutReset(bad), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutClose(bad), MMSYSERR_INVALHANDLE);
  }
  midiOutReset(c);  // no running status after a reset
  for (uint32_t msg : {0x40u, 0xF0u, 0xF7u}) EXPECT_EQ(midiOutShortMsg(c, msg), MMSYSERR_INVALPARAM) << msg;
  for (int32_t id : {-2, 1000}) {
    int32_t h = 5;
    EXPECT_EQ(midiOutOpen(h, id), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(h, 0);
  }
  MidiOutCaps caps;
  EXPECT_EQ(midiOutGetDevCaps(-2, caps), MMSYSERR_BADDEVICEID);
  midiOutClose(c);
}

TEST_F(MidiTest, MissingSoundFontWarnsOnceAndStaysSilent) {
  platform::synth::resetSoundFontWarning();
  const QString missing = tempPath(QStringLiteral("missing.sf2"));
  SaveSetting("Mellora J4 2.2.2", "Settings", "SoundFont", missing);
  int32_t h = 0;
  ASSERT_EQ(midiOutOpen(h, 0), MMSYSERR_NOERROR);
  ASSERT_EQ(prompts->count(platform::PromptRecord::Message), 1);
  EXPECT_TRUE(prompts->log[0].text.contains(missing));
  EXPECT_TRUE(prompts->log[0].text.contains("timgm6mb-soundfont"));
  EXPECT_FALSE(platform::synth::hasSoundFont());
  midiOutShortMsg(h, 0x10C0);  // a held organ note would still sound at the end
  EXPECT_EQ(midiOutShortMsg(h, 0x643C90), MMSYSERR_NOERROR);
  EXPECT_LT(peak(render(3.0), 2.0), 1e-4f);
  midiOutClose(h);

  // A broken file later in the run: still silent, no second message.
  const QString broken = tempPath(QStringLiteral("broken.sf2"));
  writeFile(broken, QByteArray("RIFF\x04\0\0\0sfbk", 12));
  SaveSetting("Mellora J4 2.2.2", "Settings", "SoundFont", broken);
  ASSERT_EQ(midiOutOpen(h, 0), MMSYSERR_NOERROR);
  EXPECT_FALSE(platform::synth::hasSoundFont());
  EXPECT_EQ(prompts->count(platform::PromptRecord::Message), 1);
  midiOutClose(h);

  // Without the setting the General MIDI set comes back.
  SaveSetting("Mellora J4 2.2.2", "Settings", "SoundFont", "");
  ASSERT_EQ(midiOutOpen(h, 0), MMSYSERR_NOERROR);
  EXPECT_TRUE(platform::synth::hasSoundFont());
  midiOutShortMsg(h, 0x643C90);
  EXPECT_GT(peak(render(0.2)), 0.01f);
  midiOutReset(h);
  midiOutClose(h);
}

TEST_F(MidiTest, CaptureTapTakesWhatTheNullSinkPlays) {
  int32_t h = 0;
  ASSERT_EQ(midiOutOpen(h, 0), MMSYSERR_NOERROR);
  ASSERT_TRUE(platform::audio::usingNullSink());
  midiOutShortMsg(h, 0x10C0);
  midiOutShortMsg(h, 0x643C90);
  using clock = std::chrono::steady_clock;
  const auto t0 = clock::now();
  platform::audio::startCapture(5.0);
  EXPECT_TRUE(waitForStream(kRate * 3 / 10));
  std::vector<float> captured;
  const size_t frames = platform::audio::drainCapture(captured);
  const double elapsed = std::chrono::duration<double>(clock::now() - t0).count();
  EXPECT_EQ(captured.size(), frames * 2);
  EXPECT_GT(frames, 0u);
  // Paced on the real clock: never more than the elapsed time's worth, give or take a few blocks.
  EXPECT_LE(static_cast<double>(frames), elapsed * kRate + 4 * 256);
  EXPECT_GT(peak(captured), 0.01f);
  midiOutReset(h);
  midiOutClose(h);

  // A ring that is not drained keeps what fits and counts the rest.
  platform::audio::startCapture(0.1);
  EXPECT_TRUE(waitForStream(0, [] { return platform::audio::captureDroppedFrames() > 0; }));
  platform::audio::stopCapture();
  captured.clear();
  EXPECT_EQ(platform::audio::drainCapture(captured), static_cast<size_t>(0.1 * kRate));
  EXPECT_GT(platform::audio::captureDroppedFrames(), 0u);
  EXPECT_EQ(platform::audio::drainCapture(captured), 0u);
}

// A source added to the mix is heard in the capture, and not after it is removed.
TEST_F(MidiTest, SourcesMixIntoTheStream) {
  struct Tone : platform::audio::Source {
    void render(float* buf, int frames) override { std::fill(buf, buf + frames * 2, 0.25f); }
  } tone;
  platform::audio::addSource(&tone);
  EXPECT_TRUE(platform::audio::running());
  platform::audio::startCapture(1.0);
  EXPECT_TRUE(waitForStream(kRate / 20));
  platform::audio::removeSource(&tone);
  std::vector<float> captured;
  platform::audio::drainCapture(captured);
  EXPECT_NEAR(peak(captured), 0.25f, 0.05f);
  captured.clear();
  EXPECT_TRUE(waitForStream(kRate / 20));
  platform::audio::stopCapture();
  platform::audio::drainCapture(captured);
  // The block mixed just before the removal may reach the capture after the first drain.
  const size_t lastBlock = static_cast<size_t>(platform::audio::blockFrames()) * 2;
  ASSERT_GT(captured.size(), lastBlock);
  captured.erase(captured.begin(), captured.begin() + static_cast<std::ptrdiff_t>(lastBlock));
  EXPECT_LT(peak(captured), 0.2f);
}

}  // namespace
