#pragma once
// The main window: the music tablet, the percussion tableau, the main toolbar and the score
// procedures. One class over several files: core/ (score, files, playing, start-up),
// editor/ (drawing, mouse editing, column commands), frame/ (toolbar, title bar).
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

  // ---- Window events (core/Form1.cpp)
  void Form_Load() override;
  void Form_Unload(int16_t& Cancel) override;

  // ---- Score state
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

  // ---- Score (core/Form1_Score.cpp)
  void ClearNoteArrays();

  // ---- Score files (core/Form1_Files.cpp)
  // Writes the full layout to ScorePath without ever destroying the file it replaces; a file that
  // cannot be written is told to the user. Returns whether the file was written.
  bool SaveScore();
  void OpenPoliFile(const QString& path);
  void OpenFile(const QString& path);

  // ---- View (editor/)
  int16_t ViewStart = 0;
  int16_t ViewEnd = 0;
  int16_t ViewColumns = 0;
  int16_t ViewTop = 0;
  int16_t ViewBottom = 0;
  int16_t ViewRows = 0;

  // ---- Tablet drawing (editor/Form1_Draw.cpp)
  void DrawNoteArray();
  void DrawBeatArray();

  // ---- Controls
  platform::PictureBox* MusicBox = nullptr;  // the music tablet
  platform::PictureBox* Beatbox = nullptr;   // the percussion tableau

 private:
  void finishScoreRead(bool plain);
};
