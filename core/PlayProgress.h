#pragma once
// What the score's player tells the recorder: how far a play has gone (its progress bar, told only
// while the recorder window is shown), and that the play a recording of the score was taking has
// ended.
#include <cstdint>

class PlayProgress {
 public:
  // columnsPlayed of a song whose end column is songEnd have sounded.
  virtual void ShowPlayProgress(int32_t columnsPlayed, int16_t songEnd) = 0;
  // The play has ended: the display goes back to empty.
  virtual void ClearPlayProgress() = 0;
  // The play that a running recording of the score was taking has ended: the recording stops.
  virtual void ScoreRecordingPlayEnded() = 0;

  // The display the player reports to: the one made last that still exists.
  static PlayProgress* display() { return current(); }

 protected:
  PlayProgress() { current() = this; }
  ~PlayProgress() {
    if (current() == this) current() = nullptr;
  }
  PlayProgress(const PlayProgress&) = delete;
  PlayProgress& operator=(const PlayProgress&) = delete;

 private:
  static PlayProgress*& current() {
    static PlayProgress* p = nullptr;
    return p;
  }
};
