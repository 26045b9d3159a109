#pragma once
// The setup toolbar: device, channels, instruments, chords, strum, tempo, volume, staff height.
// Other windows read its controls while they play, draw and export.
#include <array>
#include <cstdint>

#include "platform/Controls.h"
#include "platform/Form.h"

class Form3 : public platform::Form, public platform::DefaultInstance<Form3> {
  Q_OBJECT
 public:
  Form3();
  void Form_Load() override;

  void TempoLabel_Change();

  // Index = track number (9 exists but is never shown).
  std::array<platform::OptionButton*, 13> TrackSel{};
  std::array<platform::CheckBox*, 13> TrackHide{};
  // Chord and strum boxes of the melodic tracks 0..7, and the chord type list.
  std::array<platform::CheckBox*, 8> Ch{};
  std::array<platform::CheckBox*, 8> Chkstrum{};
  platform::ComboBox* Combo3 = nullptr;
  platform::ComboBox* Combo2 = nullptr;  // MIDI devices
  platform::Label* TempoLabel = nullptr;
};
