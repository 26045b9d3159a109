/*
 * Serves the program's time from one of two sources, the steady clock or a virtual counter, both
 * in nanoseconds, together with the waits built on them. While the virtual clock is on, the
 * counter, the tick count and Timer read its counter, and a wait moves it forward, running the
 * callbacks due on the way. The pump depth counts event pumps, nested scopes and such callbacks in
 * progress. This state sits in function statics without locks, so it belongs to one thread.
 */
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QTime>
#include <chrono>
#include <map>
#include <thread>

#include <sys/prctl.h>

namespace platform {
namespace {
constexpr int64_t kFrequency = 1000000000;  // nanoseconds

struct Virtual {
  bool on = false;
  int64_t counter = 0;
  std::multimap<int64_t, std::function<void()>> pending;
};
Virtual& virt() {
  static Virtual v;
  return v;
}

int64_t realCounter() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int& depth() {
  static int d = 0;
  return d;
}

// Moves the virtual clock forward to `target`, running what was scheduled on the way.
void advanceVirtualTo(int64_t target) {
  Virtual& v = virt();
  while (!v.pending.empty() && v.pending.begin()->first <= target) {
    auto it = v.pending.begin();
    // A time already past, such as 1 s when the clock stands at 3 s, runs at once without turning
    // the clock back.
    if (it->first > v.counter) v.counter = it->first;
    // Taken out of the map before the call, since fn may add or clear entries; the loop looks up
    // the first entry afresh, so one added within the target still runs.
    std::function<void()> fn = std::move(it->second);
    v.pending.erase(it);
    ++depth();
    fn();
    --depth();
  }
  if (target > v.counter) v.counter = target;
}
}  // namespace

void DoEvents() {
  ++depth();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  --depth();
}

int pumpDepth() { return depth(); }
PumpScope::PumpScope() { ++depth(); }
PumpScope::~PumpScope() { --depth(); }

void waitForCounter(int64_t deadline) {
  if (virt().on) {
    DoEvents();
    advanceVirtualTo(deadline);
    return;
  }
  static const bool slackSet = [] {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);  // wake within microseconds of a sleep's end
    return true;
  }();
  (void)slackSet;
  for (;;) {
    DoEvents();
    const int64_t left = deadline - realCounter();
    if (left <= 0) return;
    // Sleep in short steps so input stays responsive; finish the last fraction of a millisecond
    // by yielding, which keeps the lateness well under a millisecond.
    if (left > 300000) {
      // With 1000000 ns left this naps 800000 and leaves 200000 to yielding; with 5000000 it naps
      // the full 2000000 and pumps again.
      const int64_t nap = std::min<int64_t>(left - 200000, 2000000);
      std::this_thread::sleep_for(std::chrono::nanoseconds(nap));
    } else {
      std::this_thread::yield();
    }
  }
}

void pumpFor(double seconds) {
  if (seconds <= 0) return;
  waitForCounter(QueryPerformanceCounter() + static_cast<int64_t>(seconds * kFrequency));
}

namespace virtualclock {
void enable(bool on) {
  virt().on = on;
  virt().counter = 0;
  virt().pending.clear();
}
bool enabled() { return virt().on; }
void advance(double seconds) {
  if (seconds > 0) advanceVirtualTo(virt().counter + static_cast<int64_t>(seconds * kFrequency));
}
double now() { return static_cast<double>(virt().counter) / kFrequency; }
void at(double seconds, std::function<void()> fn) {
  virt().pending.emplace(static_cast<int64_t>(seconds * kFrequency), std::move(fn));
}
}  // namespace virtualclock

}  // namespace platform

int64_t QueryPerformanceCounter() {
  if (platform::virt().on) return platform::virt().counter;
  return platform::realCounter();
}

int64_t QueryPerformanceFrequency() { return platform::kFrequency; }

// Wraps to zero after 2^32 ms, about 49.7 days; unsigned differences stay right across the wrap.
uint32_t GetTickCount() { return static_cast<uint32_t>(QueryPerformanceCounter() / 1000000); }

float Timer() {
  if (platform::virt().on) {
    const double s = static_cast<double>(platform::virt().counter) / platform::kFrequency;
    return static_cast<float>(s - 86400.0 * static_cast<int64_t>(s / 86400.0));
  }
  return static_cast<float>(QTime::currentTime().msecsSinceStartOfDay() / 1000.0);
}
