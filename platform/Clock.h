#pragma once
// Timing: a high-resolution counter, a millisecond tick count and seconds since midnight.
// Tests switch to a virtual clock that only moves when told to or when a wait needs it to.
#include <cstdint>
#include <functional>

int64_t QueryPerformanceCounter();
int64_t QueryPerformanceFrequency();
uint32_t GetTickCount();
float Timer();  // seconds since midnight

namespace platform {

// Pumps pending window events once. Every event-pumping loop of the program goes through here,
// so that windows unloaded meanwhile are destroyed only once no handler is on the stack.
void DoEvents();
int pumpDepth();
struct PumpScope {  // marks a nested event loop (a modal dialog, a popup menu)
  PumpScope();
  ~PumpScope();
  PumpScope(const PumpScope&) = delete;
  PumpScope& operator=(const PumpScope&) = delete;
};

// Blocks until the counter reaches the deadline, pumping events every turn and without holding a
// core busy; on the virtual clock it pumps once and moves the clock to the deadline.
void waitForCounter(int64_t deadline);
// Sleeps (real clock) or advances (virtual clock) for the given seconds, pumping events throughout.
void pumpFor(double seconds);

namespace virtualclock {
void enable(bool on);  // starts at zero counts, just after midnight
bool enabled();
void advance(double seconds);
double now();  // seconds on the virtual clock
// Runs fn when the virtual clock reaches the given time, as if an event arrived then.
void at(double seconds, std::function<void()> fn);
}  // namespace virtualclock

}  // namespace platform
