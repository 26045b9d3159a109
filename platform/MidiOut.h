#pragma once
// MIDI output devices, in the shape the windows call them. Device 0 is the built-in General MIDI
// synthesizer; devices 1 to n - 1 are the ALSA sequencer's output ports (hardware synthesizers,
// other programs); device -1, the MIDI Mapper, opens the built-in synthesizer. A device may be open
// through several handles at once; a handle is never reused once closed. All calls are for the
// user-interface thread.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

// Result codes.
constexpr uint32_t MMSYSERR_NOERROR = 0;
constexpr uint32_t MMSYSERR_ERROR = 1;
constexpr uint32_t MMSYSERR_BADDEVICEID = 2;
constexpr uint32_t MMSYSERR_NOTENABLED = 3;
constexpr uint32_t MMSYSERR_ALLOCATED = 4;
constexpr uint32_t MMSYSERR_INVALHANDLE = 5;
constexpr uint32_t MMSYSERR_NODRIVER = 6;
constexpr uint32_t MMSYSERR_INVALPARAM = 11;

constexpr int32_t MIDI_MAPPER = -1;

// Device technologies.
constexpr uint16_t MOD_MIDIPORT = 1;
constexpr uint16_t MOD_MAPPER = 5;
constexpr uint16_t MOD_SWSYNTH = 7;

struct MidiOutCaps {
  uint16_t wMid = 0;
  uint16_t wPid = 0;
  uint32_t vDriverVersion = 0;
  QString szPname;  // the device's name as lists show it, at most 31 characters
  uint16_t wTechnology = 0;
  uint16_t wVoices = 0;
  uint16_t wNotes = 0;
  uint16_t wChannelMask = 0;
  uint32_t dwSupport = 0;
};

uint32_t midiOutGetNumDevs();
uint32_t midiOutGetDevCaps(int32_t deviceId, MidiOutCaps& caps);
// On success the handle is nonzero; on failure it is 0.
uint32_t midiOutOpen(int32_t& handle, int32_t deviceId);
// msg: status byte (with channel) in the low byte, first data byte x 256, second x 65536.
// A low byte below 0x80 reuses the handle's last status byte (running status).
uint32_t midiOutShortMsg(int32_t handle, uint32_t msg);
// Every sounding note off: sustain off and all notes off on all 16 channels; programs and
// controllers stay as they are.
uint32_t midiOutReset(int32_t handle);
uint32_t midiOutClose(int32_t handle);

namespace platform::midi {

// Test seam: a scripted device set in place of the real devices. Device ids 0 .. names.size() - 1
// exist with those names; the MIDI Mapper (-1) exists when any device does. Every open, close,
// reset and short message is logged with its time on the performance counter, failed calls too.
struct MidiCall {
  double seconds = 0;    // QueryPerformanceCounter time of the call
  QString kind;          // "open", "close", "reset", "msg"
  uint32_t msg = 0;      // the short message ("msg")
  int32_t device = 0;    // the device id opened, or the handle's device (0 for an invalid handle)
  int32_t handle = 0;
  uint32_t result = 0;   // the call's result code
};

class ScriptedDevices {
 public:
  QStringList names;              // device ids 0 .. n - 1
  std::set<int32_t> failingOpens; // ids whose open fails (-1 for the MIDI Mapper)
  std::vector<MidiCall> log;

  // The log as short lines: "open 2", "open 3 failed", "close", "reset", "msg C9", "msg 7F3C90";
  // failed calls other than opens end in " failed" as well.
  QStringList lines() const;
  // The short messages that reached an open device, in order.
  std::vector<uint32_t> messages() const;
  void clear() { log.clear(); }
};

// Installs a fresh scripted device set (owned here) and returns it. Handles opened before, on the
// real devices or an earlier script, become invalid.
ScriptedDevices& installScripted(const QStringList& names, std::set<int32_t> failingOpens = {});
ScriptedDevices* scripted();  // the installed set, or nullptr
// Back to the real devices (the built-in synthesizer stays loaded); open handles become invalid.
void restoreRealDevices();

// Messages sent to the built-in synthesizer while a scope lives sound at the time `when` returns
// (seconds on the performance counter) instead of at once: the sequencer stamps a column with its
// due time. Messages to ALSA ports and the scripted log are not affected; scopes nest.
class SendTimeScope {
 public:
  explicit SendTimeScope(std::function<double()> when);
  ~SendTimeScope();
  SendTimeScope(const SendTimeScope&) = delete;
  SendTimeScope& operator=(const SendTimeScope&) = delete;

 private:
  std::function<double()> previous_;
};

// Whether the handle's messages honour a SendTimeScope (the built-in synthesizer).
bool sendsTimed(int32_t handle);
// Messages sent ahead to the built-in synthesizer that are not due yet: note-offs sound now, the
// rest is dropped. Nothing for other handles (their messages go out when sent).
void dropQueued(int32_t handle);

// Closes every handle and releases the ports, the synthesizer and the audio stream. Runs by itself
// at program exit.
void shutdown();

}  // namespace platform::midi
