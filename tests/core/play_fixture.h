#pragma once
// A main window and setup toolbar on scripted MIDI devices, with an empty score at velocity 127.
#include <QStringList>
#include <cstdint>
#include <vector>

#include "core/Form1.h"
#include "core/Module1.h"
#include "frame/Form3.h"
#include "platform/Clock.h"
#include "platform/MidiOut.h"
#include "tests/testing.h"

class PlayTest : public StudioTest {
 protected:
  void SetUp() override {
    StudioTest::SetUp();
    dev = &platform::midi::installScripted({QStringLiteral("Synth"), QStringLiteral("Port 1"), QStringLiteral("Port 2"),
                                            QStringLiteral("Port 3"), QStringLiteral("Port 4"), QStringLiteral("Port 5")});
    f3 = Form3::instance();
    f1 = Form1::instance();
    // Let the windows' first activation (which reopens the device) happen now, not mid-play.
    for (int i = 0; i < 5; ++i) platform::DoEvents();
    using namespace Module1;
    Playing = 0;
    StopRequest = 0;
    LoopPlay = 0;
    ShowPlayPosition = -1;
    RecordingPlayback = 0;
    Tempo = 100;
    ChordInterval1 = 3;
    ChordInterval2 = 7;
    ChordInterval3 = 12;
    ChannelVolume.fill(127);
    SelectionStart = SelectionEnd = -1;
    f1->ClearNoteArrays();
    VolumeArray.fill(127);
    for (size_t i = 0; i < f3->Ch.size(); ++i) {
      f3->Ch[i]->SetValue(0);
      f3->Chkstrum[i]->SetValue(0);
    }
    for (auto* h : f3->TrackHide) h->SetValue(0);
    midiOutClose(MidiOutHandle);
    midiOutOpen(MidiOutHandle, 0);
    dev->clear();
  }

  // The short messages sent so far, then forgotten.
  std::vector<uint32_t> take() {
    std::vector<uint32_t> m = dev->messages();
    dev->clear();
    return m;
  }
  static uint32_t on(int ch, int key, int vel) { return 0x90u + ch + key * 256u + vel * 65536u; }
  static uint32_t off(int ch, int key) { return 0x80u + ch + key * 256u; }
  // Note start on pitch row r lasting n columns from column c.
  static void note(int t, int c, int row, int n = 1) {
    Module1::NoteArray.set(t, c, static_cast<int16_t>(row));
    for (int i = 1; i < n; ++i) Module1::NoteArray.set(t, c + i, static_cast<int16_t>(row + 1000));
  }

  platform::midi::ScriptedDevices* dev = nullptr;
  Form1* f1 = nullptr;
  Form3* f3 = nullptr;
};
