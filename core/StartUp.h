#pragma once
// The program's start: the platform and single-copy checks and the splash before the main window.
namespace Mod2 {

// Always true here: every Linux desktop the program builds for is supported.
bool IsSupportedWindows();
// True when another copy of the program runs; the user has then been told so.
bool AlreadyRunning();
// Shows the opener for 5 seconds with the wait pointer, then loads the main window.
void ShowSplashAndLoad();

inline constexpr double SplashSeconds = 5.0;

}  // namespace Mod2

namespace platform {
// The screen's pointer: the wait pointer over every window, or the default pointer.
void setWaitPointer(bool wait);
}  // namespace platform
