/*
 * Hides the floating tool windows together and brings them back later. Both functions walk one
 * table that ties a form's name to two flags, where -1 means set. Neither function assigns the
 * flags itself; restoring goes by what they hold at that moment.
 */
#include "core/Module1.h"
#include "platform/Form.h"
#include "platform/Windowing.h"

#include <cstring>

namespace Module1 {
namespace {
// The floating tool windows by name, in the order they are hidden, shown and raised.
struct ToolWindow {
  const char* name;
  int16_t* shown;
  int16_t* lastActive;
};
const ToolWindow kToolWindows[] = {{"Form2", &EditingToolbarShown, &EditingToolbarLastActive},
                                   {"Form3", &SetupToolbarShown, &SetupToolbarLastActive},
                                   {"Record", &RecorderShown, &RecorderLastActive},
                                   {"Wiz", &WizardShown, &WizardLastActive}};

// Skips a form that is unloading, and returns null when no name matches; the callers then pass
// over that entry.
platform::Form* loaded(const char* name) {
  const QString n = QString::fromLatin1(name);
  for (platform::Form* f : platform::loadedForms())
    if (!f->isUnloading() && (std::strcmp(f->metaObject()->className(), name) == 0 || f->objectName() == n)) return f;
  return nullptr;
}
}  // namespace

void HideToolWindows() {
  for (const ToolWindow& t : kToolWindows)
    if (*t.shown == -1)
      if (platform::Form* f = loaded(t.name)) f->hide();
}

void RestoreToolWindows() {
  for (const ToolWindow& t : kToolWindows)
    if (*t.shown == -1)
      if (platform::Form* f = loaded(t.name)) {
        // Showing must not activate: activation rewrites the last-active flags read below.
        const bool keep = f->testAttribute(Qt::WA_ShowWithoutActivating);
        f->setAttribute(Qt::WA_ShowWithoutActivating, true);
        f->show();
        f->setAttribute(Qt::WA_ShowWithoutActivating, keep);
      }
  // Raising waits until every window has been shown, so a later show cannot cover one already
  // raised.
  for (const ToolWindow& t : kToolWindows)
    if (*t.lastActive == -1)
      if (platform::Form* f = loaded(t.name)) platform::raiseWindow(f);
}

}  // namespace Module1
