/*
 * Hides, shows, raises and enables the floating tool windows as a group. A table ties each
 * window's name to its shown and last-active flags, where -1 means yes. ToolWindowsNow takes a
 * snapshot before windows are put away, and BringBackToolWindows undoes the hiding from it.
 */
#include "core/Module1.h"
#include "frame/Form2.h"
#include "frame/Modwindow.h"
#include "recorder/Record.h"
#include "wizard/Wiz.h"
#include "platform/Form.h"
#include "platform/Windowing.h"

#include <cstring>
#include <iterator>

namespace Module1 {
namespace {
// The floating tool windows by name, in the order they are hidden, shown and raised.
struct ToolWindow {
  const char* name;
  int16_t* shown;
  int16_t* lastActive;
};
constexpr ToolWindow kToolWindows[] = {{"Form2", &EditingToolbarShown, &EditingToolbarLastActive},
                                   {"Form3", &SetupToolbarShown, &SetupToolbarLastActive},
                                   {"Record", &RecorderShown, &RecorderLastActive},
                                   {"Wiz", &WizardShown, &WizardLastActive}};

// Searches existing forms only and never creates one. A form being unloaded is passed over, so it
// is not shown or raised again on its way out.
platform::Form* loaded(const char* name) {
  const QString n = QString::fromLatin1(name);
  for (platform::Form* f : platform::loadedForms())
    if (!f->isUnloading() && (std::strcmp(f->metaObject()->className(), name) == 0 || f->objectName() == n)) return f;
  return nullptr;
}

// Showing must not activate: activation rewrites the last-active flags read after it.
void showWithoutActivating(platform::Form* f) {
  const bool keep = f->testAttribute(Qt::WA_ShowWithoutActivating);
  f->setAttribute(Qt::WA_ShowWithoutActivating, true);
  f->show();
  f->setAttribute(Qt::WA_ShowWithoutActivating, keep);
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
      if (platform::Form* f = loaded(t.name)) showWithoutActivating(f);
  // Raising waits until every window is shown, so one shown later cannot cover the last active
  // one.
  for (const ToolWindow& t : kToolWindows)
    if (*t.lastActive == -1)
      if (platform::Form* f = loaded(t.name)) platform::raiseWindow(f);
}

ToolWindowsState ToolWindowsNow() {
  // Index i must mean the same window in the table and in the snapshot.
  static_assert(std::size(kToolWindows) == std::size(ToolWindowsState{}.visible));
  ToolWindowsState s;
  for (size_t i = 0; i < std::size(kToolWindows); ++i) {
    const platform::Form* f = loaded(kToolWindows[i].name);
    s.visible[i] = f && f->isVisible();
    s.shown[i] = *kToolWindows[i].shown;
  }
  return s;
}

void DisableWizardForPlay() {
  // The flag is tested first, so instance() is not called for a wizard that is not shown.
  if (WizardShown != 0) Wiz::instance()->setEnabled(false);
}

void EnableToolWindowsAfterPlay() {
  if (EditingToolbarShown == -1) Form2::instance()->setEnabled(true);
  if (RecorderShown == -1) Record::instance()->setEnabled(true);
  if (WizardShown == -1) Wiz::instance()->setEnabled(true);
}

void SetRecorderAndWizardTopmost(bool onTop) {
  // SetTopmost takes exactly -1 as on, so the bool cannot be passed as it is.
  const int16_t value = onTop ? -1 : 0;
  if (RecorderShown == -1) Modwindow::SetTopmost(Record::instance(), value);
  if (WizardShown == -1) Modwindow::SetTopmost(Wiz::instance(), value);
}

void BringBackToolWindows(const ToolWindowsState& before) {
  // Hiding an active window deactivates it, and that clears its shown flag: the flags come back too.
  bool back[std::size(kToolWindows)] = {};
  for (size_t i = 0; i < std::size(kToolWindows); ++i) {
    const ToolWindow& t = kToolWindows[i];
    platform::Form* f = before.visible[i] ? loaded(t.name) : nullptr;
    // A window that was not visible before, is no longer loaded or is already on the screen keeps
    // its present flag.
    if (!f || f->isVisible()) continue;
    *t.shown = before.shown[i];
    showWithoutActivating(f);
    back[i] = true;
  }
  // If Form3 and Record came back and only Record's last-active flag is -1, Record alone is
  // raised.
  for (size_t i = 0; i < std::size(kToolWindows); ++i)
    if (back[i] && *kToolWindows[i].lastActive == -1)
      if (platform::Form* f = loaded(kToolWindows[i].name)) platform::raiseWindow(f);
}

}  // namespace Module1
