#include "frame/Form3.h"

#include "core/Module1.h"
#include "core/modGeneral.h"

Form3::Form3() : platform::Form(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
  setWindowTitle(QStringLiteral("Setup"));
  for (size_t i = 0; i < TrackSel.size(); ++i) {
    TrackSel[i] = new platform::OptionButton(this);
    TrackHide[i] = new platform::CheckBox(this);
  }
  for (size_t i = 0; i < Ch.size(); ++i) {
    Ch[i] = new platform::CheckBox(this);
    Chkstrum[i] = new platform::CheckBox(this);
  }
  Combo3 = new platform::ComboBox(this);
  Combo2 = new platform::ComboBox(this);
  TempoLabel = new platform::Label(this);
  TempoLabel->setObjectName(QStringLiteral("TempoLabel"));
  TempoLabel->setToolTip(QStringLiteral("Tempo (playing speed)"));
  TempoLabel->SetCaption(QStringLiteral("100"));
  TempoLabel->Change = [this] { TempoLabel_Change(); };
}

void Form3::Form_Load() {
  Module1::Tempo = 100;
  Module1::BarColumns = 8;
  TempoLabel->SetCaption(QStringLiteral("100"));
}

void Form3::TempoLabel_Change() {
  Module1::Tempo = modGeneral::ValToInt16(TempoLabel->Caption()).value_or(0);
}
