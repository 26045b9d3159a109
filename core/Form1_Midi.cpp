#include "core/Form1.h"

#include "core/Module1.h"
#include "core/SetupToolbar.h"
#include "platform/Clock.h"
#include "platform/MidiOut.h"
#include "platform/SettingKeys.h"

namespace {
constexpr uint32_t kGreeting = 0xC9;  // program change 0 on the percussion channel

// Reads "Devices"; a text that is not a number keeps the id read last.
int32_t readDeviceId(int32_t defaultId, int32_t lastId) {
  return platform::settingInt(platform::keys::Devices, defaultId).value_or(lastId);
}

void resetAndClose() {
  midiOutReset(Module1::MidiOutHandle);
  midiOutClose(Module1::MidiOutHandle);
}
}  // namespace

void Form1::Device_Click(int16_t Index) {
  (void)Index;
  const int32_t d = readDeviceId(0, MidiDeviceId);
  MidiDeviceId = d;
  resetAndClose();
  ForgetSentKeys();
  MidiResult = midiOutOpen(Module1::MidiOutHandle, d);
  if (MidiResult == MMSYSERR_NOERROR) {
    midiOutShortMsg(Module1::MidiOutHandle, kGreeting);
    return;
  }
  if (d > 8) return;
  // The next device is opened and let go before the chosen one is tried once more.
  resetAndClose();
  midiOutOpen(Module1::MidiOutHandle, d + 1);
  resetAndClose();
  MidiResult = midiOutOpen(Module1::MidiOutHandle, d);
  if (MidiResult == MMSYSERR_NOERROR) return;
  resetAndClose();
  midiOutOpen(Module1::MidiOutHandle, 0);
  // Selecting "MIDI Mapper" stores it and reopens through the list's own handler.
  SetupToolbar::get().SelectMidiMapper();
}

void Form1::Form_Activate() {
  Command32_Click();
  const int32_t d = readDeviceId(-1, MidiDeviceId);
  MidiDeviceId = d;
  midiOutClose(Module1::MidiOutHandle);
  MidiResult = midiOutOpen(Module1::MidiOutHandle, d);
  if (MidiResult == MMSYSERR_NOERROR) {
    midiOutShortMsg(Module1::MidiOutHandle, kGreeting);
  } else {
    midiOutClose(Module1::MidiOutHandle);
    if (d < INT32_MAX) MidiResult = midiOutOpen(Module1::MidiOutHandle, d + 1);
  }
  // Activated while still busy loading: select channel 1 once the window has settled.
  if (Busy != 0) {
    Busy = 0;
    Label8_Click(0);
    platform::DoEvents();
    Label8_Click(0);
    platform::DoEvents();
  }
}

void Form1::Command32_Click() {
  Module1::Playing = 0;
  Device_Click(0);
  Combo1_Click();
}
