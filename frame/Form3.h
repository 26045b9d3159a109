#pragma once
// The setup toolbar: device, channels, instruments, chords, strum, tempo, volume, staff height.
#include <cstdint>

#include "platform/Controls.h"
#include "platform/Form.h"

class Form3 : public platform::Form, public platform::DefaultInstance<Form3> {
  Q_OBJECT
 public:
  Form3();
  void Form_Load() override;

  void TempoLabel_Change();

  platform::Label* TempoLabel = nullptr;
};
