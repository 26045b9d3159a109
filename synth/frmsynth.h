#pragma once
// The keyboard window. Closing it ends the program, as closing the main window does.
#include "platform/Controls.h"
#include "platform/Form.h"

class frmsynth : public platform::Form, public platform::DefaultInstance<frmsynth> {
  Q_OBJECT
 public:
  frmsynth();
  void Form_Load() override;
  void Form_Unload(int16_t& Cancel) override;
  void imgTitleClose_Click();

  platform::ImageBox* Image1 = nullptr;  // title strip; pressing it moves the window
  platform::Label* lblTitle = nullptr;
  platform::ImageBox* imgTitleClose = nullptr;
};
