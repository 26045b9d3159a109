#pragma once
// The tablet fixture on a scripted MIDI device, for driving the mouse handlers.
#include <QCoreApplication>
#include <QMenu>
#include <vector>

#include "frame/FrmInst.h"
#include "frame/Frmmenu.h"
#include "platform/MidiOut.h"
#include "tests/editor/tablet_fixture.h"

class MouseTest : public TabletTest {
 protected:
  void SetUp() override {
    TabletTest::SetUp();
    f3 = Form3::instance();
    // No activation of a shown window may reopen the device in the middle of a test.
    f3->hide();
    f->hide();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    dev = &platform::midi::installScripted({QStringLiteral("Synth")});
    using namespace Module1;
    Playing = 0;
    RightClickMode = 0;
    MelodyInstrument = 24;
    PercussionInstrument = 128;
    ChannelVolume.fill(127);
    VolumeArray.fill(127);
    for (auto* h : f3->TrackHide) h->SetValue(0);
    for (auto* c : f3->Ch) c->SetValue(0);
    f->EditMode = 0;
    f->TrackInstrument.fill(0);
    f->TrackInstrument[0] = 24;
    f->ActiveDrum = 128;
    f->DrawNoteArray();
    f->DrawBeatArray();
    Frmmenu::PopupAnswer = [](QMenu&) -> QAction* { return nullptr; };  // never a real menu
    midiOutClose(MidiOutHandle);
    midiOutOpen(MidiOutHandle, 0);
    dev->clear();
  }
  void TearDown() override {
    Frmmenu::PopupAnswer = nullptr;
    TabletTest::TearDown();
  }

  // A press and release on the tablet, x and y the centres of view cells.
  void click(int button, int col, int row) {
    const float x = static_cast<float>(col * 12 + 5), y = static_cast<float>(row * Module1::LineHeight + 3);
    f->MusicBox_MouseDown(button, 0, x, y);
    f->MusicBox_MouseUp(button, 0, x, y);
  }
  void drag(int col, int row, int toCol) {
    const float y = static_cast<float>(row * Module1::LineHeight + 3);
    f->MusicBox_MouseDown(1, 0, static_cast<float>(col * 12 + 5), y);
    for (int c = col; c <= toCol; ++c) f->MusicBox_MouseMove(1, 0, static_cast<float>(c * 12 + 5), y);
    f->MusicBox_MouseUp(1, 0, static_cast<float>(toCol * 12 + 5), y);
  }
  std::vector<uint32_t> take() {
    std::vector<uint32_t> m = dev->messages();
    dev->clear();
    return m;
  }
  static uint32_t on(int ch, int key, int vel) { return 0x90u + ch + key * 256u + vel * 65536u; }
  static uint32_t off(int ch, int key) { return 0x80u + ch + key * 256u; }
  static std::vector<int16_t> cells(int t, int from, int to) {
    std::vector<int16_t> v;
    for (int c = from; c <= to; ++c) v.push_back(Module1::NoteArray.get(t, c, Module1::EmptyCell));
    return v;
  }
  // Which menus popped, by the menu window's order: 1 main, 2 Edit; every popup is dismissed.
  std::vector<int>* recordPopups() {
    popups.clear();
    Frmmenu::PopupAnswer = [this](QMenu& m) -> QAction* {
      Frmmenu* fm = Frmmenu::instance();
      popups.push_back(&m == fm->mnupopup2 ? 1 : &m == fm->mnupopup ? 2 : 0);
      return nullptr;
    };
    return &popups;
  }

  Form3* f3 = nullptr;
  platform::midi::ScriptedDevices* dev = nullptr;
  std::vector<int> popups;
};
