// The keyboard window's sound panel and metronome: real presses on the sliders' tracks, the
// channel defaults, the device list and the metronome's clicks on the virtual clock.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "frame/FrmInst.h"
#include "platform/Clock.h"
#include "platform/Windowing.h"
#include "tests/synth/SynthFixture.h"

namespace {
// A press and release on a slider's track at a pixel along it.
void clickSlider(frmsynth* f, int id, int along, Qt::MouseButton b = Qt::LeftButton) {
  // The slider id doubles as the index into Sliders, so it must be a valid one. The longer side of
  // the track gives the direction of travel, and the press lands 5 pixels in across it.
  QWidget* track = f->Sliders[static_cast<size_t>(id)].track;
  const bool vertical = track->height() > track->width();
  const QPoint p = vertical ? QPoint(5, along) : QPoint(along, 5);
  QTest::mousePress(track, b, {}, p);
  QTest::mouseRelease(track, b, {}, p);
}
// Gives the longer side in pixels, so the last pixel that still lies on the track is this value
// less 1.
int trackLength(frmsynth* f, int id) {
  QWidget* t = f->Sliders[static_cast<size_t>(id)].track;
  return std::max(t->width(), t->height());
}
}  // namespace

TEST_F(SynthTest, ChannelDefaultsAreSentAtLoadInOrder) {
  frmsynth* f = frmsynth::instance();
  // Programs in channel order. A message packs the status in the low byte and its data above it:
  // channel index 3 has program 34, which is 0x22, so its message is 0x22C3.
  static const int programs[16] = {0, 16, 24, 34, 48, 50, 52, 61, 80, 0, 85, 89, 91, 97, 115, 102};
  std::vector<uint32_t> expected;
  for (uint32_t i = 0; i < 16; ++i) {
    // After the program change come six controllers for the same channel: volume 100, pan 64, then
    // reverb, chorus, modulation and hold pedal at 0. Adding i fills in the channel nibble of the
    // status.
    const std::vector<uint32_t> seven = {static_cast<uint32_t>(programs[i]) * 256u + 0xC0u + i, 0x6407B0u + i,
                                         0x400AB0u + i, 0x5BB0u + i, 0x5DB0u + i, 0x1B0u + i, 0x40B0u + i};
    expected.insert(expected.end(), seven.begin(), seven.end());
  }
  const std::vector<uint32_t> m = dev->messages();
  // The search wants all 112 messages in one unbroken run, but lets other messages stand before or
  // after it.
  EXPECT_NE(std::search(m.begin(), m.end(), expected.begin(), expected.end()), m.end());
  // The mask drops the channel and the value, so 0x6407B5 becomes 0x07B0. A count of exactly 16
  // also catches a default volume sent twice outside the run above.
  EXPECT_EQ(std::count_if(m.begin(), m.end(), [](uint32_t x) { return (x & 0xFFF0u) == 0x07B0u && (x >> 16) == 100; }), 16);
  EXPECT_EQ(ModSynth::ChannelSettings[9].InstName, QStringLiteral("Percussion"));
  EXPECT_EQ(ModSynth::ChannelSettings[14].Program, 115);
  // The stored volume is 127 although the message sent at load carries 100, so the two are checked
  // apart.
  EXPECT_EQ(ModSynth::ChannelSettings[3].Volume, 127);
  // At load the pan caption is the raw 64 that was sent. A press on the slider shows the distance
  // from the centre instead, so the same 0x40 then reads 0.
  EXPECT_EQ((QStringList{f->LPan->Caption(), f->LReverb->Caption(), f->LChorus->Caption(), f->LMod->Caption()}),
            (QStringList{"64", "0", "0", "0"}));
}

TEST_F(SynthTest, SlidersAtTheirEndsAndMiddle) {
  frmsynth* f = load();
  using F = frmsynth;
  // The value is a function because it has to be read after the press. An empty sent list means
  // the press must send nothing at all.
  struct Case {
    int id;
    int at;  // pixel along the track; -1 the far end
    std::function<QString()> value;
    const char* expected;
    std::vector<uint32_t> sent;
  };
  auto text = [](platform::TextBox* t) { return [t] { return t->Text(); }; };
  auto cap = [](platform::Label* l) { return [l] { return l->Caption(); }; };
  // The order matters, as the cases share one window. The channel slider comes last, so the
  // controller messages before it all go to channel 0, and the final case of a slider leaves the
  // state checked after the loop. Pan's far end sends 0x7F but reads 64, one more than 127 - 64.
  const std::vector<Case> cases = {
      {F::SlBeats, 0, text(f->txtValue), "0", {}},
      {F::SlBeats, -1, text(f->txtValue), "300", {}},
      {F::SlBeats, 74, text(f->txtValue), "148", {}},
      {F::SlVolume, 0, cap(f->Label11), "0", {0x0007B0}},
      {F::SlVolume, 20, cap(f->Label11), "63", {0x3F07B0}},
      {F::SlVolume, -1, cap(f->Label11), "127", {0x7F07B0}},
      {F::SlPan, 0, cap(f->LPan), "-64", {0x000AB0}},
      {F::SlPan, 15, cap(f->LPan), "0", {0x400AB0}},
      {F::SlPan, -1, cap(f->LPan), "64", {0x7F0AB0}},
      {F::SlReverb, -1, cap(f->LReverb), "127", {0x7F5BB0}},
      {F::SlChorus, -1, cap(f->LChorus), "127", {0x7F5DB0}},
      {F::SlMod, 0, cap(f->LMod), "0", {0x0001B0}},
      {F::SlMod, -1, cap(f->LMod), "127", {0x7F01B0}},
      {F::SlOct, 0, cap(f->LblOctave), "-5", {}},
      {F::SlOct, -1, cap(f->LblOctave), "5", {}},
      {F::SlCrd, 0, text(f->Text4), "0", {}},
      {F::SlCrd, -1, cap(f->LblChord), " Octave", {}},
      {F::SlStrum, 0, text(f->Text1), "1", {}},
      {F::SlStrum, -1, text(f->Text1), "11", {}},
      {F::SlSpeed, 0, text(f->Text2), "13", {}},
      {F::SlSpeed, 31, text(f->Text2), "7.107143", {}},
      {F::SlPauses, -1, text(f->Text11), "1", {}},
      {F::SlTempo, 0, text(f->Text8), "0", {}},
      {F::SlTempo, 31, text(f->Text8), "244", {}},
      {F::SlTempo, -1, text(f->Text8), "500", {}},
      {F::SlFileSpeed, 0, text(f->Text12), "1", {}},
      {F::SlFileSpeed, 31, text(f->Text12), "3.946429", {}},
      {F::SlFileSpeed, -1, text(f->Text12), "7", {}},
      {F::SlCh, 0, cap(f->LblChannel), " Ch 01", {}},
      {F::SlCh, -1, cap(f->LblChannel), " Ch 09", {}},
  };
  for (const Case& c : cases) {
    const int at = c.at < 0 ? trackLength(f, c.id) - 1 : c.at;
    clickSlider(f, c.id, at);
    EXPECT_EQ(c.value(), QString::fromLatin1(c.expected)) << f->Sliders[static_cast<size_t>(c.id)].track->objectName().toStdString() << " at " << at;
    // Each take() must leave the log empty, or one case's messages would show up in the next.
    EXPECT_EQ(take(), c.sent) << f->Sliders[static_cast<size_t>(c.id)].track->objectName().toStdString() << " at " << at;
  }
  EXPECT_EQ(ModSynth::SynthChannel, 8);  // nine channels, not sixteen
  EXPECT_EQ(ModSynth::NoteOffset, 10);
  EXPECT_EQ(Module1::Tempo, 500);
  // Dragging beyond an end keeps the thumb there.
  QWidget* pan = f->Sliders[F::SlPan].track;
  QTest::mousePress(pan, Qt::LeftButton, {}, QPoint(5, 10));
  QTest::mouseMove(pan, QPoint(5, 200));
  QTest::mouseRelease(pan, Qt::LeftButton, {}, QPoint(5, 200));
  EXPECT_EQ(f->LPan->Caption(), QStringLiteral("64"));
  // The thumb stands at its place on the scale less 105, so the full 450 gives 345 however far the
  // mouse went.
  EXPECT_FLOAT_EQ(f->ThumbOffset(F::SlPan), 450 - 105);
}

TEST_F(SynthTest, RightClickResetsSliders) {
  frmsynth* f = load();
  clickSlider(f, frmsynth::SlCh, 40);
  // Channel 0 is changed while another channel is selected. The caption can then read 33 only if
  // the reset loads channel 0's stored settings.
  ModSynth::ChannelSettings[0].Reverb = 33;
  clickSlider(f, frmsynth::SlCh, 40, Qt::RightButton);
  EXPECT_EQ(ModSynth::SynthChannel, 0);
  EXPECT_EQ(f->LblChannel->Caption(), QStringLiteral(" Ch 01"));
  EXPECT_EQ(f->LReverb->Caption(), QStringLiteral("33"));
  take();
  // A right press at pixel 2, near one end, still gives the centre: the position plays no part in
  // a reset.
  clickSlider(f, frmsynth::SlPan, 2, Qt::RightButton);
  EXPECT_EQ(f->LPan->Caption(), QStringLiteral("0"));
  EXPECT_EQ(take(), (std::vector<uint32_t>{0x400AB0}));
  // Set behind the slider's back, so that the check below can tell the reset of the text to 200
  // from a change of the tempo itself.
  Module1::Tempo = 123;
  clickSlider(f, frmsynth::SlTempo, 10, Qt::RightButton);
  EXPECT_EQ(f->Text8->Text(), QStringLiteral("200"));
  EXPECT_EQ(Module1::Tempo, 123);
  clickSlider(f, frmsynth::SlCrd, 70);
  clickSlider(f, frmsynth::SlCrd, 70, Qt::RightButton);
  EXPECT_EQ(f->Text4->Text(), QStringLiteral("0"));
  EXPECT_EQ(f->LblChord->Caption(), QStringLiteral(" Note"));
  // Hovering the chord track names the chord a press there would choose.
  QTest::mouseMove(f->Sliders[frmsynth::SlCrd].track, QPoint(10, 5));
  // The handler also gets the point directly, so the tooltip check does not rest on the simulated
  // move being delivered.
  f->LblCrd_MouseMove(0, 0, 10, 5);
  EXPECT_EQ(f->Sliders[frmsynth::SlCrd].track->toolTip(), QStringLiteral(" Major"));
}

TEST_F(SynthTest, DeviceListChoiceActivationAndNoteTypes) {
  frmsynth* f = load();
  ASSERT_EQ(f->Combo1->ListCount(), 3);
  EXPECT_EQ(f->Combo1->List(1), QStringLiteral("Synth"));
  EXPECT_EQ(f->Combo1->ListIndex(), 0);
  // List entries run one ahead of the device numbers, with the mapper, -1, at entry 0; entry 2 is
  // therefore device 1.
  f->Combo1->SetListIndex(2);
  EXPECT_EQ(setting(QStringLiteral("Devices")), QStringLiteral("1"));
  EXPECT_TRUE(dev->lines().contains(QStringLiteral("open 1")));
  EXPECT_EQ(dev->lines().last(), QStringLiteral("msg 18C0"));  // the chosen instrument follows

  // A mapper that does not open gives device 0; the list still shows the mapper.
  dev->failingOpens = {-1};
  dev->clear();
  f->Combo1->SetListIndex(0);
  EXPECT_EQ(setting(QStringLiteral("Devices")), QStringLiteral("-1"));
  // The first line of the log is passed over. The setting keeps -1 even though device 0 is the one
  // that opened.
  EXPECT_EQ(dev->lines().mid(1, 3), (QStringList{"open -1 failed", "close failed", "open 0"}));
  EXPECT_EQ(f->Combo1->ListIndex(), 0);

  // Activation reopens the stored device and selects it.
  dev->failingOpens.clear();
  // The setting changes while the list still stands at entry 0, so entry 2 afterwards shows that
  // activation read the setting.
  store(QStringLiteral("Devices"), QStringLiteral("1"));
  dev->clear();
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(f, &activate);
  EXPECT_TRUE(dev->lines().contains(QStringLiteral("open 1")));
  EXPECT_EQ(f->Combo1->ListIndex(), 2);

  // The note-type group keeps at most one box ticked.
  f->Show();
  QTest::mouseClick(f->Check8, Qt::LeftButton);
  EXPECT_EQ((std::vector<int>{f->Check10->Value(), f->Check2->Value(), f->Check8->Value()}), (std::vector<int>{0, 0, 1}));
  // A second click on the ticked box clears it, so the group may also have no box ticked, unlike
  // radio buttons.
  QTest::mouseClick(f->Check8, Qt::LeftButton);
  EXPECT_EQ((std::vector<int>{f->Check10->Value(), f->Check2->Value(), f->Check8->Value()}), (std::vector<int>{0, 0, 0}));
  QTest::mouseClick(f->Check2, Qt::LeftButton);
  EXPECT_EQ((std::vector<int>{f->Check10->Value(), f->Check2->Value(), f->Check8->Value()}), (std::vector<int>{0, 1, 0}));
}

TEST_F(SynthTest, InstrumentPickedForTheKeyboardsChannel) {
  frmsynth* f = load();
  clickSlider(f, frmsynth::SlCh, 14);  // channel index 1
  ASSERT_EQ(ModSynth::SynthChannel, 1);
  take();
  FrmInst* p = FrmInst::instance();
  // Queued before the click, because the click returns only when the dialog it opens has closed.
  // The timer fires inside the dialog's own event loop; without it the test would wait there.
  QTimer::singleShot(0, [p] {
    p->LstInstruments->SetListIndex(73);
    p->CmdOk_Click();
  });
  QTest::mouseClick(f->Command5, Qt::LeftButton);
  // Program 73 is 0x49 and the channel index is 1, which makes 0x49C1.
  EXPECT_EQ(take(), (std::vector<uint32_t>{0x49C1}));
  EXPECT_EQ(f->LblInstrument->Caption(), Module1::MelodyInstrumentName);
  EXPECT_EQ(ModSynth::ChannelSettings[1].Program, 73);
  EXPECT_EQ(setting(QStringLiteral("Intrumentval")), QStringLiteral("73"));
  EXPECT_EQ(setting(QStringLiteral("Inst Name")), Module1::MelodyInstrumentName);
}

// Drives the metronome by hand: run() moves the virtual clock and calls the timer's handler, and
// timed() reads back what was sent and when. No real time has to pass.
class MetronomeTest : public SynthTest {
 protected:
  // What the 25 ms timer does while the virtual clock moves on.
  void run(frmsynth* f, double seconds) {
    const double end = platform::virtualclock::now() + seconds;
    // The small margin absorbs the rounding of many added 0.025 steps, which could otherwise cause
    // one tick too many. A span that is no multiple of 0.025 is rounded up: 0.26 s takes 11 ticks
    // and ends at 0.275.
    while (platform::virtualclock::now() + 1e-9 < end) {
      platform::virtualclock::advance(0.025);
      f->cMetronome1->timMain_Timer();
    }
  }
  // Keeps only the messages, with their virtual times, and then empties the whole log, so each
  // call covers just what came after the one before.
  std::vector<std::pair<double, uint32_t>> timed() {
    std::vector<std::pair<double, uint32_t>> out;
    for (const auto& c : dev->log)
      if (c.kind == QLatin1String("msg")) out.emplace_back(c.seconds, c.msg);
    dev->clear();
    return out;
  }
};

TEST_F(MetronomeTest, ClicksOnChannel15AndLampsOverABar) {
  frmsynth* f = load();
  f->Show();
  QTest::mouseClick(f->Check9, Qt::LeftButton);
  const double start = platform::virtualclock::now();
  QTest::mouseClick(f->chkRunning, Qt::LeftButton);
  EXPECT_TRUE(f->Picmetro->isVisible());
  take();
  // At 120 beats per minute a beat is due every 0.5 s and none at the start, so 1.55 s holds
  // three.
  run(f, 1.55);
  std::vector<std::pair<double, uint32_t>> got = timed();
  // Each beat sends a note-off for the beat before and a note-on for its own. The notes go 0x36,
  // 0x40, 0x46, 0x48 over the four beats, which is why beat 1 begins by ending 0x48.
  const std::vector<uint32_t> clicks = {0x488E, 0x7F369E, 0x368E, 0x7F409E, 0x408E, 0x7F469E};
  ASSERT_EQ(got.size(), clicks.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].second, clicks[i]) << i;
    // Both messages of a beat share one time: i of 2 and 3 give 1.0 s. The tolerance is just over
    // one 25 ms tick, since a beat can sound only on a tick.
    EXPECT_NEAR(got[i].first - start, 0.5 * static_cast<double>(i / 2 + 1), 0.026) << i;
  }
  EXPECT_EQ((std::vector<int32_t>{f->pctBeat[0]->BackColor(), f->pctBeat[1]->BackColor(), f->pctBeat[2]->BackColor(),
                                  f->pctBeat[3]->BackColor()}),
            (std::vector<int32_t>{0x8000, 0x80, 0xFF, 0x80}));
  // A preset while running restarts the clock and goes on counting: beat 4 after 0.25 s.
  QTest::mouseClick(f->Optbeat[4], Qt::LeftButton);
  EXPECT_EQ(f->txtValue->Text(), QStringLiteral("240"));
  // 2235 * 240 / 300 is 1788, and less 105 the thumb stands at 1683.
  EXPECT_FLOAT_EQ(f->ThumbOffset(frmsynth::SlBeats), 2235.f * 240 / 300 - 105);
  run(f, 0.26);
  EXPECT_EQ(take(), (std::vector<uint32_t>{0x468E, 0x7F489E}));
  // Stopped and started again, the count begins at 1.
  QTest::mouseClick(f->chkRunning, Qt::LeftButton);
  EXPECT_FALSE(f->Picmetro->isVisible());
  QTest::mouseClick(f->chkRunning, Qt::LeftButton);
  take();
  run(f, 0.3);
  EXPECT_EQ(take(), (std::vector<uint32_t>{0x488E, 0x7F369E}));
}

TEST_F(MetronomeTest, NoBeatBelowOneBpmAndALateTickCatchesUp) {
  frmsynth* f = load();
  f->Show();
  QTest::mouseClick(f->Check9, Qt::LeftButton);
  QTest::mouseClick(f->chkRunning, Qt::LeftButton);
  clickSlider(f, frmsynth::SlBeats, 0);  // 0 beats per minute; the release restarts the metronome
  EXPECT_EQ(f->txtValue->Text(), QStringLiteral("0"));
  take();
  run(f, 2.0);
  EXPECT_TRUE(take().empty());

  clickSlider(f, frmsynth::SlBeats, 2, Qt::RightButton);  // back to 120
  take();
  platform::virtualclock::advance(1.3);  // the timer was held up
  f->cMetronome1->timMain_Timer();
  // Two beats, at 0.5 and 1.0 s, fell due in the gap, but only one off and on pair is sent.
  EXPECT_EQ(take().size(), 2u);  // one beat for the late tick
  run(f, 0.25);
  // The pair is that of beat 2, so the missed beat was not counted. The time still follows the
  // original grid: 1.5 s, not 0.5 s after the late tick.
  EXPECT_EQ(take(), (std::vector<uint32_t>{0x368E, 0x7F409E}));  // and the next on time at 1.5 s
}

TEST_F(MetronomeTest, TimerFiresInsideAnotherLoopsPumping) {
  frmsynth* f = load();
  QTest::mouseClick(f->Check9, Qt::LeftButton);
  f->chkRunning->SetValue(1);
  take();
  // The virtual clock is put past the first beat and then stands still, so however often the real
  // timer fires, only one beat is due.
  platform::virtualclock::advance(0.6);
  QElapsedTimer real;
  // The limit needs a real clock, because the virtual one does not move during the loop.
  real.start();
  while (dev->messages().empty() && real.elapsed() < 30000) platform::DoEvents();  // a busy machine runs the timer late
  EXPECT_EQ(take(), (std::vector<uint32_t>{0x488E, 0x7F369E}));
  f->chkRunning->SetValue(0);
}

// Not a check: pictures of the window for a person to look at (tests/screenshots/synth_window.sh).
TEST_F(SynthTest, DISABLED_WindowScreens) {
  // The DISABLED_ prefix keeps this out of normal runs; when it is asked for without a folder it
  // skips instead of failing.
  const QString dirName = qEnvironmentVariable("MELLORA_SCREENSHOT_DIR");
  if (dirName.isEmpty()) GTEST_SKIP() << "MELLORA_SCREENSHOT_DIR not set";
  const QString tag = qEnvironmentVariable("MELLORA_SCREENSHOT_TAG");
  ModSynth::OpenSynthesizer();
  frmsynth* f = frmsynth::instance();
  // The design size, as a first opening on a small screen would give it.
  f->Move(1500, 1500, 9105, 5265);
  f->Form_Resize();
  f->Check8->SetValue(1);
  f->Text4->SetText(QStringLiteral("1"));
  int16_t k = 12;
  f->NoteDown3(k);
  static const char* const names[4] = {"setup", "compose", "sound1", "sound2"};
  for (int tab = 0; tab < 4; ++tab) {
    f->SSTab1->setCurrentIndex(tab);
    if (tab == 2) f->Picmetro->show();
    // A few rounds of events let pending layout and painting finish before the picture is taken.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(f->grab().save(QStringLiteral("%1/synth_%2_%3.png").arg(dirName, tag, QString::fromLatin1(names[tab]))));
  }
  // The window as first opened on this screen.
  f->Move(100, 200, platform::screenArea(f).width() * 15 - 200, platform::screenArea(f).height() * 15 - 400);
  f->Form_Resize();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(f->grab().save(QStringLiteral("%1/synth_%2_full.png").arg(dirName, tag)));
}
