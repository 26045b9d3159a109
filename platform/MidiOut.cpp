/*
 * Routes the midiOut calls to one of three targets: the built-in synthesizer, an ALSA sequencer
 * port through RtMidi, or a scripted set that records what it is asked. Opening picks the target
 * and stores it in a handle entry; later calls find that entry by number and act on it. All of it
 * rests on one process-wide state without locks, so the calls belong on a single thread. Device
 * ids above 0 index the port list as last refreshed, and counting the devices refreshes it. An
 * installed script stands in for the real devices until it is removed.
 */
#include "platform/MidiOut.h"
#include "platform/Product.h"

#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/SettingKeys.h"
#include "platform/SoundLibs.h"
#include "platform/Synth.h"

#include <QRegularExpression>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include <rtmidi/RtMidi.h>
#include <unistd.h>

namespace platform::midi {
namespace {

QString clientName() { return platform::ProductName; }
constexpr int kNameLength = 31;  // room in the device capability record, less its terminator

// One ALSA sequencer output port, shared by all handles open on it.
struct Port {
  // Also the key that carries a port over from one refresh to the next and finds it again in a new
  // client.
  std::string alsaName;  // as RtMidi names it: "client:port client:port"
  QString name;          // as device lists show it
  // Set while users is above 0; an open port has a client of its own, apart from the probe.
  std::unique_ptr<RtMidiOut> out;
  bool failed = false;   // set by the error callback
  int users = 0;
};

enum class Target { Synth, Port, Scripted };

struct Handle {
  int32_t device = 0;
  Target target = Target::Synth;
  std::shared_ptr<Port> port;
  // 0 means none: a message that starts with a data byte is then refused.
  uint8_t runningStatus = 0;
};

struct State {
  std::map<int32_t, Handle> handles;
  int32_t nextHandle = 0x100;  // never reused, so a stale handle stays invalid
  // Set at the first attempt even when no client came of it, so a machine without a sequencer is
  // not tried again until shutdown() clears it.
  bool sequencerTried = false;
  std::unique_ptr<RtMidiOut> probe;  // lists the ports; opens none
  std::vector<std::shared_ptr<Port>> ports;  // device id d is ports[d - 1]
  std::unique_ptr<ScriptedDevices> scripted;
  std::function<double()> stamp;  // the send time of messages to the synthesizer; empty: now
};

State& st() {
  // The state is never deleted, so the exit handler registered here can still use it whatever
  // static objects are already destroyed.
  static State* s = [] {
    std::atexit([] { shutdown(); });
    return new State;
  }();
  return *s;
}

// With a callback installed RtMidi reports errors here instead of throwing. Warnings are dropped;
// anything else raises the caller's flag, if it gave one, which openPort() reads after its
// attempt.
void rtmidiQuiet(RtMidiError::Type type, const std::string&, void* userData) {
  if (userData && type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING)
    *static_cast<bool*>(userData) = true;
}

// A sequencer client of our own; nullptr without a sequencer (no /dev/snd on build machines).
std::unique_ptr<RtMidiOut> newClient(bool* failedFlag) {
  if (access("/dev/snd/seq", R_OK | W_OK) != 0) return nullptr;
  quietSoundLibraries();
  // The callback can only be set once the client exists, so a failing constructor throws and ends
  // here as nullptr.
  try {
    auto out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, clientName().toStdString());
    out->setErrorCallback(rtmidiQuiet, failedFlag);
    return out;
  } catch (...) {
    return nullptr;
  }
}

// Keeps the kernel's loopback client and this program's own clients out of the device list.
bool excludedClient(const QString& client) {
  return client.startsWith(QLatin1String("Midi Through"), Qt::CaseInsensitive) ||
         client.startsWith(clientName());
}

// Rebuilds the port list from what the sequencer shows now. A port seen before keeps its Port
// object, so its open client and user count survive; one that has gone leaves the list but lives
// on while a handle shares it. Ids can shift when ports come or go.
void refreshPorts(State& s) {
  if (!s.sequencerTried) {
    s.sequencerTried = true;
    s.probe = newClient(nullptr);
  }
  if (!s.probe) return;
  // Cuts the trailing address: "Synth:Synth MIDI 1 20:0" becomes "Synth:Synth MIDI 1", which
  // splits at the first colon into client "Synth" and port "Synth MIDI 1".
  static const QRegularExpression address(QStringLiteral("\\s+\\d+:\\d+$"));
  struct Found {
    std::string alsaName;
    QString client, port;
  };
  std::vector<Found> found;
  std::map<QString, int> portsOfClient;
  const unsigned count = s.probe->getPortCount();
  for (unsigned i = 0; i < count; ++i) {
    const std::string alsaName = s.probe->getPortName(i);
    if (alsaName.empty()) continue;
    QString text = QString::fromStdString(alsaName);
    text.remove(address);
    const int colon = text.indexOf(QLatin1Char(':'));
    const QString client = colon < 0 ? text : text.left(colon);
    const QString port = colon < 0 ? QString() : text.mid(colon + 1);
    if (excludedClient(client)) continue;
    found.push_back({alsaName, client, port});
    ++portsOfClient[client];
  }
  std::vector<std::shared_ptr<Port>> ports;
  for (const Found& f : found) {
    std::shared_ptr<Port> p;
    for (const auto& old : s.ports)
      if (old->alsaName == f.alsaName) p = old;
    if (!p) {
      p = std::make_shared<Port>();
      p->alsaName = f.alsaName;
    }
    // The client's name alone will do unless it has several ports; then "Synth" with port "Out A"
    // shows as "Synth: Out A". This is set at each refresh, since the number of ports may have
    // changed.
    p->name = (portsOfClient[f.client] > 1 && !f.port.isEmpty()) ? f.client + QStringLiteral(": ") + f.port : f.client;
    ports.push_back(p);
  }
  s.ports = std::move(ports);
}

// The first user makes the client and opens the port; later ones only raise the count. On failure
// the count stays 0 and no client is kept, so the next open starts afresh.
bool openPort(Port& p) {
  if (p.users > 0 && p.out) {
    ++p.users;
    return true;
  }
  p.failed = false;
  // The client keeps the address of this flag, so the Port must stay where it is while the client
  // lives.
  p.out = newClient(&p.failed);
  if (!p.out) return false;
  const unsigned count = p.out->getPortCount();
  for (unsigned i = 0; i < count; ++i) {
    // Matched by name, because the number a port had in the probe's list need not hold for this
    // client.
    if (p.out->getPortName(i) != p.alsaName) continue;
    p.out->openPort(i, "output");
    break;
  }
  // Also catches a port that has vanished: no name matched, so nothing was opened and no error was
  // raised.
  if (p.failed || !p.out->isPortOpen()) {
    p.out.reset();
    return false;
  }
  p.users = 1;
  return true;
}

void releasePort(Port& p) {
  if (--p.users > 0) return;
  p.users = 0;
  if (p.out) p.out->closePort();
  p.out.reset();
}

void sendToPort(Port& p, const uint8_t* bytes, size_t length) {
  if (p.out) p.out->sendMessage(bytes, length);
}

// Length of a short message by its status byte; 0 for what cannot be sent as one.
size_t messageLength(uint8_t status) {
  // For example 0x90 (note on) gives 3, 0xC9 (program change) 2 and 0xF8 (clock) 1. System
  // exclusive, 0xF0, has no fixed length and gives 0.
  if (status < 0x80) return 0;
  if (status < 0xC0 || (status >= 0xE0 && status < 0xF0)) return 3;
  if (status < 0xE0) return 2;
  switch (status) {
    case 0xF1: case 0xF3: return 2;
    case 0xF2: return 3;
    case 0xF6: case 0xF8: case 0xFA: case 0xFB: case 0xFC: case 0xFE: case 0xFF: return 1;
    default: return 0;
  }
}

double now() { return static_cast<double>(QueryPerformanceCounter()) / static_cast<double>(QueryPerformanceFrequency()); }

void logCall(State& s, const QString& kind, uint32_t msg, int32_t device, int32_t handle, uint32_t result) {
  if (s.scripted) s.scripted->log.push_back({now(), kind, msg, device, handle, result});
}

// Drops every handle, releasing ports and silencing the synthesizer if it had any.
void closeAll(State& s) {
  bool synthOpen = false;
  // Each port handle gives back its own share, so a port open twice closes at the second. The
  // synthesizer is reset once at the end, however many handles it had.
  for (auto& [id, h] : s.handles) {
    if (h.target == Target::Port && h.port) releasePort(*h.port);
    if (h.target == Target::Synth) synthOpen = true;
  }
  s.handles.clear();
  if (synthOpen) synth::reset();
}

Handle* findHandle(State& s, int32_t handle) {
  auto it = s.handles.find(handle);
  return it == s.handles.end() ? nullptr : &it->second;
}

int32_t addHandle(State& s, Handle h) {
  const int32_t id = s.nextHandle++;
  s.handles.emplace(id, std::move(h));
  return id;
}

// The synthesizer is shared, so a reset through one handle silences what its other handles play
// too. Running status is forgotten, so the next message must bring its own status byte.
void resetHandle(Handle& h) {
  if (h.target == Target::Synth) {
    synth::reset();
  } else if (h.target == Target::Port && h.port) {
    for (uint8_t ch = 0; ch < 16; ++ch) {
      // Controller 64 at 0 lifts the sustain pedal before controller 123 ends the notes; a pedal
      // still down would hold them.
      const uint8_t sustainOff[3] = {static_cast<uint8_t>(0xB0 | ch), 64, 0};
      const uint8_t notesOff[3] = {static_cast<uint8_t>(0xB0 | ch), 123, 0};
      sendToPort(*h.port, sustainOff, 3);
      sendToPort(*h.port, notesOff, 3);
    }
  }
  h.runningStatus = 0;
}

}  // namespace

QStringList ScriptedDevices::lines() const {
  QStringList out;
  for (const MidiCall& c : log) {
    QString line = c.kind;
    if (c.kind == QLatin1String("open")) line += QLatin1Char(' ') + QString::number(c.device);
    // Hexadecimal without leading zeros: 0x000590 reads "msg 590".
    if (c.kind == QLatin1String("msg")) line += QLatin1Char(' ') + QString::number(c.msg, 16).toUpper();
    if (c.result != MMSYSERR_NOERROR) line += QStringLiteral(" failed");
    out << line;
  }
  return out;
}

// Gives the words as the caller passed them; a running-status message is not expanded.
std::vector<uint32_t> ScriptedDevices::messages() const {
  std::vector<uint32_t> out;
  for (const MidiCall& c : log)
    if (c.kind == QLatin1String("msg") && c.result == MMSYSERR_NOERROR) out.push_back(c.msg);
  return out;
}

ScriptedDevices& installScripted(const QStringList& names, std::set<int32_t> failingOpens) {
  State& s = st();
  // Handles go first, while their targets still exist. Handle numbers keep counting up across
  // scripts, so an old one cannot match a new entry. The returned reference holds until the script
  // is replaced or removed.
  closeAll(s);
  s.scripted = std::make_unique<ScriptedDevices>();
  s.scripted->names = names;
  s.scripted->failingOpens = std::move(failingOpens);
  return *s.scripted;
}

ScriptedDevices* scripted() { return st().scripted.get(); }

void restoreRealDevices() {
  State& s = st();
  closeAll(s);
  s.scripted.reset();
}

void shutdown() {
  State& s = st();
  // Closing the handles comes first, as it still needs the ports and the synthesizer. The state
  // itself stays usable: the cleared flag lets a later call look for the sequencer again.
  closeAll(s);
  s.ports.clear();
  s.probe.reset();
  s.sequencerTried = false;
  s.scripted.reset();
  audio::shutdown();
  synth::shutdown();
}

// Takes the place of the outer scope's function and keeps it for the destructor to put back, so
// scopes must end in the reverse order of their making.
SendTimeScope::SendTimeScope(std::function<double()> when) {
  State& s = st();
  previous_ = std::move(s.stamp);
  s.stamp = std::move(when);
}

SendTimeScope::~SendTimeScope() { st().stamp = std::move(previous_); }

bool sendsTimed(int32_t handle) {
  State& s = st();
  if (s.scripted) return false;
  const Handle* h = findHandle(s, handle);
  return h && h->target == Target::Synth;
}

void dropQueued(int32_t handle) {
  if (sendsTimed(handle)) synth::dropQueued();
}

}  // namespace platform::midi

using namespace platform::midi;

// Refreshes at each call, while the other calls do so only if no attempt was made yet; ids
// therefore hold still between two counts. With two ports the answer is 3, for ids 0 to 2.
uint32_t midiOutGetNumDevs() {
  State& s = st();
  if (s.scripted) return static_cast<uint32_t>(s.scripted->names.size());
  refreshPorts(s);
  return 1 + static_cast<uint32_t>(s.ports.size());
}

uint32_t midiOutGetDevCaps(int32_t deviceId, MidiOutCaps& caps) {
  State& s = st();
  caps = MidiOutCaps();
  caps.wChannelMask = 0xFFFF;
  caps.vDriverVersion = 0x0100;
  if (deviceId == MIDI_MAPPER) {
    caps.szPname = QStringLiteral("MIDI Mapper");
    caps.wTechnology = MOD_MAPPER;
    return MMSYSERR_NOERROR;
  }
  if (s.scripted) {
    if (deviceId < 0 || deviceId >= s.scripted->names.size()) return MMSYSERR_BADDEVICEID;
    caps.szPname = s.scripted->names.at(deviceId).left(kNameLength);
    caps.wTechnology = MOD_MIDIPORT;
    return MMSYSERR_NOERROR;
  }
  if (deviceId == 0) {
    caps.szPname = platform::synth::deviceName().left(kNameLength);
    caps.wTechnology = MOD_SWSYNTH;
    caps.wVoices = 256;
    caps.wNotes = 256;
    return MMSYSERR_NOERROR;
  }
  if (!s.sequencerTried) refreshPorts(s);
  // Equal to the size is still valid, since id 0 is the synthesizer and port ids start at 1.
  if (deviceId < 0 || static_cast<size_t>(deviceId) > s.ports.size()) return MMSYSERR_BADDEVICEID;
  caps.szPname = s.ports[static_cast<size_t>(deviceId - 1)]->name.left(kNameLength);
  caps.wTechnology = MOD_MIDIPORT;
  return MMSYSERR_NOERROR;
}

uint32_t midiOutOpen(int32_t& handle, int32_t deviceId) {
  State& s = st();
  handle = 0;
  if (s.scripted) {
    ScriptedDevices& sc = *s.scripted;
    uint32_t result = MMSYSERR_NOERROR;
    // The mapper's -1 passes the range check and is refused next if the script has no devices. The
    // outcome is logged either way, with handle 0 for a failure.
    if (deviceId < MIDI_MAPPER || deviceId >= sc.names.size()) result = MMSYSERR_BADDEVICEID;
    else if (deviceId == MIDI_MAPPER && sc.names.isEmpty()) result = MMSYSERR_NODRIVER;
    else if (sc.failingOpens.count(deviceId)) result = MMSYSERR_ALLOCATED;
    if (result == MMSYSERR_NOERROR) handle = addHandle(s, {deviceId, Target::Scripted, nullptr, 0});
    logCall(s, QStringLiteral("open"), 0, deviceId, handle, result);
    return result;
  }
  if (deviceId == 0 || deviceId == MIDI_MAPPER) {
    if (!platform::synth::prepare(platform::settingText(platform::keys::SoundFont))) return MMSYSERR_NODRIVER;
    handle = addHandle(s, {deviceId, Target::Synth, nullptr, 0});
    return MMSYSERR_NOERROR;
  }
  if (deviceId < 0) return MMSYSERR_BADDEVICEID;
  if (!s.sequencerTried) refreshPorts(s);
  if (static_cast<size_t>(deviceId) > s.ports.size()) return MMSYSERR_BADDEVICEID;
  std::shared_ptr<Port> port = s.ports[static_cast<size_t>(deviceId - 1)];
  // Whatever kept the port from opening, the caller sees the device as taken.
  if (!openPort(*port)) return MMSYSERR_ALLOCATED;
  handle = addHandle(s, {deviceId, Target::Port, port, 0});
  return MMSYSERR_NOERROR;
}

// Unpacks the word, fills in running status, then checks the length before anything is sent.
// 0x7F3C90 becomes 90 3C 7F; a following 0x403E starts with a data byte and becomes 90 3E 40.
uint32_t midiOutShortMsg(int32_t handle, uint32_t msg) {
  State& s = st();
  Handle* h = findHandle(s, handle);
  uint32_t result = MMSYSERR_NOERROR;
  uint8_t bytes[3] = {static_cast<uint8_t>(msg & 0xFF), static_cast<uint8_t>((msg >> 8) & 0x7F),
                      static_cast<uint8_t>((msg >> 16) & 0x7F)};
  size_t length = 0;
  if (!h) {
    result = MMSYSERR_INVALHANDLE;
  } else {
    if (bytes[0] < 0x80) {  // running status: the low byte is the first data byte
      // The bytes move up from the last, so that none is overwritten before it is copied.
      bytes[2] = bytes[1];
      bytes[1] = bytes[0] & 0x7F;
      bytes[0] = h->runningStatus;
    }
    length = messageLength(bytes[0]);
    // Channel statuses are remembered for running status, system common ones (0xF1 to 0xF6) cancel
    // it, and real-time ones from 0xF8 may come in between without touching it.
    if (length == 0) result = MMSYSERR_INVALPARAM;
    else if (bytes[0] < 0xF0) h->runningStatus = bytes[0];
    else if (bytes[0] < 0xF8) h->runningStatus = 0;
  }
  if (s.scripted) {
    logCall(s, QStringLiteral("msg"), msg, h ? h->device : 0, handle, result);
    return result;
  }
  if (result != MMSYSERR_NOERROR) return result;
  if (h->target == Target::Synth) {
    // Bytes beyond the message's length are sent as 0, so stray high bits in a program change do
    // not reach the synthesizer.
    const uint8_t d1 = length > 1 ? bytes[1] : 0, d2 = length > 2 ? bytes[2] : 0;
    if (s.stamp) platform::synth::send(bytes[0], d1, d2, s.stamp());
    else platform::synth::send(bytes[0], d1, d2);
  }
  else if (h->port) sendToPort(*h->port, bytes, length);
  return MMSYSERR_NOERROR;
}

uint32_t midiOutReset(int32_t handle) {
  State& s = st();
  Handle* h = findHandle(s, handle);
  const uint32_t result = h ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
  if (h) resetHandle(*h);
  logCall(s, QStringLiteral("reset"), 0, h ? h->device : 0, handle, result);
  return result;
}

uint32_t midiOutClose(int32_t handle) {
  State& s = st();
  Handle* h = findHandle(s, handle);
  const uint32_t result = h ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
  // Logged before the erase, which ends the entry that h points to.
  logCall(s, QStringLiteral("close"), 0, h ? h->device : 0, handle, result);
  if (!h) return result;
  if (h->target == Target::Port && h->port) releasePort(*h->port);
  s.handles.erase(handle);
  return result;
}
