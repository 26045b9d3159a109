#pragma once
// Numbered high-resolution stopwatches; numbers are handed out from 1 and never freed.
#include <cstdint>
#include <vector>

namespace mStopWatch {

inline int32_t WatchCount = 0;
inline std::vector<int64_t> WatchStart{0};
inline std::vector<int64_t> WatchStop{0};
inline std::vector<int16_t> WatchRunning{0};
inline int64_t CounterFrequency = 0;
inline int64_t CallOverhead = 0;

int32_t NewWatch();
int32_t StartWatch(int32_t i);    // 1 when started, 0 for a number outside the table
float WatchElapsed(int32_t i);    // seconds since the start; −1 outside the table, 0 never started

}  // namespace mStopWatch
