#include "recorder/Record.h"

#include "core/Module1.h"
#include "platform/Settings.h"

Record::Record() : platform::Form(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
  setWindowTitle(QStringLiteral("Recorder"));
  resize(320, 90);
  P2 = new platform::PictureBox(this);
  P2->setObjectName(QStringLiteral("P2"));
  P2->setGeometry(10, 50, 300, 18);
  L2 = new platform::Label(P2);
  L2->setObjectName(QStringLiteral("L2"));
  L2->setAutoFillBackground(true);
  L2->setStyleSheet(QStringLiteral("background-color: #8080ff;"));
  L2->setGeometry(0, 0, 1, 18);
  Status = new platform::Label(P2);
  Status->setObjectName(QStringLiteral("Status"));
  Status->setAlignment(Qt::AlignCenter);
  Status->setGeometry(0, 0, 300, 18);
}

void Record::Form_Load() { Module1::RecorderShown = -1; }

void Record::Form_Unload(int16_t& Cancel) {
  (void)Cancel;
  Module1::RecorderShown = 0;
  Module1::CloseMidiOut();
  // A recording of the score may have turned the play position off; the user's choice returns.
  const QString shown = GetSetting(Module1::AppName, Module1::Section, QStringLiteral("Playing position"),
                                   QStringLiteral("True"));
  Module1::ShowPlayPosition = platform::settingToBool(shown, Module1::ShowPlayPosition != 0) ? -1 : 0;
}

void Record::Form_Activate() {
  Module1::RecorderLastActive = -1;
  Module1::EditingToolbarLastActive = 0;
  Module1::SetupToolbarLastActive = 0;
  Module1::WizardLastActive = 0;
}

void Record::CmdStopRecording_Click() {
  Module1::Playing = 0;
  StopRecordingRequest = -1;
  Module1::RecordingPlayback = 0;
  Status->SetCaption(QStringLiteral("Recording Stopped!"));
}
