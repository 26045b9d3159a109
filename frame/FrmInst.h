#pragma once
// The instrument picker: a small modal dialog with the 128 melody programs and the 47 drums.
// It sends nothing itself; it leaves the choice in Module1's instrument variables (and, on a
// double-click, in the settings) for its caller to apply. Its lists are also the program's table
// of instrument names.
#include <array>
#include <cstdint>

#include "platform/Controls.h"
#include "platform/Form.h"

// The program's string table: 35..81 the drum names by key, 100..227 the programs 0..127.
// Empty for any other number.
QString LoadResString(int id);

class FrmInst : public platform::Form, public platform::DefaultInstance<FrmInst> {
  Q_OBJECT
 public:
  FrmInst();
  void Form_Load() override;

  void CmdOk_Click();
  void CmdCancel_Click();
  void LstInstruments_DblClick();
  void LstInstruments2_DblClick();

  platform::ListBox* LstInstruments = nullptr;   // entry k = program k
  platform::ListBox* LstInstruments2 = nullptr;  // entry k = drum key 35 + k = instrument 128 + k
  std::array<platform::Label*, 2> Label1{};
  platform::CommandButton* CmdCancel = nullptr;
  platform::CommandButton* CmdOk = nullptr;
};
