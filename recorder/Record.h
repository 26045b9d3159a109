#pragma once
// The sound recorder window: records the program's output, encodes MP3, plays files. The score's
// player moves its progress bar and stops it at the end of a recorded play.
#include <cstdint>

#include "platform/Controls.h"
#include "platform/Form.h"

class Record : public platform::Form, public platform::DefaultInstance<Record> {
  Q_OBJECT
 public:
  Record();
  void Form_Load() override;
  void Form_Unload(int16_t& Cancel) override;
  void Form_Activate() override;

  // "Stop Recording".
  void CmdStopRecording_Click();

  platform::PictureBox* P2 = nullptr;  // progress box
  platform::Label* L2 = nullptr;       // progress bar inside P2
  platform::Label* Status = nullptr;   // status and percent label inside P2

  int16_t StopRecordingRequest = 0;
};
