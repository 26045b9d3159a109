#pragma once
// The opener: the splash window that starts the program and loads the main window.
#include "platform/Controls.h"
#include "platform/Form.h"

class openerF : public platform::Form, public platform::DefaultInstance<openerF> {
  Q_OBJECT
 public:
  openerF();
  void Form_Load() override;
  void Label20_Click();

  platform::ImageBox* Image3 = nullptr;  // background
  platform::ImageBox* Image5 = nullptr;  // the large picture
  platform::ImageBox* Image4 = nullptr;  // the small picture
  platform::Label* Label3 = nullptr;     // revision
  platform::Label* Label20 = nullptr;    // the maker's web address
};
