#pragma once
// How far a play of the score has gone, told to the window that shows it (the recorder's
// progress bar). The player reports only while the recorder window is shown.
#include <cstdint>

class PlayProgress {
 public:
  // columnsPlayed of a song whose end column is songEnd have sounded.
  virtual void ShowPlayProgress(int32_t columnsPlayed, int16_t songEnd) = 0;
  // The play has ended: the display goes back to empty.
  virtual void ClearPlayProgress() = 0;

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
