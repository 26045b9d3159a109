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
//   frame/Form1_Frame.cpp   frame handlers, title bar, toolbar
// Each area declares its members in its own section below.
#include <QString>
#include <array>
#include <cstdint>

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

  // ==== Note output (core/Form1_Notes.cpp)

  // ==== Sequencer (core/Form1_Play.cpp)
  void PlayAndStop_Click(int16_t Index);
  void RewindBut_Click();

  // ==== MIDI export (core/Form1_Export.cpp)
  void MidiFile();

  // ==== Open and save commands (core/Form1_OpenSave.cpp)

  // ==== Clearing commands (core/Form1_Clear.cpp)
  void ClearAll();
  void mNew_Click();

  // ==== View geometry, scrolling, note ruler (editor/Form1_View.cpp)
  int16_t ViewStart = 0;
  int16_t ViewEnd = 0;
  int16_t ViewColumns = 0;
  int16_t ViewTop = 0;
  int16_t ViewBottom = 0;
  int16_t ViewRows = 0;
  void Form_Resize() override;
  void DrawNoteRuler();

  // ==== Tablet rendering (editor/Form1_Draw.cpp)
  void DrawNoteArray();
  void DrawBeatArray();

  // ==== Channel and instrument selection (editor/Form1_Channels.cpp)
  void TrackSel_Click();
  void Combo1_Click();
  void Combo5_Click();

  // ==== Frame, title bar and toolbar (frame/Form1_Frame.cpp)
  void CenterToolbarIcons();

  // ==== Controls
  platform::PictureBox* MusicBox = nullptr;  // the music tablet
  platform::PictureBox* Beatbox = nullptr;   // the percussion tableau

 private:
  void finishScoreRead(bool plain);
};
