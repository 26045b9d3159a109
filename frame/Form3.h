#pragma once
// The setup toolbar: device, channels, instruments, chords, strum, tempo, volume, staff height.
// The score code (core/) sees it only through SetupToolbar (core/SetupToolbar.h); the tablet's
// drawing and editing read its hide boxes here while they draw and edit.
#include <QImage>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

#include "core/SetupToolbar.h"
#include "platform/Controls.h"
#include "platform/Form.h"

class QGroupBox;
class QTabWidget;

class Form3 : public platform::Form, public platform::DefaultInstance<Form3>, public SetupToolbar {
  Q_OBJECT
 public:
  Form3();
  void Form_Load() override;
  void Form_Unload(int16_t& Cancel) override;
  // A new main window starts a new song: the next load of this window starts afresh.
  static void forgetSongState() { kept_.reset(); }
  void Form_Activate() override;
  void Form_Deactivate() override;

  // Channel buttons; Index = track number. Mouse coordinates are in pixels.
  void TrackSel_MouseDown(int16_t Index, int Button, int Shift, float X, float Y);
  void TrackSel_Click(int16_t Index);
  void TrackSel_MouseUp(int16_t Index, int Button, int Shift, float X, float Y);
  void TrackSel_MouseMove(int16_t Index, int Button, int Shift, float X, float Y);
  void TrackHide_Click(int16_t Index);
  void Combo1_Click();
  void Combo5_Click();
  // Instrument pickers.
  void LblInst1_DblClick();
  void LblInst2_DblClick();
  void Command2_Click() { LblInst1_DblClick(); }
  void Command3_Click() { LblInst2_DblClick(); }
  // Chords, device, staff height, tempo.
  void Ch_Click(int16_t Index);
  void Combo3_Click();
  void Combo2_Click();
  void Text3_Change();
  void Text3_LostFocus();
  void VScroll1_Change();
  void TempoLabel_Change();
  // Sliders; X in pixels of the press area, computed in twips.
  void LblTempo_MouseDown(int Button, int Shift, float X, float Y);
  void LblTempo_MouseMove(int Button, int Shift, float X, float Y);
  void LblTempo_MouseUp(int Button, int Shift, float X, float Y);
  void lblVolume_MouseDown(int Button, int Shift, float X, float Y);
  void lblVolume_MouseMove(int Button, int Shift, float X, float Y);
  void lblVolume_MouseUp(int Button, int Shift, float X, float Y);
  void imgTitleClose_Click();

  // What the score needs of this window (see SetupToolbar).
  bool TrackHidden(int t) override { return trackHidden(t); }
  std::array<bool, 13> HiddenTracks() override { return hiddenTracks(); }
  bool ChordChecked(int t) override;
  bool StrumChecked(int t) override;
  void SelectChordType(int16_t type) override;
  void ShowTempo(int16_t tempo) override;
  int32_t TrackColour(int t) override { return TrackSelBackColor(t); }
  void SelectMidiMapper() override;
  void ResetForClear() override;
  void UnhideTrack(int t) override;
  void LockTrackShown(int t) override;
  void Enable(bool on) override { setEnabled(on); }
  void ShowToolbar() override { Show(); }

  // Whether track t is hidden: its hide box is checked (value 1). Every part that skips hidden
  // tracks asks here, afresh at each use; a track without a box (outside 0 to 12) is not hidden.
  // Asking loads this window hidden when it is not loaded.
  static bool trackHidden(int t);
  static std::array<bool, 13> hiddenTracks();  // trackHidden of tracks 0 to 12

  // The picture a hide box shows (the active-channel marker, or none).
  void SetTrackHidePicture(int Index, const QImage& picture);
  QImage TrackHidePicture(int Index) const;

  // Channel colours (COLORREF) of the buttons, by track; the main window copies them.
  static constexpr int DesignWidth = 7500;   // twips
  static constexpr int DesignHeight = 2040;  // twips
  static constexpr std::array<int32_t, 13> ChannelColors{0x000000FF, 0x00FF0000, 0x0000FF00, 0x00FF00FF, 0x00FFFF00,
                                                         0x000080FF, 0x0000FFFF, 0x00FFC0C0, 0x00C000C0, 0x00000000,
                                                         0x000000C0, 0x00C00000, 0x0000C0C0};
  int32_t TrackSelBackColor(int Index) const { return Index >= 0 && Index <= 12 ? ChannelColors[static_cast<size_t>(Index)] : 0; }
  // Combo3's entries; entry k is chord type k + 1.
  static QStringList ChordTypeList();
  static constexpr int16_t ChordIntervals[7][3] = {{4, 7, 12}, {3, 7, 12}, {4, 7, 11}, {3, 7, 10},
                                                   {3, 6, 10}, {-12, 0, 0}, {-12, 12, 0}};

  int16_t Loading = 0;
  int32_t DeviceCount = 0;
  int32_t SavedDevice = 0;
  // Slider thumbs' Left in twips.
  float TempoPtrLeft = 435;
  float VolumePtrLeft = 450;

  // Index = track number (9 exists but is never shown).
  std::array<platform::OptionButton*, 13> TrackSel{};
  std::array<platform::CheckBox*, 13> TrackHide{};
  // Chord and strum boxes of the melodic tracks 0..7, and the chord type list.
  std::array<platform::CheckBox*, 8> Ch{};
  std::array<platform::CheckBox*, 8> Chkstrum{};
  platform::ComboBox* Combo3 = nullptr;
  platform::ComboBox* Combo2 = nullptr;  // MIDI devices
  platform::Label* TempoLabel = nullptr;

  QTabWidget* SSTab1 = nullptr;
  std::array<QGroupBox*, 2> Frame{};  // melody, percussion group
  platform::ImageBox* Image1 = nullptr;         // background
  platform::ImageBox* imgTitleClose = nullptr;
  platform::ImageBox* Image3 = nullptr;         // the active-channel marker, never shown
  platform::Label* LblInst1 = nullptr;
  platform::Label* LblInst2 = nullptr;
  platform::CommandButton* Command2 = nullptr;
  platform::CommandButton* Command3 = nullptr;
  platform::TextBox* Text3 = nullptr;           // staff height
  platform::ScrollBar* VScroll1 = nullptr;
  platform::Label* Label12 = nullptr;           // tempo slider's bar
  platform::Label* LblTempoPtr = nullptr;
  platform::Label* LblTempo = nullptr;          // tempo slider's press area
  platform::Label* Label15 = nullptr;           // "Ch #n Volume"
  platform::Label* Label2 = nullptr;            // volume display
  platform::Label* Label13 = nullptr;           // volume slider's bar
  platform::Label* lblVolumePtr = nullptr;
  platform::Label* lblVolume = nullptr;         // volume slider's press area

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  void setTopmost(bool on);
  void dragWindow();
  void placeTempoThumb();
  void placeVolumeThumb();
  std::array<QImage, 13> hidePictures_{};
  bool tempoPressed_ = false;
  bool volumePressed_ = false;

  // What belongs to the song rather than to the window: an unload keeps it for the next load, so
  // a reload (after the main menu's Help) does not reset the song's tempo, channel or chords.
  struct SongState {
    int16_t tempo = 100;
    int16_t track = 0;
    int chordType = 1;
    std::array<int16_t, 8> chord{}, strum{};
  };
  static inline std::optional<SongState> kept_;
};
