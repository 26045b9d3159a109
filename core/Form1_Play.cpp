#include "core/FileHelpers.h"
#include "core/Form1.h"
#include "core/Module1.h"
#include "core/PlayProgress.h"
#include "core/SetupToolbar.h"
#include "core/mStopWatch.h"
#include "platform/Clock.h"
#include "platform/MidiOut.h"
#include "platform/Windowing.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>

using namespace Module1;

namespace {

// The built-in synthesizer sounds a column this long after its due time, so a user-interface
// thread that is late by less (a repaint, a handler run while pumping, a busy desktop's stall of
// 100 ms and more, a sound server's queue grown under load) moves no note. A stop or pause drops
// what was sent ahead, so they stay as prompt as without it.
constexpr double kPlaybackLookahead = 0.2;
// A column later than this (a suspended machine, a debugger) starts the grid anew from now; one
// less late goes out at once and the columns after it keep their places on the grid.
constexpr double kStallLimit = 1.0;

double counterSeconds() {
  return static_cast<double>(QueryPerformanceCounter()) / static_cast<double>(QueryPerformanceFrequency());
}

int16_t clampColumn(int v) { return static_cast<int16_t>(std::clamp(v, -1, 32767)); }

// The recorder's progress display, told while the recorder is shown.
void showProgress(int32_t count, int16_t end) {
  if (PlayProgress* p = PlayProgress::display()) p->ShowPlayProgress(count, end);
}

void clearProgress() {
  if (RecorderShown == 0) return;
  if (PlayProgress* p = PlayProgress::display()) p->ClearPlayProgress();
}

// Seconds per column at the current tempo; 0 when the tempo has no period.
float columnPeriod() {
  if (Tempo <= 0) return 0;
  return static_cast<float>(300.0 / Tempo * 0.046);
}

}  // namespace

namespace {
// Its change handler moves and (unless suppressed) redraws the view.
void moveHorizontalScroll(Form1& f) {
  if (f.HScroll1) f.HScroll1->SetValue(f.ViewStart + f.HScrollOffset);
}
// The main toolbar's strip of the commands that must wait for the play's end.
void enableToolbar(Form1& f, bool on) {
  if (f.Picture11) f.Picture11->setEnabled(on);
}
}  // namespace

void Form1::PlayAndStop_Click(int16_t Index) {
  if (Index != 0 || Playing != 0) {
    EnableControls();
    Playing = 0;
    return;
  }
  Playing = -1;
  DisableControls();
  platform::DoEvents();
  PlaySong2();
  EnableControls();
  Playing = 0;
}

bool Form1::StartSongPass(bool resume) {
  if (StartMark > ViewStart + ViewColumns || StartMark < ViewStart) {
    ViewStart = StartMark;
    ViewEnd = clampColumn(ViewStart + ViewColumns);
    if (ViewStart > MaxColumn - 1) {
      ViewStart = clampColumn(MaxColumn - 1);
      ViewEnd = clampColumn(MaxColumn - 1);
    }
    if (ViewEnd > MaxColumn - 1) ViewEnd = clampColumn(MaxColumn - 1);
  }
  PlayColumn = 0;
  if (resume) {
    if (StopRequest == -1 && StartMark >= 0 && StartMark <= MaxColumn) PlayColumn = StartMark;
    StopRequest = 0;
  }
  moveHorizontalScroll(*this);
  PlayCursorSaved = 0;
  ViewMoved = 0;
  DrawNoteArray();
  LastCell.fill(-1);
  LastInstrument.fill(-1);
  FindSongEnd();
  StepSeconds = columnPeriod();
  // Tempo 1 or less (or none) has no playable period.
  return StepSeconds >= 0.01f && StepSeconds <= 10.0f;
}

bool Form1::StartSelectionPass() {
  if (PlayRangeEnd < 1 || PlayRangeEnd - PlayRangeStart < 1) return false;
  PlayingSelection = -1;
  if (StartMark > ViewStart + ViewColumns || StartMark < ViewStart) {
    ViewStart = StartMark;
    ViewEnd = clampColumn(ViewStart + ViewColumns);
    if (ViewStart > MaxColumn - ViewColumns - 1) {
      ViewStart = clampColumn(MaxColumn - ViewColumns - 1);
      ViewEnd = clampColumn(MaxColumn - 1);
    }
  }
  PlayColumn = StartMark;
  moveHorizontalScroll(*this);
  PlayCursorSaved = 0;
  ViewMoved = 0;
  DrawNoteArray();
  LastCell.fill(-1);
  LastInstrument.fill(-1);
  SongEnd = PlayRangeEnd;
  SelectionColumnCount = 0;
  StepSeconds = columnPeriod();
  return StepSeconds > 0;
}

void Form1::PlaySong2() {
  if (!StartSongPass(true)) return;
  const bool paused = StartPlayClock(false) && RunColumns(PlayedColumnCount);
  EndPlay(false, paused);
}

void Form1::PlaySelection() {
  if (PlayRangeEnd < 1 || PlayRangeEnd - PlayRangeStart < 1) return;
  StopRequest = 0;
  if (!StartSelectionPass()) {
    PlayingSelection = 0;
    return;
  }
  const bool paused = StartPlayClock(false) && RunColumns(SelectionColumnCount);
  EndPlay(true, paused);
}

void Form1::EndPlay(bool selection, bool paused) {
  if (paused) {
    if (selection) {
      // No device reset here; what this play sounded is released all the same.
      for (int16_t t = 0; t < TrackCount; ++t) {
        if (SentKeys[static_cast<size_t>(t)].empty()) continue;
        NoteTrack = t;
        int16_t row = 0;
        StopNote(row);
      }
      PlayingSelection = 0;
    } else {
      midiOutReset(MidiOutHandle);
      ForgetSentKeys();
    }
    EnableControls();
    Playing = 0;
    StartMark = PlayColumn;
    DrawNoteArray();
    return;
  }
  ReleaseLastNotes();
  if (!selection) {
    midiOutReset(MidiOutHandle);
    ForgetSentKeys();
  }
  clearProgress();
  if (!selection) {
    SelectionStart = -1;
    SelectionEnd = -1;
    StartMark = 0;
    PlayRangeStart = 0;
    PlayRangeEnd = 0;
  }
  DrawNoteArray();
  if (selection) {
    PlayingSelection = 0;
  } else if (RecordingPlayback == -1) {
    RecordingPlayback = 0;
    if (PlayProgress* p = PlayProgress::display()) p->ScoreRecordingPlayEnded();
  }
  EnableControls();
  if (!selection) PlayedColumnCount = 0;
}

bool Form1::StartPlayClock(bool restart) {
  if (!restart) {
    ++PlayStarts;
    // A play begun inside another stops that one's clock: what it sent ahead goes unheard.
    if (PlayDepth > 0) platform::midi::dropQueued(MidiOutHandle);
    QueuedColumns.clear();
    ReachedSongEnd = false;
  }
  // A loop's new pass follows its last column on the grid, however long the restart took.
  double start = restart ? ColumnDue : 0;
  if (PlayDepth - (restart ? 1 : 0) > 0) {
    if (!restart) start = mStopWatch::WatchElapsed(WatchIndex);
    if (start < 0) return false;
  } else {
    if (restart) start -= mStopWatch::WatchElapsed(WatchIndex);
    if (mStopWatch::StartWatch(WatchIndex) == 0) return false;
    if (restart) start += mStopWatch::WatchElapsed(WatchIndex);
  }
  PlayDue = start + StepSeconds;
  StrumSeconds = 0;
  return true;
}

// The first column the built-in synthesizer has not sounded yet (sent ahead, due later), or the
// next column when nothing waits.
int16_t Form1::FirstUnheardColumn() {
  const double now = counterSeconds();
  while (!QueuedColumns.empty() && QueuedColumns.front().second <= now) QueuedColumns.pop_front();
  return QueuedColumns.empty() ? PlayColumn : QueuedColumns.front().first;
}

// Sounds one column a period until the play ends; true when a pause request stopped it.
bool Form1::RunColumns(int32_t& columnsPlayed) {
  const int32_t play = PlayStarts;
  ++PlayDepth;
  while (Playing != 0 && !platform::programEnding()) {
    WaitForColumn();
    // A play begun inside this wait has run and ended this one too: no further column sounds.
    if (PlayStarts != play) break;
    if (StopRequest == -1) {
      // Paused: what was sent ahead is dropped, and the play resumes where the sound stopped.
      if (platform::midi::sendsTimed(MidiOutHandle)) {
        PlayColumn = FirstUnheardColumn();
        platform::midi::dropQueued(MidiOutHandle);
      }
      --PlayDepth;
      return true;
    }
    // The column's messages carry its due time on the grid, strum waits added.
    const double stamp = counterSeconds() + (PlayDue - mStopWatch::WatchElapsed(WatchIndex)) + kPlaybackLookahead;
    ColumnDue = PlayDue;
    PlayDue += StepSeconds;
    StrumSeconds = 0;
    if (platform::midi::sendsTimed(MidiOutHandle)) {
      FirstUnheardColumn();  // forgets the columns heard by now
      QueuedColumns.emplace_back(PlayColumn, stamp);
    }
    {
      platform::midi::SendTimeScope at([this, stamp] { return stamp + StrumSeconds; });
      PlayNotes();
    }
    AdvancePlayCursor();
    if (RecorderShown != 0) {
      ++columnsPlayed;
      showProgress(columnsPlayed, SongEnd);
    }
    platform::DoEvents();
    ScheduleNextColumn();
  }
  if (PlayStarts == play) {
    WaitForColumn();  // the last column sounds for a full period
    if (platform::midi::sendsTimed(MidiOutHandle)) {
      // ... of its sound, which follows the grid by the lookahead. A stop ends the sound now:
      // what was sent ahead is dropped, its note-offs sounding at once.
      if (ReachedSongEnd) platform::pumpFor(kPlaybackLookahead);
      else platform::midi::dropQueued(MidiOutHandle);
    }
    QueuedColumns.clear();
  }
  --PlayDepth;
  return false;
}

// Note-offs for the note each shown track sounded last, also one a refused loop pass forgot.
void Form1::ReleaseLastNotes() {
  for (int16_t t = 0; t < TrackCount; ++t) {
    const size_t k = static_cast<size_t>(t);
    if (SetupToolbar::get().TrackHidden(t) || (LastCell[k] < 0 && SentKeys[k].empty())) continue;
    NoteTrack = t;
    int16_t row = static_cast<int16_t>(LastCell[k] >= 0 ? LastCell[k] % 1000 : 0);
    StopNote(row);
  }
}

void Form1::WaitForColumn() {
  double left = PlayDue - mStopWatch::WatchElapsed(WatchIndex);
  // The built-in synthesizer's messages carry their due time, so the wait need not be exact to
  // the microsecond: block in the event loop until about then instead of polling it, and let the
  // precise wait take only the last fraction of a millisecond.
  if (left > 0.002 && !platform::virtualclock::enabled() && platform::midi::sendsTimed(MidiOutHandle)) {
    platform::PumpScope pumping;
    QEventLoop loop;
    QTimer due;
    due.setSingleShot(true);
    due.setTimerType(Qt::PreciseTimer);
    QObject::connect(&due, &QTimer::timeout, &loop, &QEventLoop::quit);
    due.start(static_cast<int>(std::floor(left * 1000.0)));
    loop.exec();
    left = PlayDue - mStopWatch::WatchElapsed(WatchIndex);
  }
  if (left > 0) WaitStep(WatchIndex, static_cast<float>(left));
}

void Form1::ScheduleNextColumn() {
  PlayDue += StrumSeconds;
  StrumSeconds = 0;
  const double now = mStopWatch::WatchElapsed(WatchIndex);
  if (now > PlayDue + kStallLimit) PlayDue = now + StepSeconds;
}

void Form1::PlayNotes() {
  // A song end past the score's last column sounds nothing; the end steps release what sounds.
  if (PlayColumn < 0 || PlayColumn > MaxColumn) return;
  for (int16_t t = 0; t < TrackCount; ++t) {
    if (SetupToolbar::get().TrackHidden(t)) continue;
    const size_t k = static_cast<size_t>(t);
    NoteTrack = t;
    const int16_t p = LastCell[k];
    int16_t n = NoteArray.get(t, PlayColumn, EmptyCell);
    if (n < 0) n = EmptyCell;  // any negative cell is a rest
    const bool start = n >= 0 && n < HoldOffset;
    int16_t inst = InstrumentArray.get(t, PlayColumn);
    if (start) {
      if (p >= 0) {
        int16_t row = static_cast<int16_t>(p % 1000);
        StopNote(row);
      }
      if (inst != LastInstrument[k]) {
        int16_t track = t;
        ChangeInstrument(inst, track);
      }
      int16_t track = t;
      StartNote(n, track);
      LastInstrument[k] = inst;
    } else if (n == EmptyCell && p >= 0) {
      int16_t row = static_cast<int16_t>(p % 1000);
      StopNote(row);
    }
    LastCell[k] = n;
  }
}

void Form1::AdvancePlayCursor() {
  if (PlayCursorColumn >= 0 && PlayCursorColumn < ViewColumns && PlayCursorSaved != 0 && ViewMoved == 0)
    PutColumn(PlayCursorColumn);
  else
    PlayCursorSaved = -1;
  ViewMoved = 0;
  if (ShowPlayPosition != 0) {
    PlayCursorColumn = clampColumn(PlayColumn - ViewStart);
    if (PlayCursorColumn > ViewColumns) {
      ViewStart = clampColumn(std::min<int>(PlayColumn, MaxColumn - 1));
      ViewEnd = clampColumn(std::min<int>(PlayColumn + ViewColumns, MaxColumn - 1));
      PlayCursorColumn = 0;
      SuppressScrollRedraw = -1;
      moveHorizontalScroll(*this);
      SuppressScrollRedraw = 0;
      DrawNoteArray();
      DrawBeatArray();
      ViewMoved = 0;
    }
    if (PlayCursorColumn >= 0) {
      GetColumn(PlayCursorColumn);
      DrawPlayCursor(PlayCursorColumn);
    }
  }
  PlayColumn = clampColumn(PlayColumn + 1);
  if (PlayColumn > SongEnd) {
    if (LoopPlay == 0) {
      Playing = 0;
      ReachedSongEnd = true;
    } else if (ShowPlayPosition != 0) {
      const bool selection = PlayingSelection != 0;
      const float period = StepSeconds;
      // A note still held at the end of the range would sound on into the next pass, whose
      // start forgets the last cells: release it now.
      ReleaseLastNotes();
      const bool ready = selection ? StartSelectionPass() : StartSongPass(false);
      if (!ready || !StartPlayClock(true)) {
        // The play ends after the last column's own period; a refused one may never end.
        Playing = 0;
        ReachedSongEnd = true;
        StepSeconds = period;
      }
    } else {
      PlayColumn = PlayingSelection != 0 ? StartMark : 0;
    }
  }
  platform::DoEvents();
}

void Form1::FindSongEnd() { SongEnd = SongEndOf(NoteArray, MaxColumn, SetupToolbar::get().HiddenTracks()); }

void Form1::RewindBut_Click() {
  if (Playing != 0) return;
  platform::SetFocus(MusicBox);
  ViewStart = 0;
  ViewEnd = ViewColumns;
  StartMark = 0;
  DrawNoteArray();
  DrawBeatArray();
  moveHorizontalScroll(*this);
  platform::DoEvents();
}

void Form1::DisableControls() {
  DisableWizardForPlay();
  enableToolbar(*this, false);
  MusicBox->setEnabled(false);
  Beatbox->setEnabled(false);
  if (HScroll1) HScroll1->setEnabled(false);
  if (VScroll1) VScroll1->setEnabled(false);
}

void Form1::EnableControls() {
  if (SetupToolbarShown == -1) SetupToolbar::get().Enable(true);
  EnableToolWindowsAfterPlay();  // the editing toolbar, the recorder and the wizard
  enableToolbar(*this, true);
  MusicBox->setEnabled(true);
  Beatbox->setEnabled(true);
  if (HScroll1) HScroll1->setEnabled(true);
  if (VScroll1) VScroll1->setEnabled(true);
}
