#include <QApplication>

#include "core/openerF.h"
#include "platform/Fonts.h"
#include "platform/Form.h"
#include "platform/Product.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/Windowing.h"

#include <QPointer>
#include <vector>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  QApplication::setApplicationName(platform::ProductName);
  platform::programFolder();  // the per-user folder the program writes to exists from the start
  platform::useLayoutFonts();
  // The program ends by its own exit, never because a window was hidden.
  QApplication::setQuitOnLastWindowClosed(false);
  // The opener's load runs the whole start-up: checks, splash, main window.
  openerF::instance();
  const int rc = platform::runMainLoop();
  // Windows a late handler loaded again after the shutdown go as well, before the application.
  for (int guard = 0; guard < 64 && !platform::loadedForms().empty(); ++guard) {
    platform::Form* f = platform::loadedForms().back();
    if (!f->unloadThis) break;
    auto unload = f->unloadThis;
    unload();
  }
  platform::destroyPendingNow();
  // What the unloads stored goes to disk while a message box can still say it cannot.
  platform::flushSettings();
  platform::releaseProgramLock();
  return rc;
}
