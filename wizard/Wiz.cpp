#include "wizard/Wiz.h"

#include "core/Module1.h"

Wiz::Wiz() : platform::Form(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
  setWindowTitle(QStringLiteral("Tutorial"));
  resize(360, 240);
}

void Wiz::Form_Load() { Module1::WizardShown = -1; }

void Wiz::Form_Unload(int16_t& Cancel) {
  (void)Cancel;
  Module1::WizardShown = 0;
}

void Wiz::Form_Activate() {
  Module1::WizardLastActive = -1;
  Module1::EditingToolbarLastActive = 0;
  Module1::SetupToolbarLastActive = 0;
  Module1::RecorderLastActive = 0;
}
