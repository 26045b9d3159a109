#pragma once
// The main window and the setup toolbar on two scripted MIDI devices, with the shared channel and
// instrument state at its start values and the MIDI log emptied.
#include <QCoreApplication>
#include <QStringList>
#include <ostream>
#include <cstdint>
#include <vector>

#include "core/Form1.h"
#include "core/Module1.h"
#include "frame/Form3.h"
#include "frame/FrmInst.h"
#include "platform/MidiOut.h"
#include "platform/Settings.h"
#include "tests/testing.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class SetupTest : public StudioTest {
 protected:
  void SetUp() override {
    StudioTest::SetUp();
    dev = &platform::midi::installScripted({QStringLiteral("Synth A"), QStringLiteral("Port B")});
    using namespace Module1;
    CurrentTrack = 0;
    MelodyInstrument = 24;
    MelodyInstrumentName.clear();
    PercussionInstrument = 128;
    PercussionInstrumentName.clear();
    LineHeight = 8;
    SelectionStart = SelectionEnd = -1;
    SetupToolbarShown = 0;
    Tempo = 100;
    ChannelVolume.fill(127);
    f1 = Form1::instance();
    f3 = Form3::instance();
    // The start-up shows both windows; the tests show what they need themselves, so that no
    // activation of a window left shown reopens the device in the middle of a test.
    f3->hide();
    f1->hide();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    SetupToolbarShown = 0;
    f1->ClearNoteArrays();
    VolumeArray.fill(127);
    midiOutClose(MidiOutHandle);
    midiOutOpen(MidiOutHandle, 0);
    dev->clear();
  }

  std::vector<uint32_t> take() {
    std::vector<uint32_t> m = dev->messages();
    dev->clear();
    return m;
  }
  static QString setting(const QString& key) {
    return GetSetting(Module1::AppName, Module1::Section, key, QStringLiteral("<none>"));
  }
  static void store(const QString& key, const QString& value) { SaveSetting(Module1::AppName, Module1::Section, key, value); }
  // Bank select on controllers 0 and 32, then the program change, on one channel.
  static std::vector<uint32_t> triple(int channel, int program) {
    return {0xB0u + channel, 0x20B0u + channel, 0xC0u + channel + program * 256u};
  }
  // The lines of the score file written by the main window's save.
  QStringList savedLines() {
    f1->ScorePath = tempPath(QStringLiteral("score.sng"));
    EXPECT_TRUE(f1->SaveScore());
    return QString::fromLatin1(readFile(f1->ScorePath)).split(QStringLiteral("\r\n"));
  }

  platform::midi::ScriptedDevices* dev = nullptr;
  Form1* f1 = nullptr;
  Form3* f3 = nullptr;
};
