/*
 * Shapes, raises, maximizes and moves Qt windows, waits for activation to settle, and lets one
 * copy of the program run at a time. Per-window state is kept in dynamic properties on the widget,
 * so it dies with the widget; program-wide state sits in function-local statics. The activation
 * waits pump events and give up early once endProgram() has set the ending flag. That same flag
 * makes a later runMainLoop() return at once, until resetProgramEnding() clears it.
 */
#include "platform/Windowing.h"

#include "platform/Clock.h"
#include "platform/Product.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <optional>

namespace platform {
namespace {
const char* const kNormalGeometry = "platformNormalGeometry";
const char* const kMaximized = "platformMaximized";

int& moveRequests() {
  static int n = 0;
  return n;
}
bool& pretendHeld() {
  static bool b = false;
  return b;
}
QString& runtimeOverride() {
  static QString s;
  return s;
}
bool& ending() {
  static bool b = false;
  return b;
}
}  // namespace

// r is the diameter of the corner circles, not their radius, and is cut down to the shorter side.
// For 100 x 40 with r = 10, half is 5: the bands are 100 x 30 at (0, 5) and 90 x 40 at (5, 0), and
// the ellipses start at (0, 0), (90, 0), (0, 30) and (90, 30).
QRegion roundRectRegion(int w, int h, int r) {
  if (w <= 0 || h <= 0) return {};
  r = std::max(0, std::min(r, std::min(w, h)));
  if (r < 2) return QRegion(0, 0, w, h);
  const int half = r / 2;
  // The straight parts as two crossing bands, the corners as ellipses of r x r.
  QRegion region(0, half, w, h - 2 * half);
  region += QRegion(half, 0, w - 2 * half, h);
  region += QRegion(0, 0, r, r, QRegion::Ellipse);
  region += QRegion(w - r, 0, r, r, QRegion::Ellipse);
  region += QRegion(0, h - r, r, r, QRegion::Ellipse);
  region += QRegion(w - r, h - r, r, r, QRegion::Ellipse);
  return region;
}

namespace {
const char* const kRegion = "platformRegion";
// The offscreen platform has no window shapes or stacking; it would warn on every call.
bool headless() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }
}  // namespace

void setWindowRegion(QWidget* w, const QRegion& region) {
  if (!w) return;
  // Stored before the headless return, so windowRegion() reports the shape on the offscreen
  // platform too.
  w->setProperty(kRegion, QVariant::fromValue(region));
  if (headless()) return;
  // An empty region means "no shape": the window becomes a full rectangle again, not an invisible
  // one.
  if (region.isEmpty()) w->clearMask();
  else w->setMask(region);
  w->update();
}

QRegion windowRegion(const QWidget* w) { return w ? w->property(kRegion).value<QRegion>() : QRegion(); }

void setAlwaysOnTop(QWidget* w, bool on) {
  if (!w) return;
  if (isAlwaysOnTop(w) == on) return;
  const bool visible = w->isVisible();
  const QRect geometry = w->geometry();
  // Changing a window flag hides a shown window; bring it back where it was, without taking
  // the activation from the window that has it.
  w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  w->setGeometry(geometry);
  if (visible) {
    // Borrowed for this one show() and then put back, since takesActivation() reads the same
    // attribute.
    const bool keep = w->testAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->show();
    w->setAttribute(Qt::WA_ShowWithoutActivating, keep);
  }
}

bool isAlwaysOnTop(const QWidget* w) { return w && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

bool startSystemMove(QWidget* w) {
  if (!w) return false;
  const bool held = pretendHeld() || QGuiApplication::mouseButtons() != Qt::NoButton;
  if (!held) return false;
  // Counted before the native handle is looked up, so a request counts even when no move starts.
  ++moveRequests();
  QWindow* handle = w->window()->windowHandle();
  return handle && handle->startSystemMove();
}

int systemMoveRequests() { return moveRequests(); }
void resetSystemMoveRequests() { moveRequests() = 0; }
void setPretendButtonHeld(bool held) { pretendHeld() = held; }

bool isMaximized(const QWidget* w) { return w && w->property(kMaximized).toBool(); }

void maximizeWindow(QWidget* w) {
  // A second call must stop here: it would save the maximized rectangle as the normal one, and
  // restoreWindow() could no longer go back.
  if (!w || isMaximized(w)) return;
  if (w->isMinimized()) w->showNormal();
  w->setProperty(kNormalGeometry, w->geometry());
  // Set before the resize, so code that reacts to the new size already gets the right answer from
  // isMaximized(). restoreWindow() keeps the same order.
  w->setProperty(kMaximized, true);
  w->setGeometry(availableArea(w));
}

void restoreWindow(QWidget* w) {
  if (!w) return;
  if (w->isMinimized()) w->showNormal();
  if (isMaximized(w)) {
    w->setProperty(kMaximized, false);
    const QRect normal = w->property(kNormalGeometry).toRect();
    if (normal.isValid()) w->setGeometry(normal);
  }
}

QRect normalGeometry(const QWidget* w) {
  if (!w) return {};
  return isMaximized(w) ? w->property(kNormalGeometry).toRect() : w->geometry();
}

QRect availableArea(const QWidget* w) {
  QScreen* s = w ? w->screen() : nullptr;
  if (!s) s = QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect screenArea(const QWidget* w) {
  QScreen* s = w ? w->screen() : nullptr;
  if (!s) s = QGuiApplication::primaryScreen();
  return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

void raiseWindow(QWidget* w) {
  if (!w) return;
  if (!headless()) w->raise();
  raiseLog().append(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
}

QStringList& raiseLog() {
  static QStringList log;
  return log;
}

// ---- activation

namespace {
// Pumps everything but user input until done() holds, for kActivationWaitMs at the latest.
template <class Done>
void pumpUntil(const Done& done) {
  // A condition that already holds returns without running any events.
  if (done() || programEnding()) return;
  QTimer deadline;  // wakes the last wait; inactive once it has fired
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);
  deadline.start(kActivationWaitMs);
  PumpScope scope;
  while (!done() && deadline.isActive() && !programEnding())
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}
}  // namespace

bool takesActivation(const QWidget* w) {
  return w && !w->testAttribute(Qt::WA_ShowWithoutActivating) &&
         !w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

void awaitActivation(QWidget* w) {
  if (!w || !takesActivation(w)) return;
  // w may be a child, so its top-level window is watched. The pumped events can delete that
  // window; the guarded pointer then turns null and ends the wait.
  const QPointer<QWidget> window(w->window());
  pumpUntil([&window] {
    if (!window || !window->isVisible() || QApplication::activeWindow() == window) return true;
    // A modal window keeps the activation from the windows it blocks.
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != window;
  });
}

struct ActivationWatch::Impl {
  QMetaObject::Connection connection;
  bool changed = false;
};

ActivationWatch::ActivationWatch() : d(std::make_unique<Impl>()) {
  // Without a QGuiApplication nothing is connected, changed stays false and awaitHandOver()
  // returns at once.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    d->connection = QObject::connect(app, &QGuiApplication::focusWindowChanged, [impl = d.get()] { impl->changed = true; });
}

// The connected lambda holds a bare pointer to the Impl, so it is disconnected before d frees it.
ActivationWatch::~ActivationWatch() { QObject::disconnect(d->connection); }

// Waits only if the focus window has changed since this object was built; otherwise no hand-over
// is under way. Focus can pass through "no window" on its way, hence the wait for a visible active
// one.
void ActivationWatch::awaitHandOver() {
  if (!d->changed) return;
  pumpUntil([] {
    const QWidget* active = QApplication::activeWindow();
    return active && active->isVisible();
  });
}

// ---- single instance

struct InstanceLock::Impl {
  // With a stale time of 0, age alone does not make a lock stale. QLockFile's default of 30
  // seconds would put the lock of a longer-running copy at risk.
  explicit Impl(const QString& p) : path(p), file(p) { file.setStaleLockTime(0); }
  QString path;
  QLockFile file;
};

InstanceLock::InstanceLock(const QString& name)
    : d(std::make_unique<Impl>(QDir(runtimeFolder()).filePath(name + QStringLiteral(".lock")))) {}

// Destroying the QLockFile unlocks it, so dropping the object gives up the lock.
InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock() {
  if (d->file.isLocked()) return true;
  QDir().mkpath(QFileInfo(d->path).absolutePath());
  // A lock whose owner is gone (a crash) is stale and taken over by tryLock itself.
  return d->file.tryLock(0);
}

bool InstanceLock::isLocked() const { return d->file.isLocked(); }

QString InstanceLock::path() const { return d->path; }

QString runtimeFolder() {
  if (!runtimeOverride().isEmpty()) return runtimeOverride();
  QString f = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (f.isEmpty()) f = QDir::tempPath();
  return f;
}

void setRuntimeFolder(const QString& folder) { runtimeOverride() = folder; }

namespace {
std::unique_ptr<InstanceLock>& programLock() {
  static std::unique_ptr<InstanceLock> l;
  return l;
}
// Unset until acquireProgramLock() has tried; then true if another copy held the lock, false if
// this one got it.
std::optional<bool>& otherCopy() {
  static std::optional<bool> b;
  return b;
}
}  // namespace

// The first answer is remembered: later calls do not try again, even if the other copy has ended
// since, until releaseProgramLock() clears it.
bool acquireProgramLock() {
  if (otherCopy()) return !*otherCopy();
  // "mellora-j4": one lock per product, whatever its version.
  programLock() = std::make_unique<InstanceLock>(ProductName.toLower().replace(QLatin1Char(' '), QLatin1Char('-')));
  otherCopy() = !programLock()->tryLock();
  if (*otherCopy()) programLock().reset();
  return !*otherCopy();
}

bool anotherCopyWasRunning() { return otherCopy().value_or(false); }

void releaseProgramLock() {
  programLock().reset();
  otherCopy().reset();
}

namespace {
bool& mainLoopRunning() {
  static bool running = false;
  return running;
}
}  // namespace

void endProgram() {
  ending() = true;
  // Only the main loop is told to stop: without one (during the start, or in tests) a quit
  // request would outlive it and end every later modal loop at once.
  if (mainLoopRunning()) QCoreApplication::exit(0);
}

int runMainLoop() {
  // An end asked for during the start, before any loop ran, takes effect here.
  if (ending()) return 0;
  mainLoopRunning() = true;
  const int rc = QCoreApplication::exec();
  mainLoopRunning() = false;
  return rc;
}

bool programEnding() { return ending(); }
void resetProgramEnding() { ending() = false; }

}  // namespace platform
