#pragma once
// The keyboard window's tests on scripted MIDI devices: a fresh device list per test and the
// window's messages read back in order.
#include <QString>
#include <cstdint>
#include <vector>

#include "core/Module1.h"
#include "platform/MidiOut.h"
#include "platform/Settings.h"
#include "synth/ModSynth.h"
#include "synth/frmsynth.h"
#include "tests/testing.h"

inline QString setting(const QString& key) { return GetSetting(Module1::AppName, Module1::Section, key, QStringLiteral("<none>")); }
inline void store(const QString& key, const QString& v) { SaveSetting(Module1::AppName, Module1::Section, key, v); }
inline uint32_t on(int note) { return 0x7F0090u + static_cast<uint32_t>(note) * 256u; }
inline uint32_t off(int note) { return 0x80u + static_cast<uint32_t>(note) * 256u; }
constexpr uint32_t kReset = 0xFFFFFFFFu;  // stands for a reset in the message lists below
// A message on another channel.
inline uint32_t onCh(int note, int ch) { return on(note) + static_cast<uint32_t>(ch); }
inline uint32_t offCh(int note, int ch) { return off(note) + static_cast<uint32_t>(ch); }

class SynthTest : public StudioTest {
 protected:
  void SetUp() override {
    StudioTest::SetUp();
    dev = &platform::midi::installScripted({QStringLiteral("Synth"), QStringLiteral("Port 1")});
    Module1::MelodyInstrumentName.clear();
    ModSynth::NoteOffset = 0;
    ModSynth::SynthChannel = 0;
    ModSynth::MidiOutPresent();  // counts the devices, as opening the window does first
  }
  frmsynth* load() {
    frmsynth* f = frmsynth::instance();
    dev->clear();
    return f;
  }
  // Messages and resets since the last take, in order.
  std::vector<uint32_t> take() {
    std::vector<uint32_t> out;
    for (const auto& c : dev->log) {
      if (c.kind == QLatin1String("reset")) out.push_back(kReset);
      if (c.kind == QLatin1String("msg") && c.result == MMSYSERR_NOERROR) out.push_back(c.msg);
    }
    dev->clear();
    return out;
  }
  platform::midi::ScriptedDevices* dev = nullptr;
};

