// Stopwatches, the event-pumping waits and the file helpers.
#include <QFile>
#include <QTimer>

#include "core/FileHelpers.h"
#include "core/mStopWatch.h"
#include "core/modGeneral.h"
#include "platform/Clock.h"
#include "tests/testing.h"

// Checks the stopwatches, the waits built on them and the file helpers, mostly on a virtual clock
// that moves only when a test advances it or a wait runs. Exact times can therefore be compared,
// and only one test turns to the real clock. Watches are known by number, and a wait reads its
// watch to learn how much time has passed since the call.
class StopwatchTest : public StudioTest {};

TEST_F(StopwatchTest, NumbersAndReadings) {
  // The numbering may have moved on in earlier tests, so later numbers are compared with this one
  // and not with constants.
  const int32_t first = mStopWatch::NewWatch();
  EXPECT_EQ(mStopWatch::NewWatch(), first + 1);
  EXPECT_EQ(mStopWatch::NewWatch(), first + 2);
  EXPECT_EQ(mStopWatch::WatchElapsed(first), 0.0f);  // never started
  // A number that was not handed out reads as -1, which keeps it apart from the 0 of a watch not
  // yet started. Both ends are tried: 0 and one past the last.
  EXPECT_EQ(mStopWatch::WatchElapsed(0), -1.0f);
  EXPECT_EQ(mStopWatch::WatchElapsed(first + 3), -1.0f);
  EXPECT_EQ(mStopWatch::StartWatch(0), 0);
  EXPECT_EQ(mStopWatch::StartWatch(first + 3), 0);
  EXPECT_EQ(mStopWatch::StartWatch(first), 1);
  platform::virtualclock::advance(0.25);
  EXPECT_FLOAT_EQ(mStopWatch::WatchElapsed(first), 0.25f);
  EXPECT_EQ(mStopWatch::StartWatch(first), 1);  // a restart moves the start only
  EXPECT_FLOAT_EQ(mStopWatch::WatchElapsed(first), 0.0f);
}

TEST_F(StopwatchTest, WaitsMeasureFromTheirCallAndPump) {
  const int32_t w = mStopWatch::NewWatch();
  mStopWatch::StartWatch(w);
  int pumped = 0;
  // A timer of 0 fires at the next pump of events, so the counter tells whether a wait pumped at
  // all.
  QTimer::singleShot(0, [&] { ++pumped; });
  Module1::WaitStep(w, 0.0f);
  Module1::WaitStep(w, -1.0f);
  EXPECT_EQ(pumped, 0);  // no pump for a wait of 0 or less
  EXPECT_EQ(mStopWatch::WatchElapsed(w), 0.0f);

  platform::virtualclock::advance(1.0);  // work between waits
  // The wait counts from its own call: 1.0 + 0.046 = 1.046. Counted from the watch's start, it
  // would be over at once.
  Module1::WaitStep(w, 0.046f);
  EXPECT_EQ(pumped, 1);
  EXPECT_NEAR(mStopWatch::WatchElapsed(w), 1.046f, 1e-5);

  // Handlers run inside the wait, at their time.
  float seenAt = 0;
  platform::virtualclock::at(platform::virtualclock::now() + 0.05, [&] { seenAt = mStopWatch::WatchElapsed(w); });
  Module1::WaitElapsed(w, 0.138f);
  // The handler is due at 1.046 + 0.05 = 1.096, and the wait ends at 1.046 + 0.138 = 1.184.
  EXPECT_NEAR(seenAt, 1.096f, 1e-4);
  EXPECT_NEAR(mStopWatch::WatchElapsed(w), 1.184f, 1e-4);

  Module1::WaitStep(mStopWatch::NewWatch(), 5.0f);  // never started: returns, does not hang
  Module1::WaitStep(9999, 5.0f);
}

TEST_F(StopwatchTest, WaitsOnTheRealClockReturnOnTime) {
  platform::virtualclock::enable(false);
  const int32_t w = mStopWatch::NewWatch();
  mStopWatch::StartWatch(w);
  const float t0 = mStopWatch::WatchElapsed(w);
  Module1::WaitStep(w, 0.02f);
  // Only the lower bound is checked, as a busy machine may return later.
  EXPECT_GE(mStopWatch::WatchElapsed(w) - t0, 0.02f);
}

TEST_F(StopwatchTest, FileHelpers) {
  const QString f = tempPath("a.txt");
  EXPECT_FALSE(Module1::FileExists(f));
  EXPECT_FALSE(Module1::FileExists(dir->path()));
  EXPECT_FALSE(Module1::FileExists(""));
  EXPECT_TRUE(modGeneral::FolderExists(dir->path()));
  EXPECT_FALSE(modGeneral::FolderExists(tempPath("nothing")));

  EXPECT_FALSE(Module1::WriteBytesToFile(f, "abcdef").failed());
  EXPECT_FALSE(Module1::WriteBytesToFile(f, "XY").failed());
  EXPECT_EQ(readFile(f), QByteArray("XY"));  // the longer old file leaves no tail
  EXPECT_TRUE(Module1::FileExists(f));
  EXPECT_TRUE(modGeneral::FolderExists(f));  // a file counts too

  const double before = platform::virtualclock::now();
  EXPECT_FALSE(Module1::DestroyFile(f).failed());
  EXPECT_FALSE(QFile::exists(f));
  // A successful delete includes a pause of 0.2 seconds, which passes in virtual time.
  EXPECT_NEAR(platform::virtualclock::now() - before, 0.2, 1e-6);

  EXPECT_FALSE(Module1::DestroyFile(tempPath("missing.txt")).failed());  // created and deleted
  EXPECT_FALSE(QFile::exists(tempPath("missing.txt")));

  const QString ro = tempPath("ro.txt");
  writeFile(ro, "keep");
  QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ReadUser);
  // The file cannot be opened for writing, so the call reports an error and leaves the content as
  // it was.
  const Module1::ErrorInfo e = Module1::DestroyFile(ro);
  EXPECT_TRUE(e.failed());
  EXPECT_EQ(e.Source, QString("p_DestroyFile"));
  EXPECT_NE(e.Number, 0);
  EXPECT_EQ(readFile(ro), QByteArray("keep"));
  EXPECT_TRUE(Module1::WriteBytesToFile(ro, "x").failed());
  // Missing parent folders are reported as a failure and not created.
  EXPECT_TRUE(Module1::WriteBytesToFile(tempPath("no/such/folder.txt"), "x").failed());
}

TEST_F(StopwatchTest, DestroyFileWaitsOnlyItsFractionAcrossMidnight) {
  // The pause runs from 86399.9 to 86400.1. A target of 86400.1 compared with a clock that
  // restarts at 86400 would not be reached.
  platform::virtualclock::advance(86400.0 - 0.1);  // just before midnight
  const double before = platform::virtualclock::now();
  writeFile(tempPath("m.txt"), "x");
  EXPECT_FALSE(Module1::DestroyFile(tempPath("m.txt")).failed());
  EXPECT_NEAR(platform::virtualclock::now() - before, 0.2, 1e-6);
  EXPECT_LT(Timer(), 1.0f);  // the seconds-since-midnight clock wrapped
}
