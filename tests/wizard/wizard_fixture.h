#pragma once
// The main window loaded on a scripted MIDI device, with no play running: where every wizard test
// starts. The lessons' step tables are put back after each test.
#include "core/Form1.h"
#include "core/Module1.h"
#include "platform/Clock.h"
#include "platform/Form.h"
#include "platform/MidiOut.h"
#include "platform/ProgramFolder.h"
#include "platform/Windowing.h"
#include "tests/testing.h"
#include "wizard/MediaFiles.h"
#include "wizard/Wiz.h"

class WizardFixture : public StudioTest {
 protected:
  void SetUp() override {
    StudioTest::SetUp();
    platform::midi::installScripted({QStringLiteral("Synth")});
    f1 = Form1::instance();
    for (int i = 0; i < 5; ++i) platform::DoEvents();
    Module1::Playing = 0;
    Module1::StopRequest = 0;
  }
  void TearDown() override {
    WizLessons::RestoreSteps();
    platform::resetProgramEnding();
    StudioTest::TearDown();
  }
  static QString media(const QString& name) { return platform::joinPath(Module1::MediaFolder(), name); }

  Form1* f1 = nullptr;
};
