#pragma once
// The sound recorder window: records the program's output, encodes MP3, plays files. The score's
// player moves its progress bar and stops it at the end of a recorded play.
#include <QString>
#include <array>
#include <cstdint>

#include "platform/Controls.h"
#include "core/Module1.h"
#include "core/PlayProgress.h"
#include "platform/Form.h"

class QPlainTextEdit;
class QTabWidget;

// A frame that takes mouse presses and moves (the recorder drags its window by them).
class Record : public platform::Form, public platform::DefaultInstance<Record>, public PlayProgress {
  Q_OBJECT
 public:
  Record();
  // The score player's progress, in the progress box: bar width and percent caption.
  void ShowPlayProgress(int32_t columnsPlayed, int16_t songEnd) override;
  void ClearPlayProgress() override;
  void ScoreRecordingPlayEnded() override { CmdStopRecording_Click(); }
  void Form_Load() override;
  void Form_Unload(int16_t& Cancel) override;
  void Form_Activate() override;

  // Title pieces and dragging.
  void imgTitleClose_Click();
  void imgTitleClose_MouseDown(int Button, int Shift, float X, float Y);
  void imgTitleClose_MouseUp(int Button, int Shift, float X, float Y);
  void Image1_MouseDown(int Button, int Shift, float X, float Y);
  void Frame2_MouseDown(int Button, int Shift, float X, float Y);
  void Frame3_MouseDown(int Button, int Shift, float X, float Y);
  void Frame4_MouseDown(int Button, int Shift, float X, float Y);

  // Preferences.
  void cbxFormat_Click();
  void Combo3_Click();
  void Combo4_Click();
  void Check2_Click();
  void CmdLog_Click();
  void Command1_Click();
  void GetMixerPath();

  // Hover transport buttons.
  void CenterTransportIcons();
  void HideTransportButtons();
  void ImgR_MouseMove(int16_t Index, int Button, int Shift, float X, float Y);
  void ImgR_MouseDown(int16_t Index, int Button, int Shift, float X, float Y);
  void ImgR_MouseUp(int16_t Index, int Button, int Shift, float X, float Y);
  void ImgR_Click(int16_t Index);
  void Cmd2_MouseUp(int16_t Index, int Button, int Shift, float X, float Y);
  void Picture1_MouseMove(int Button, int Shift, float X, float Y);
  void Picture7_MouseMove(int Button, int Shift, float X, float Y);
  void P2_MouseMove(int Button, int Shift, float X, float Y);
  void Frame3_MouseMove(int Button, int Shift, float X, float Y);

  // Capture (RecordCapture.cpp).
  void StartTrackRecording();
  void CmdStopRecording_Click();  // "Stop Recording"
  void SaveRecording();
  void Recordcontrol2();
  void CloseCap();
  // The capture stopped by itself: its sound could not be kept. Stops the recording, saves what
  // was recorded and tells the user.
  void CaptureFailed(const QString& reason, double seconds);
  // "Save File As" while a take whose save failed is kept: saves that take under a new name.
  void SaveTakeAs();
  bool TakeUnsaved() const { return takeUnsaved_; }
  void EnableRecording();   // idle look
  void DisableRecording();  // recording look
  struct WaveFormat {
    int32_t samplesPerSec = 0;
    int16_t bitsPerSample = 0;
    int16_t channels = 0;
  };
  static WaveFormat WaveFormatPresets(const QString& text);

  // Recording runs (RecordRuns.cpp).
  void CmdrecordSNG_Click();
  void RecordFromFile();
  void RecordWav();
  void RecordWavFromMid();
  void RecordToTempName(bool fromScore);
  void Cmdrecord_Click();  // the tutorial's recording with a chosen destination
  // The synthesizer's "Recording Toolbar": shows the recorder with only "Keyboard" enabled and
  // selected.
  static void OpenForKeyboard();
  QString TempRecordingName();  // draws a fresh name in the songs folder
  QString WorkFolder;

  // MP3 encoding (RecordEncode.cpp).
  void Command20_Click();
  void AutoEncode();
  bool StartEncoding(const QString& wavPath);
  // `replace`: the user agreed to replace an existing MP3, which stays until the new one is whole.
  bool EncodeWavToMP3(const QString& mp3Path, const QString& wavPath, bool replace = false);
  struct EncoderConfig {
    uint32_t sampleRate = 0;
    int32_t mode = 0;
  };
  static EncoderConfig EncoderFormatTable(int index);
  static int32_t QualityPresets(int index);
  int16_t EncodeCancel = 0;
  QString LibraryPath;

  // File player and file commands (RecordPlayer.cpp).
  void Cmd2_Click(int16_t Index);
  void CloseAllAndOpen();
  void OpenSourceFile();
  void OpenMidiFile();
  void C4_Click();
  void PlayFile();
  void OpenMP3(const QString& fileName, const QString& alias);
  void PlayMP3();
  void PauseMP3();
  void ResumeMP3();
  void TogglePause();
  void StopMP3();
  void CloseMP3();
  void RenameFile(const QString& path);
  QString PlayPosition;
  QString PlaySeconds;
  QString MediaFrames;
  QString MediaFps;

  // Status line and log.
  void SetStatus(const QString& text);
  QString RecordingLog() const;
  void AppendLog(const QString& text);
  void LogShort(const QString& status);                        // status + CR LF
  void LogTimed(const QString& status, bool emptyLine = false);  // time, two blanks, status, CR LF
  // Whether the window went away during one of its loops (they end without touching it).
  bool Gone() const { return isUnloading(); }

  // Design sizes of the windows in twips.
  static constexpr int DesignWidth = 7050;
  static constexpr int DesignHeight = 3600;

  platform::ImageBox* Image1 = nullptr;  // background
  platform::ImageBox* Image2 = nullptr;  // title icon
  platform::ImageBox* imgTitleClose = nullptr;
  std::array<platform::ImageBox*, 8> Resizer{};
  QTabWidget* SSTab1 = nullptr;

  platform::Frame* Frame4 = nullptr;
  platform::OptionButton* Optsourcesng = nullptr;
  platform::OptionButton* Optsourcemid = nullptr;
  platform::OptionButton* Optsourcekeyboard = nullptr;
  platform::Frame* Frame2 = nullptr;
  platform::CommandButton* CmdrecordSNG = nullptr;
  platform::CommandButton* CmdStopRecording = nullptr;
  platform::CommandButton* Command20 = nullptr;
  platform::PictureBox* Picture7 = nullptr;
  platform::PictureBox* Picture1 = nullptr;
  std::array<platform::CommandButton*, 5> Cmd2{};
  std::array<platform::ImageBox*, 5> ImgR{};
  platform::PictureBox* Picture5 = nullptr;
  platform::Label* lblTime = nullptr;
  platform::Label* lblmode = nullptr;
  platform::Label* lblbitrate = nullptr;
  platform::Label* lblKhz = nullptr;
  platform::TextBox* Text6 = nullptr;  // the file box
  platform::PictureBox* P2 = nullptr;  // progress box
  platform::Label* L2 = nullptr;       // progress bar inside P2
  platform::Label* Status = nullptr;   // status and percent label inside P2
  platform::Label* Label8 = nullptr;   // state text inside P2
  platform::Frame* Frame3 = nullptr;
  platform::Label* Erbox = nullptr;  // status line

  platform::CheckBox* Check2 = nullptr;  // "Auto-Encode to MP3"
  platform::CheckBox* Check3 = nullptr;  // "Delete WAV file"
  platform::CheckBox* Check4 = nullptr;  // "Show Note position"
  platform::ComboBox* cbxFormat = nullptr;
  platform::ComboBox* Combo4 = nullptr;  // bitrates
  platform::ComboBox* Combo3 = nullptr;  // quality presets
  platform::CommandButton* Command1 = nullptr;
  platform::CommandButton* CmdLog = nullptr;

  QPlainTextEdit* Text2 = nullptr;  // the recording log, hidden
  platform::PictureBox* picMP3 = nullptr;
  platform::TextBox* OutPutPath = nullptr;
  platform::TextBox* InputPath = nullptr;

  // True at load and whenever the file player is not playing, so a recording whose player never
  // started can still be stopped and saved.
  int16_t PlayerStopped = -1;

 private:
  void CancelExit();
  void RunRecording(bool statusRecording);  // the steps every recording run shares
  bool PrepareSongsFolder();
  QString log_;
  bool DiscardUnsavedTake();  // asks before a new recording throws the kept take away
  bool captureHeld_ = false;      // a capture was started and is not saved yet
  bool takeUnsaved_ = false;      // its save failed: the device still holds the take
  QString replaceAgreed_;         // an existing file the user agreed to record over
  QString saveFailure_;           // why, for the status line
  double takeCutAt_ = -1;         // the capture stopped by itself after this many seconds
  bool encodeAfterStop_ = false;  // a paused score's run left its encoding to the stop
  bool encodeFailed_ = false;     // the last encoding stopped on a read or write failure
  bool encodeRefused_ = false;    // the encoder did not take the configuration
};
