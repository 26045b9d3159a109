#pragma once
// The main window: the music tablet, the percussion tableau, the main toolbar and the score
// procedures. One class over several files, each area in the folder that owns it:
//   core/Form1.cpp          start-up and shutdown
//   core/Form1_Score.cpp    clearing the score arrays
//   core/Form1_Files.cpp    score files
//   core/Form1_Midi.cpp     the MIDI output device
//   core/Form1_Notes.cpp    note output
//   core/Form1_Play.cpp     the sequencer
//   core/Form1_Export.cpp   Standard MIDI File export
//   core/Form1_OpenSave.cpp open and save commands
//   core/Form1_Clear.cpp    clearing commands
//   editor/Form1_Draw.cpp   tablet rendering
//   editor/Form1_View.cpp   view geometry, scrolling, note ruler
//   editor/Form1_Channels.cpp channel and instrument selection
//   editor/Form1_Columns.cpp  column editing commands
//   editor/Form1_Polynote.cpp polynote (chord) strip
//   frame/Form1_Frame.cpp   frame handlers, title bar
//   frame/Form1_Toolbar.cpp main toolbar and help
// Each area declares its members in its own section below.
// The score code reaches the setup toolbar only through core/SetupToolbar.h, and the recorder's
// progress display through core/PlayProgress.h.
#include <QString>
#include <QImage>
#include <QPoint>
#include <array>
#include <deque>
#include <cstdint>
#include <vector>

#include "core/Module1.h"
#include "platform/Controls.h"
#include "platform/Form.h"

class Form1 : public platform::Form, public platform::DefaultInstance<Form1> {
  Q_OBJECT
 public:
  Form1();

  // ==== Score state
  int16_t Busy = 0;
  int16_t StartMark = 0;
  int16_t PlayColumn = 0;
  int16_t SongEnd = 0;
  std::array<int16_t, 13> LastCell{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::array<int16_t, 13> LastInstrument{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::array<int16_t, 13> TrackInstrument{};
  std::array<int16_t, 13> DrumTrack{};
  std::array<int16_t, 13> DrumNote{};
  int16_t TracksUsed = 1;
  int16_t ChordTracksUsed = 0;
  int16_t NoteTrack = 0;
  int32_t WatchIndex = 0;
  std::array<int32_t, 13> TrackColours{};
  std::array<int32_t, 13> PaleColours{};
  int32_t CurrentColour = 0;
  int16_t SuppressScrollRedraw = 0;
  QString ScorePath;

  // ==== Start-up and shutdown (core/Form1.cpp)
  void Form_Load() override;
  void Form_Unload(int16_t& Cancel) override;
  void Command3_Click();

  // ==== Score (core/Form1_Score.cpp)
  void ClearNoteArrays();

  // ==== Score files (core/Form1_Files.cpp)
  // Writes the full layout to ScorePath without ever destroying the file it replaces; a file that
  // cannot be written is told to the user. Returns whether the file was written.
  bool SaveScore();
  void OpenPoliFile(const QString& path);
  void OpenFile(const QString& path);

  // ==== MIDI output device (core/Form1_Midi.cpp)
  void Form_Activate() override;
  void Device_Click(int16_t Index);
  void Command32_Click();
  int32_t MidiDeviceId = 0;   // the device id read last from "Devices"
  uint32_t MidiResult = 0;    // result of the last open (0 = success)

  // ==== Note output (core/Form1_Notes.cpp)
  void StartNote(int16_t& Index, int16_t& channel);
  void StopNote(int16_t& Index);
  void ChangeInstrument(int16_t& Inst, int16_t& channel);
  void SelectChord(int16_t& cordtype);
  void StartNoteBtnDn(int16_t& Index);
  void StopNoteBtnUp(int16_t& Index);
  void StopColumnNotes();
  static constexpr const int16_t (&PolyChordTable)[8][3] = Module1::PolyChordTable;
  // The keys each track's played note sent, with their channel, so that its note-off releases
  // exactly those whatever the shared intervals or the instrument became meanwhile.
  struct SentKey {
    uint8_t channel;
    uint8_t key;
  };
  std::array<std::vector<SentKey>, 13> SentKeys{};
  void ForgetSentKeys();  // after a device reset silenced them

  // ==== Sequencer (core/Form1_Play.cpp)
  void PlayAndStop_Click(int16_t Index);
  void RewindBut_Click();
  void PlaySong2();
  void PlaySelection();
  void PlayNotes();
  void AdvancePlayCursor();
  void FindSongEnd();
  void DisableControls();
  void EnableControls();
  int16_t PlayRangeStart = 0;   // set by a selection drag on the tablet
  int16_t PlayRangeEnd = 0;
  int16_t PlayingSelection = 0;
  int16_t PlayCursorColumn = 0;
  int16_t PlayCursorSaved = 0;
  int16_t ViewMoved = 0;        // set by every scroll and resize: the saved cursor strip is stale
  int32_t PlayedColumnCount = 0;
  int32_t SelectionColumnCount = 0;
  // Setup steps of one pass of a song or selection play; false when the play is refused.
  bool StartSongPass(bool resume);
  bool StartSelectionPass();
  // Columns sound on a grid of StepSeconds from the play's start, so the work of a column does not
  // stretch the period; strums do. A column sent late leaves the grid as it was; only a stall
  // longer than a limit starts it anew.
  double PlayDue = 0;       // stopwatch time at which the next column sounds
  double ColumnDue = 0;     // ... and at which the column sent last was due
  double StrumSeconds = 0;  // strum waits of the column being sounded
  // The built-in synthesizer's columns sent but not yet heard, with the counter seconds each
  // sounds at: a pause resumes at the first of them, since the pause drops them unheard.
  std::deque<std::pair<int16_t, double>> QueuedColumns;
  bool ReachedSongEnd = false;  // the play ends at its last column, not by a stop
  int16_t FirstUnheardColumn();
  bool RunColumns(int32_t& columnsPlayed);
  // Starts the grid of a play or of a loop's new pass. The stopwatch is restarted only when no
  // other play is waiting on it: a selection played from inside a play's event pumping keeps it.
  bool StartPlayClock(bool restart);
  // A play can begin inside another's event pumping ("Play Selection" during a play), so plays
  // nest on the call stack. PlayDepth counts the column loops running there; PlayStarts counts
  // plays begun, and a loop that finds it changed after its wait knows a nested play ran and
  // ended it too.
  int16_t PlayDepth = 0;
  int32_t PlayStarts = 0;
  // The steps a play ends with: after a pause (the place kept in StartMark) or at its end. A
  // song's pause resets the device, a selection's releases only what it sounded; a song's end also
  // clears the selection, the start mark and the play range and stops a recording of the play.
  void EndPlay(bool selection, bool paused);
  void ReleaseLastNotes();
  void WaitForColumn();
  void ScheduleNextColumn();

  // ==== MIDI export (core/Form1_Export.cpp; the bytes come from core/MidiFileWriter)
  // Writes the score as a Standard MIDI File (format 1) to ScorePath; the file it replaces stays
  // intact unless the new one is complete. Returns whether the file was written.
  bool MidiFile();
  int32_t MidiBufferSize = 0;  // the export buffer's last index, kept between exports
  int32_t MidiWritePos = 0;    // the length of the file built last
  static QString ToBinaryString(int64_t Number);
  // The file's bytes as built by the last export.
  QByteArray MidiBytes() const { return MidiFileBytes; }
  // Builds the file from a snapshot of the score and of the setup toolbar, without writing it.
  void BuildMidiFile();
  QByteArray MidiFileBytes;

  // ==== Open and save commands (core/Form1_OpenSave.cpp)
  void Command33_Click();  // open a score file
  // Saves as a score or a MIDI file by the dialog's filter; true when a file was written.
  bool mSaveAs_Click();
  void Command34_Click();

  // ==== Clearing commands (core/Form1_Clear.cpp)
  void ClearAll();
  void mNew_Click();

  // ==== View geometry, scrolling, note ruler (editor/Form1_View.cpp)
  int16_t ViewStart = 0;
  int16_t ViewEnd = 39;
  int16_t ViewColumns = 39;
  int16_t ViewTop = 42;
  int16_t ViewBottom = 50;
  int16_t ViewRows = 8;
  int16_t HScrollOffset = 20;  // the horizontal bar's value is the view's middle column
  int16_t VScrollOffset = 4;
  std::array<int16_t, 5> StaffLineY{};  // y of the staff rows 6F, 6D, 5B, 5G, 5E
  int16_t Resizing = 0;
  int16_t TitleBarHeight = 33;
  static constexpr int ToolbarSpace = 40;  // height kept for the main toolbar above the tablet area
  void Form_Resize() override;
  void DrawNoteRuler();
  void HScroll1_Change();
  void HScroll1_Scroll();
  void VScroll1_Change();
  void VScroll1_Scroll();
  // What the last ruler paint printed, one entry per view row (empty: nothing printed).
  std::vector<QString> RulerTexts;
  // Builds the tablet area's controls; the constructor calls it.
  void createTabletControls();
  QWidget* Picmain = nullptr;              // the tablet area, dark olive
  platform::PictureBox* PicX = nullptr;    // note-name ruler
  QWidget* Pic2 = nullptr;                 // "Note selector" bar under the tablet
  platform::PictureBox* Pic3 = nullptr;    // polynote strip inside Pic2
  platform::ScrollBar* HScroll1 = nullptr;
  platform::ScrollBar* VScroll1 = nullptr;
  platform::Label* L7 = nullptr;           // filler under the horizontal scroll bar

  // ==== Tablet rendering (editor/Form1_Draw.cpp)
  void DrawNoteArray();
  void DrawBeatArray();
  void DrawBarNumbers();
  // The play cursor: GetColumn saves the 13-pixel strip of a view column into SwapScreen,
  // PutColumn puts it back, DrawPlayCursor draws the cursor box over a view column.
  void GetColumn(int16_t column);
  void PutColumn(int16_t column);
  void DrawPlayCursor(int16_t column);
  static constexpr std::array<int32_t, 13> PaleColourTable{
      0x00FFC0C0, 0x00FFC0FF, 0x00C0C0FF, 0x00C0FFC0, 0x00FFFFC0, 0x00FFC0C0, 0x00FFC0FF,
      0x00AACCEE, 0x00C0C0FF, 0x00C0FFFF, 0x00D2FAB8, 0x00FFFFC0, 0x00FFFFC0};
  int32_t SelectionBlend = 0x00640000;  // source-over, constant alpha 100
  int16_t BarLabelOffset = 40;
  // Pixel store of the drag feedback and the play cursor, kept at the tablet's size.
  QImage SwapScreen;
  // Bar-number labels above the tablet; a wide view gets more than the first 13.
  std::vector<platform::Label*> TopBar;
  platform::Label* newBarLabel();

  // ==== Column editing commands and polynote strip (editor/Form1_Columns.cpp, editor/Form1_Polynote.cpp)
  void copyIt();
  void CopySelectedArea();
  void CutBut_Click();
  void PasteBut_Click();
  void PasteIntoBut_Click();
  // "Insert # Space(s) ": the count typed in the editing toolbar's spaces box (Form2.Text1).
  void InsertColumnBut_Click();
  void InsertColumnBut_Click(const QString& spacesText);
  // Opens a gap of count columns at StartMark; false (nothing changed) when notes would be pushed
  // past the score's last column or the count or start mark make no sense.
  bool InsertColumns(int16_t& count);
  void CopyNotes(int16_t Startit, int16_t Endit);
  void Command6_Click();
  void CopyPattern();
  void RepeatPaste(int16_t first, int16_t last);
  int16_t ClipLastColumn = 0;
  int16_t ClipTrack = 0;
  // Clip rows a copy filled; rows no copy filled are never pasted.
  std::array<bool, 16> ClipRowFilled{};
  void DrawPolynoteStrip();
  void Pic3_MouseDown(int Button, int Shift, float X, float Y);
  void Pic3_MouseMove(int Button, int Shift, float X, float Y);
  void Pic3_MouseUp(int Button, int Shift, float X, float Y);
  void Pic3_LostFocus();
  void GetNoteLength(float Thisnote);
  void DrawPolynote(float Thisnote);
  // Wires the strip's events; the tablet area calls it once the strip exists.
  void createPolynoteStrip();
  int16_t StripLastButton = 0;   // last move that acted: a repeat over the same column is skipped
  int32_t StripLastColumn = -1;

  // ==== Tablet mouse editing and percussion tableau (editor/Form1_Mouse.cpp, editor/Form1_Beat.cpp)
  // Button: 1 left, 2 right (0 none on a move); Shift ignored; X, Y in pixels of the box.
  void FunctionBut_Click(int16_t Index);  // edit mode 0 draw, 1 start mark, 2 select
  void MusicBox_GotFocus();
  void MusicBox_MouseDown(int Button, int Shift, float X, float Y);
  void MusicBox_MouseMove(int Button, int Shift, float X, float Y);
  void MusicBox_MouseUp(int Button, int Shift, float X, float Y);
  void CommitDrawnNote(int t, int VS);  // the release of a drawn note (tablet and tableau)
  void GetNoteLetter(int16_t cell);  // into PointerNoteLetter
  // Save and restore a 15-pixel row strip, or the whole tablet, through SwapScreen.
  void GetRow(int16_t row);
  void PutRow(int16_t row);
  void GetBox();
  void PutBox();
  void Beatbox_GotFocus();
  void Beatbox_LostFocus();
  void Beatbox_MouseDown(int Button, int Shift, float X, float Y);
  void Beatbox_MouseMove(int Button, int Shift, float X, float Y);
  void Beatbox_MouseUp(int Button, int Shift, float X, float Y);
  int16_t EditMode = 0;
  // One gesture on the tablet or the tableau, shared by both.
  int16_t MousePressed = 0;
  int16_t MouseColumn = 0;     // view column of the press (a release overwrites it)
  int16_t MouseRow = 0;        // view row (tablet) or lane (tableau) of the press
  int16_t AnchorColumn = 0;
  int16_t DragColumn = 0;
  int16_t LastDragColumn = 0;
  int16_t PressColumn = 0;     // column whose notes StopColumnNotes releases
  int16_t LastPointerRow = 0;  // tableau lane of the previous move
  QString PointerNoteLetter;
  void RightClickAction();  // a draw-mode right press: erase or chord mark
  // The popup menus of a right press (1 main, 2 Edit).
  void TabletPopup(int16_t Index);
  // Wires the tablet's and the tableau's events; the constructor calls it.
  void createMouseHandlers();

  // ==== Channel and instrument selection (editor/Form1_Channels.cpp)
  // Makes a track current everywhere (main window, setup toolbar, instrument sent).
  void Label8_Click(int16_t Index);
  void Label8_MouseMove(int16_t Index, int Button, int Shift, float X, float Y);
  // Makes a track current in the main window and gives it the current instrument.
  void TrackSel_Click(int16_t Index);
  void Command9_Click();
  void Combo1_Click();  // applies MelodyInstrument to a melodic current track
  void Combo5_Click();  // applies PercussionInstrument to a percussion current track
  int16_t TrackNumber = 1;
  int16_t ActiveInstrument = 0;
  int16_t ActiveDrum = 0;
  // The channel labels under the tablet (index = track; no 9) and the current-channel badge.
  std::array<platform::Label*, 13> Label8{};
  std::array<int32_t, 13> Label8BackColor{};
  platform::Label* LblTrk = nullptr;
  int32_t LblTrkBackColor = 0x000000FF;
  QWidget* Picture4 = nullptr;  // the grey box that holds the labels, inside Pic2
  // Builds the labels and the badge; the constructor calls it once the tablet area exists.
  void createChannelLabels();

  // ==== Frame, title bar and toolbar (frame/Form1_Frame.cpp)
  void CenterToolbarIcons();
  bool Cmdhelp_Click();  // false when the help could not be opened
  void Form_MouseDown(int Button, int Shift, float X, float Y);
  void Image1_MouseDown(int Button, int Shift, float X, float Y);
  void Image22_MouseDown(int Button, int Shift, float X, float Y);
  void lblTitle_MouseDown(int Button, int Shift, float X, float Y);
  void Winedge_MouseDown(int16_t Index, int Button, int Shift, float X, float Y);
  void Resizer_MouseDown(int16_t Index, int Button, int Shift, float X, float Y);
  void Resizer_MouseUp(int16_t Index, int Button, int Shift, float X, float Y);
  void imgTitleHelp_Click();
  void imgTitleMinimize_Click();
  void imgTitleMaxRestore_Click();
  void imgTitleClose_Click();
  // Builds the frame's controls; the constructor calls it.
  void createFrameControls();
  // Places the title boxes and the toolbar strip for the window's width.
  void LayoutTitleBar();
  std::array<platform::ImageBox*, 8> Winedge{};  // edge images
  std::array<platform::ImageBox*, 8> Resizer{};  // grips: invisible hit areas
  std::array<platform::ImageBox*, 8> Image2{};   // hidden "XP style" edge pictures
  QWidget* Picture1 = nullptr;                   // title box
  platform::ImageBox* Image22 = nullptr;         // its background
  platform::Label* lblTitle = nullptr;
  QWidget* Picture2 = nullptr;                   // title-button box
  platform::ImageBox* Image1 = nullptr;          // its background
  platform::ImageBox* imgTitleHelp = nullptr;
  platform::ImageBox* imgTitleMinimize = nullptr;
  platform::ImageBox* imgTitleMaxRestore = nullptr;
  platform::ImageBox* imgTitleClose = nullptr;
  platform::ImageBox* imgTitleMaximize = nullptr;  // hidden: the maximize picture
  platform::ImageBox* imgTitleRestore = nullptr;   // hidden: the restore picture
  platform::ImageBox* toolbMenu = nullptr;         // the main toolbar's strip
  QPoint ResizeStartPoint;                         // screen point of the last grip press
  // Main toolbar (frame/Form1_Toolbar.cpp). Button i (1..15) is the flat icon ImgPic[i] and the
  // raised button Cmd2[i] over it, shown while the pointer is on the icon; ImgPic[0] lies
  // outside the strip and has no button.
  void Cmd2_Click(int16_t Index);
  void Cmd2_MouseDown(int16_t Index, int Button, int Shift, float X, float Y);
  void Cmd2_MouseUp(int16_t Index, int Button, int Shift, float X, float Y);
  void ImgPic_MouseMove(int16_t Index, int Button, int Shift, float X, float Y);
  void HideToolbarButtons();
  void Check3_Click();  // shows RightClickMode on button 4
  void Picture11_MouseDown(int Button, int Shift, float X, float Y);
  void toolbMenu_MouseDown(int Button, int Shift, float X, float Y);
  void Picmain_MouseDown(int Button, int Shift, float X, float Y);
  void createToolbarControls();
  std::array<platform::ImageBox*, 18> ImgPic{};
  std::array<platform::CommandButton*, 18> Cmd2{};
  platform::ImageBox* Picture11 = nullptr;  // strip of buttons 1..6, 9..13, 15 (disabled while playing)
  platform::ImageBox* Picture8 = nullptr;   // strip of buttons 7 and 8
  platform::ImageBox* Picture5 = nullptr;   // strip of button 14
  platform::ImageBox* Image5 = nullptr;     // hidden: button 4's pictures per right-click mode
  platform::ImageBox* Image6 = nullptr;
  platform::ImageBox* Image11 = nullptr;
  int16_t Cmd2ReleaseActed = 0;  // the release of button 13 or 14 ran its action: no click follows

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 public:

  // ==== Controls
  platform::PictureBox* MusicBox = nullptr;  // the music tablet
  platform::PictureBox* Beatbox = nullptr;   // the percussion tableau

 private:
  void finishScoreRead(bool plain);
};
