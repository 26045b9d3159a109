#pragma once
// The keyboard window: 44 piano keys played from the mouse and the computer keys (through a
// keyboard scheme of one letter per key, kept in *.key files), chords and strums, a toolbar under
// the mouse, a metronome, and a lower panel of tabs: the scheme and MIDI device ("Setup"), the
// keyboard composer ("Compose") and the sound sliders ("Sound 1", "Sound  2"). Closing it ends
// the program, as closing the main window does.
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/Controls.h"
#include "platform/Form.h"
#include "synth/cMetronome.h"

class QTabWidget;
class QKeyEvent;

class frmsynth : public platform::Form, public platform::DefaultInstance<frmsynth> {
  Q_OBJECT
 public:
  static constexpr int KeyCount = 44;
  static constexpr int KeyBaseNote = 36;

  frmsynth();
  void Form_Load() override;
  void Form_Unload(int16_t& Cancel) override;
  void Form_Activate() override;
  void Form_Resize() override;

  // Toolbar and lower panel.
  void Cmd2_Click(int16_t Index);
  void CmdEdit_Click();

  // Note engine.
  void NoteDown3(int16_t& Index);
  void NoteUp3(int16_t& Index);
  void SendChordUpper();
  void SendChordFive();
  void CmdKey_MouseDown(int16_t Index, int Button, int Shift, float X, float Y);
  void CmdKey_MouseUp(int16_t Index, int Button, int Shift, float X, float Y);
  void Label4_MouseMove(int Button, int Shift, float X, float Y);
  void Label4_MouseDown(int Button, int Shift, float X, float Y);
  void Label4_MouseUp(int Button, int Shift, float X, float Y);
  void Image1_MouseMove(int Button, int Shift, float X, float Y);
  void Picture5_MouseMove(int Button, int Shift, float X, float Y);
  void SSTab1_MouseMove(int Button, int Shift, float X, float Y);

  // Skin and layout.
  void LayoutKeys(float Scale);
  void CentreToolIcons();
  void HideToolButtons();
  void ImgPic_MouseMove(int16_t Index, int Button, int Shift, float X, float Y);
  void ImgPic_MouseDown(int16_t Index, int Button, int Shift, float X, float Y);
  void ImgPic_MouseUp(int16_t Index, int Button, int Shift, float X, float Y);
  void Frame1_MouseMove(int Button, int Shift, float X, float Y);
  void Frame1_MouseDown(int Button, int Shift, float X, float Y);
  void Form_MouseDown(int Button, int Shift, float X, float Y);
  void Form_MouseMove(int Button, int Shift, float X, float Y);
  void Picture5_MouseDown(int Button, int Shift, float X, float Y);
  void Picture1_MouseMove(int Button, int Shift, float X, float Y);
  void Winedge_MouseDown(int16_t Index, int Button, int Shift, float X, float Y);
  void Resizer_MouseDown(int16_t Index, int Button, int Shift, float X, float Y);
  void Resizer_MouseUp(int16_t Index, int Button, int Shift, float X, float Y);
  void imgTitleClose_Click();
  void imgTitleMinimize_Click();

  // Computer keys and keyboard schemes. Key codes are those of a US layout's virtual keys.
  void Form_KeyDown(int16_t KeyCode, int16_t Shift);
  void Form_KeyPress(int16_t KeyAscii);
  void Form_KeyUp(int16_t KeyCode, int16_t Shift);
  void CmdEd_Click();
  void Check1_Click();
  void NoteX_Change(int16_t Index);
  void NoteX_MouseMove(int16_t Index, int Button, int Shift, float X, float Y);
  void CmdKey_MouseMove(int16_t Index, int Button, int Shift, float X, float Y);
  void Command1_Click();
  void Command6_Click();
  void OpenKeyScheme(const QString& path);
  void SaveKeyScheme(const QString& path);
  // Enables or disables a letter box; a disabled box lets presses through to its key.
  void SetBoxEnabled(int i, bool on);

  // Sound panel.
  enum SliderId {
    SlBeats, SlCh, SlVolume, SlMod, SlPan, SlReverb, SlChorus, SlOct, SlCrd, SlStrum, SlSpeed, SlPauses,
    SlTempo, SlFileSpeed, SliderCount
  };
  struct Slider {
    platform::Label* track = nullptr;  // takes the mouse; its tag is "1" while dragging
    platform::Label* thumb = nullptr;
    platform::Label* groove = nullptr;
    QString tag = QStringLiteral("0");
    float thumbTwips = 0;  // the thumb's offset in its track
  };
  std::array<Slider, SliderCount> Sliders{};
  void SliderMouseDown(int id, int Button, int Shift, float X, float Y);
  void SliderMouseMove(int id, int Button, int Shift, float X, float Y);
  void SliderMouseUp(int id, int Button, int Shift, float X, float Y);
#define MELLORA_SLIDER_HANDLERS(track, id)                                                                   \
  void track##_MouseDown(int B, int S, float X, float Y) { SliderMouseDown(id, B, S, X, Y); }                \
  void track##_MouseMove(int B, int S, float X, float Y) { SliderMouseMove(id, B, S, X, Y); }                \
  void track##_MouseUp(int B, int S, float X, float Y) { SliderMouseUp(id, B, S, X, Y); }
  MELLORA_SLIDER_HANDLERS(Lblbeats, SlBeats)
  MELLORA_SLIDER_HANDLERS(LblCh, SlCh)
  MELLORA_SLIDER_HANDLERS(lblVolume, SlVolume)
  MELLORA_SLIDER_HANDLERS(LblMod, SlMod)
  MELLORA_SLIDER_HANDLERS(LblPan, SlPan)
  MELLORA_SLIDER_HANDLERS(LblReverb, SlReverb)
  MELLORA_SLIDER_HANDLERS(LblChorus, SlChorus)
  MELLORA_SLIDER_HANDLERS(LblOct, SlOct)
  MELLORA_SLIDER_HANDLERS(LblCrd, SlCrd)
  MELLORA_SLIDER_HANDLERS(LblStrum, SlStrum)
  MELLORA_SLIDER_HANDLERS(LblSpeed, SlSpeed)
  MELLORA_SLIDER_HANDLERS(LblPauses, SlPauses)
  MELLORA_SLIDER_HANDLERS(LblTempo, SlTempo)
  MELLORA_SLIDER_HANDLERS(LblFileSpeed, SlFileSpeed)
#undef MELLORA_SLIDER_HANDLERS
  void UpdateControls();
  void InitChannelSettings();
  void FillDeviceList();
  void Combo1_Click();
  void LblInstrument_DblClick();
  void Command5_Click();
  void Check10_Click();
  void Check2_Click();
  void Check8_Click();
  void NoteTypeClicked(platform::CheckBox* box);

  // Metronome.
  void chkRunning_Click();
  void Optbeat_Click(int16_t Index);
  void cMetronome1_onBeat(int32_t& Beat);
  void ResetColors();


  // Key geometry in twips inside the key panel (the widgets round it to pixels).
  struct KeyPlace {
    float left = 0, top = 0, width = 0, height = 0;
  };
  static bool isBlackKey(int i) {
    const int m = i % 12;
    return m == 1 || m == 3 || m == 6 || m == 8 || m == 10;
  }
  // A key's own colour, told by its top as the repainting does: above -100 twips is white.
  int32_t OwnColor(int i) const;
  void PaintKey(int i, int32_t color);  // key and letter box; no key, nothing painted
  void RestoreKey(int i) { PaintKey(i, OwnColor(i)); }
  int32_t NoteXColor(int i) const;
  void PlaceKey(int i, const KeyPlace& k);
  void PlaceBox(int i, const KeyPlace& b);

  std::array<KeyPlace, KeyCount> KeyGeom{};
  std::array<KeyPlace, KeyCount> BoxGeom{};

  // What a computer-key press sounded, so that its release silences exactly that.
  struct HeldKey {
    uint64_t press = 0;  // 0: not held
    int32_t channel = 0;
    int32_t root = 0;
    bool spaceChord = false, check2 = false, check8 = false;
    int type = -1;
  };
  std::array<HeldKey, KeyCount> Held{};
  uint64_t PressCount = 0;
  int32_t MouseWord = 0;     // the mouse's own note and channel
  int32_t MouseChannel = 0;

  // Window fields.
  int16_t KeyIsDown = 0;
  int16_t SpaceDown = 0;
  QString CurrentKeyChar;
  int16_t PressedKeyIndex = 0;
  // The piano key each held computer key's press sounded, by key code: its release silences that
  // key whatever the letters say by then.
  std::map<int16_t, int16_t> SoundedByKeyCode;
  QString LastPressedKey, LastPlayedKey, LastReleasedKey;
  int16_t NoteRow = 0;
  std::array<int32_t, 5> ChordNoteWords{};
  int16_t NoteVolume = 0;
  int32_t StopWatchSlot = 0;
  int32_t NoteListLength = 0;
  int32_t MidiDeviceId = -1;
  uint32_t MidiOpenResult = 0;
  QPoint GripStartPoint, GripEndPoint;
  QString KeySchemePath;  // full path of the scheme loaded last; empty: none
  // Set when the load stopped at one of its first steps; the window is then never shown and its
  // unloading touches nothing else.
  bool LoadFailed = false;

  // Title row and frame.
  platform::Label* lblTitle = nullptr;
  platform::ImageBox* Image22 = nullptr;
  platform::ImageBox* imgTitleHelp = nullptr;
  platform::ImageBox* imgTitleMinimize = nullptr;
  platform::ImageBox* imgTitleClose = nullptr;
  platform::ImageBox* imgTitleMaxRestore = nullptr;
  platform::ImageBox* imgTitleMaximize = nullptr;
  platform::ImageBox* imgTitleRestore = nullptr;
  std::array<platform::ImageBox*, 8> Winedge{};
  std::array<platform::ImageBox*, 8> Resizer{};

  // Toolbar.
  platform::PictureBox* Picture6 = nullptr;
  platform::PictureBox* Frame1 = nullptr;
  std::array<platform::CommandButton*, 14> Cmd2{};
  std::array<platform::ImageBox*, 14> ImgPic{};

  // Keyboard.
  platform::PictureBox* Picture5 = nullptr;
  platform::PictureBox* Picture1 = nullptr;
  platform::ImageBox* Image1 = nullptr;
  std::array<platform::PictureBox*, KeyCount> CmdKey{};
  std::array<platform::TextBox*, KeyCount> NoteX{};

  // Lower panel.
  platform::PictureBox* Picture2 = nullptr;
  platform::Label* Label4 = nullptr;
  QTabWidget* SSTab1 = nullptr;
  QWidget* Frame4 = nullptr;
  QWidget* Frame9 = nullptr;
  QWidget* Frame7 = nullptr;
  QWidget* Frame2 = nullptr;

  // Controls that hold values.
  platform::TextBox* Text1 = nullptr;
  platform::TextBox* Text2 = nullptr;
  platform::TextBox* Text4 = nullptr;
  platform::TextBox* Text7 = nullptr;
  platform::TextBox* Text8 = nullptr;
  platform::TextBox* Text11 = nullptr;
  platform::TextBox* Text12 = nullptr;
  platform::TextBox* Text14 = nullptr;
  platform::Label* Label3 = nullptr;
  platform::Label* Label5 = nullptr;
  platform::Label* Label8 = nullptr;
  platform::ListBox* List1 = nullptr;
  platform::ListBox* List3 = nullptr;
  platform::ListBox* List4 = nullptr;
  platform::ListBox* List5 = nullptr;
  platform::CheckBox* Check1 = nullptr;
  platform::CheckBox* Check10 = nullptr;
  platform::CheckBox* Check2 = nullptr;
  platform::CheckBox* Check8 = nullptr;
  platform::CheckBox* Chkstrum = nullptr;
  platform::Label* LblStrumPtr = nullptr;  // strum slider thumb; its left is the offset in twips
  platform::Label* LblChord = nullptr;
  std::array<platform::OptionButton*, 11> optChord{};
  platform::ComboBox* Combo1 = nullptr;
  platform::Label* LblInstrument = nullptr;
  platform::CommandButton* Command5 = nullptr;
  platform::PictureBox* Picture3 = nullptr;
  platform::CommandButton* CmdEd = nullptr;
  platform::CommandButton* Command1 = nullptr;
  platform::CommandButton* Command6 = nullptr;
  platform::TextBox* txtValue = nullptr;
  platform::Label* LblChannel = nullptr;
  platform::Label* Label11 = nullptr;
  platform::Label* LMod = nullptr;
  platform::Label* LPan = nullptr;
  platform::Label* LReverb = nullptr;
  platform::Label* LChorus = nullptr;
  platform::Label* LblOctave = nullptr;
  platform::Label* LblBeatsptr = nullptr;

  // Metronome.
  platform::CheckBox* chkRunning = nullptr;
  platform::CheckBox* Check9 = nullptr;
  std::array<platform::OptionButton*, 5> Optbeat{};
  platform::PictureBox* Picmetro = nullptr;
  std::array<platform::PictureBox*, 4> pctBeat{};
  std::array<int32_t, 4> pctBeatTag{{65280, 255, 255, 255}};
  std::unique_ptr<cMetronome> cMetronome1;

  // Offset of the strum slider's thumb in its track, in twips.
  int StrumThumbOffset() const;

  // Thumb offset of a slider in its track, in twips.
  float ThumbOffset(int id) const;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void createTitleAndFrame();
  void createToolbar();
  void createKeyboard();
  void createLowerPanel();
  void createSoundPanel();
  void createMetronome();
  void createSetupTab();
  void openOutputFromSetting();
  // The device opening sequence; `select` also selects the device in the list.
  void OpenDevice(bool select);
  void setThumb(int id, float offsetTwips);
  void storeAndSend(int id);
  // Sends the chosen melody instrument on the synthesizer's channel, records, shows and stores it.
  void applyMelodyInstrument();
  // The key preview: a key event of this window, ahead of the focused control.
  bool previewKey(QKeyEvent* e);
  // A press of key code `code` sounded piano key pressSounded_: its release is to silence it.
  void rememberSounded(int code);
  int16_t pressSounded_ = -1;
  void releaseHeld(int index, const HeldKey& h);
  void installKeyPreview();
  void sendWord(uint32_t msg);
  void noteOn(int32_t word);
  void noteOff(int32_t word);
  void noteOnAt(int32_t word, int32_t channel);
  void noteOffAt(int32_t word, int32_t channel);
  void strumWait(uint32_t stepMs);
  int32_t rootWord(int index) const;

  // ---- keyboard composer: capture a performance on the computer keys, play it back, save it as
  // a score. The "Compose" tab's controls are built on composePage().
 public:
  QWidget* composePage() const { return Frame9; }
  void CmdRec_Click();
  void Comp1_Click();
  void Comp2_Click();
  void TimeOut();
  void TimeOut2();
  void Check7_Click();
  void Check4_Click();
  void Check6_Click();
  void Text11_Change();
  void Text2_Change();
  void CmdRecord_Click(int16_t Index);
  void Command11_Click();
  void Command4_Click();
  void Command10_Click();
  void WriteSngScore(const QString& path);

  platform::CommandButton* CmdRec = nullptr;
  platform::CheckBox* Check7 = nullptr;  // "PLay"
  platform::CheckBox* Check6 = nullptr;  // "Pause"
  platform::CheckBox* Check4 = nullptr;  // "Stop"
  platform::CheckBox* Check5 = nullptr;  // "Loop"
  std::array<platform::CommandButton*, 1> CmdRecord{};
  platform::CommandButton* Comp1 = nullptr;
  platform::CommandButton* Comp2 = nullptr;
  platform::CommandButton* Command4 = nullptr;
  platform::CommandButton* Command10 = nullptr;
  platform::CommandButton* Command11 = nullptr;
  QWidget* Frame10 = nullptr;  // "File Saving Options"
  QWidget* Frame11 = nullptr;  // hidden companions
  bool ComposerCapturing = false;
  bool ComposerPlaying = false;

 private:
  void createComposer();
  void setComposing(bool on);
  bool composerMustEnd() const;
  void composerIdle();
  void playComposerPass();
};
