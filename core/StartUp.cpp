/*
 * Carries out start-up steps: the check for a second running copy, the splash window with its
 * timed wait before the main form is fetched, and the removal of sample files. A standard
 * exception during loading ends in a message box instead of reaching the caller.
 */
#include "core/StartUp.h"
#include "platform/Product.h"

#include "core/FileHelpers.h"
#include "core/Form1.h"
#include "core/Module1.h"
#include "core/openerF.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompts.h"
#include "platform/Windowing.h"

#include <QGuiApplication>
#include <exception>

namespace platform {
// Qt stacks override cursors, so the stack is emptied first. Repeated calls with true leave one
// entry, and one call with false brings the normal pointer back.
void setWaitPointer(bool wait) {
  while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  if (wait) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}
}  // namespace platform

namespace Mod2 {

bool IsSupportedWindows() { return true; }

// Does more than ask: it tries to take the program lock, and tells the user when that fails.
bool AlreadyRunning() {
  if (platform::acquireProgramLock()) return false;
  MsgBox(platform::ProductName + QStringLiteral(" is already running."), vbInformation, platform::ProductName);
  return true;
}

void ShowSplashAndLoad() {
  try {
    openerF::instance()->Show();
    platform::setWaitPointer(true);
    // The performance counter is steady, so midnight does not stretch the wait.
    platform::pumpFor(SplashSeconds);
    Form1::instance();
    platform::setWaitPointer(false);
  } catch (const std::exception& e) {
    // The exception may have skipped the reset above, and the message box should not appear under
    // a wait pointer.
    platform::setWaitPointer(false);
    MsgBox(QStringLiteral("There was an error:\n\n%1 - %2").arg(1).arg(QString::fromLocal8Bit(e.what())), vbCritical);
  }
}

}  // namespace Mod2

namespace Module1 {

void DeleteMediaFiles() {
  // Only these names are deleted; other files in the folder stay.
  static const char* const names[] = {"101.sng", "102.sng", "103.sng", "104.sng", "105.sng",  "201.sng",
                                      "202.sng", "203.sng", "204.sng", "205.sng", "104a.sng", "104b.sng",
                                      "333.mid", "301.sng"};
  const QString media = platform::joinPath(platform::programFolder(), QStringLiteral("\\media"));
  for (const char* n : names) {
    const QString path = platform::joinPath(media, QString::fromLatin1(n));
    if (FileExists(path)) (void)DestroyFile(path);  // a file that stays is left alone
  }
}

}  // namespace Module1
