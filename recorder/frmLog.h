#pragma once
// "Recording Log": a copy of the recorder's log, taken when the window loads.
#include "platform/Form.h"

class QPlainTextEdit;

class frmLog : public platform::Form, public platform::DefaultInstance<frmLog> {
  Q_OBJECT
 public:
  frmLog();
  void Form_Load() override;

  static constexpr int DesignWidth = 6885;   // twips
  static constexpr int DesignHeight = 3825;  // twips
  QPlainTextEdit* Text1 = nullptr;
};
