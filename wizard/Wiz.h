#pragma once
// The tutorial wizard window: lessons of numbered steps that drive the other windows.
#include <cstdint>

#include "platform/Form.h"

class Wiz : public platform::Form, public platform::DefaultInstance<Wiz> {
  Q_OBJECT
 public:
  Wiz();
  void Form_Load() override;
  void Form_Unload(int16_t& Cancel) override;
  void Form_Activate() override;
};
