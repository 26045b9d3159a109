#pragma once
// Window services of the skinned windows: rounded regions, always-on-top, system moves, our own
// maximize, the single-instance lock and the end of the program. Everything a test needs to see
// (region, flags, geometry, requested moves, raise order) can be read back here, since the
// offscreen platform ignores masks and window-manager behaviour.
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

namespace platform {

// A rounded rectangle 0, 0, w, h whose corners are quarter ellipses of r x r pixels.
QRegion roundRectRegion(int w, int h, int r);
// Gives the window that region as its shape (a mask on X11).
void setWindowRegion(QWidget* w, const QRegion& region);
QRegion windowRegion(const QWidget* w);

// Always-on-top on or off; visibility, position and size stay as they were.
void setAlwaysOnTop(QWidget* w, bool on);
bool isAlwaysOnTop(const QWidget* w);

// Starts the window system's move of the window, only while a mouse button is held (a move
// begun without a button would follow the pointer until the next click). Returns whether a
// move was handed to the window system; those requests are counted.
bool startSystemMove(QWidget* w);
int systemMoveRequests();
void resetSystemMoveRequests();
// Tests pretend a button is held (the offscreen platform has no real pointer buttons).
void setPretendButtonHeld(bool held);

// Our own maximize for borderless windows: remembers the normal geometry and covers the
// screen's available area; restoring puts the normal geometry back.
bool isMaximized(const QWidget* w);
void maximizeWindow(QWidget* w);
void restoreWindow(QWidget* w);  // from maximized or minimized
QRect normalGeometry(const QWidget* w);
// The available area of the screen the window is on (the primary screen when none).
QRect availableArea(const QWidget* w = nullptr);
// The whole of that screen, panels included: what start-up sizes and centres windows by.
QRect screenArea(const QWidget* w = nullptr);

// Brings a window to the front; the raises are recorded in order for tests.
void raiseWindow(QWidget* w);
QStringList& raiseLog();

// The activation that a show or a closing window causes. Under an X11 window manager it arrives
// a moment after the call that caused it, from the window manager; the windows expect it
// delivered before that call returns (the main window's activation stops all sound, and must not
// land in a play the caller starts next). Each wait pumps everything but user input and ends
// after kActivationWaitMs at the latest, whether the window manager answered or not.
constexpr int kActivationWaitMs = 300;
// Whether showing the window activates it (not a window shown without activating or refusing
// the focus).
bool takesActivation(const QWidget* w);
// After a show: returns once `w` is the active window, at once when it is, when it does not take
// the activation or when a modal window blocks it.
void awaitActivation(QWidget* w);
// Watches the activation from its construction on. awaitHandOver() returns at once when no window
// gained or lost it meanwhile (nothing was shown that took it); else once a shown window of ours
// has it again (the one the window manager hands it to as the window that had it closes).
class ActivationWatch {
 public:
  ActivationWatch();
  ~ActivationWatch();
  ActivationWatch(const ActivationWatch&) = delete;
  ActivationWatch& operator=(const ActivationWatch&) = delete;
  void awaitHandOver();

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

// Single instance: a lock file in the per-user runtime folder. The lock is released when its
// owner is destroyed, and a lock left by a crashed copy is found stale and taken over.
class InstanceLock {
 public:
  explicit InstanceLock(const QString& name);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  bool tryLock();  // true when this copy now holds the lock
  bool isLocked() const;
  QString path() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};
// Folder of the lock files; tests point it elsewhere.
QString runtimeFolder();
void setRuntimeFolder(const QString& folder);

// Takes the program's own lock, held until the program ends; false when another copy holds it.
// The answer of the first call is kept for the run.
bool acquireProgramLock();
bool anotherCopyWasRunning();
void releaseProgramLock();

// The end of the program: stops the event loop (the loop returns once the running handlers do).
// Handlers and loops test programEnding() to stop early.
void endProgram();
bool programEnding();
// Runs the program's main event loop unless the program already ended during its start.
int runMainLoop();
void resetProgramEnding();  // tests

}  // namespace platform
