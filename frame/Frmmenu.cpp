/*
 * Builds the popup menus and runs the item chosen from them. addItem pairs each action with a
 * member function in handlers_ and connects no signal, so a handler runs only once Choose is given
 * its action. Control passes from Popup through a Command procedure, which may refresh check
 * marks, to popup, Choose and the handler, and the form is unloaded last. Many handlers just
 * forward to Form1 or a tool window and do nothing when its instance is null.
 */
#include "frame/Frmmenu.h"

#include "core/Form1.h"
#include "core/Module1.h"
#include "frame/Form2.h"
#include "frame/Form3.h"
#include "frame/FrmReg.h"
#include "platform/Clock.h"
#include "platform/ControlTable.h"
#include "platform/SettingKeys.h"
#include "platform/Settings.h"
#include "recorder/Record.h"

#include <QAction>
#include <QCursor>
#include <QPointer>

namespace {

void saveXPInterface(bool on) {
  platform::saveSetting(platform::keys::XPInterface, platform::boolToSetting(on));
}

void setChecked(QAction* a, bool on) {
  if (a) a->setChecked(on);
}

}  // namespace

Frmmenu::Frmmenu() : platform::Form(nullptr, Qt::Tool) {
  setObjectName(QStringLiteral("Frmmenu"));
  setWindowTitle(QStringLiteral("menu"));
  resize(platform::twipsToPixels(1860), platform::twipsToPixels(1770));

  static const char* const captions[5] = {"File", "Edit", "Help", "Setup", "Poli/erase/mnu"};
  // Both tables follow the order of Command: index 3 gives the button "Command4" the caption
  // "Setup" and the procedure Command4_Click.
  static void (Frmmenu::*const clicks[5])() = {&Frmmenu::Command1_Click, &Frmmenu::Command2_Click,
                                               &Frmmenu::Command3_Click, &Frmmenu::Command4_Click,
                                               &Frmmenu::Command5_Click};
  for (size_t i = 0; i < Command.size(); ++i) {
    using namespace platform::rows;
    // The call fills Command[i], so the Click handler can only be attached after it.
    platform::buildControls(this,
                            {button(QStringLiteral("Command%1").arg(i + 1), {}, Unplaced, captions[i], Command[i])});
    const auto click = clicks[i];
    Command[i]->Click = [this, click] { (this->*click)(); };
  }

  mnupopup2 = new QMenu(QStringLiteral("popup"), this);
  mnupopup2->setObjectName(QStringLiteral("mnupopup2"));
  addItem(mnupopup2, "mnuClearall", "Clear All", &Frmmenu::mnuClearall_Click);
  addItem(mnupopup2, "mnuFile", "File", &Frmmenu::mnuFile_Click);
  addItem(mnupopup2, "mnuSave", "Save", &Frmmenu::mnuSave_Click);
  addSeparator(mnupopup2, "mnuSpc7");
  addItem(mnupopup2, "mnuRewind", "Rewind", &Frmmenu::mnuRewind_Click);
  addItem(mnupopup2, "mnuPlay", "Play", &Frmmenu::mnuPlay_Click);
  addItem(mnupopup2, "mnuStopPlaying", "Stop Playing", &Frmmenu::mnuStopPlaying_Click);
  addItem(mnupopup2, "mnuStopall", "Stop all sound", &Frmmenu::mnuStopall_Click);
  addSeparator(mnupopup2, "mnuspc8");
  addItem(mnupopup2, "mnuSetup", "Setup Toolbar", &Frmmenu::mnuSetup_Click);
  addItem(mnupopup2, "mnuEdittool", "Editing Toolbar", &Frmmenu::mnuEdittool_Click);
  addItem(mnupopup2, "mnuRecordtool", "Recording Toolbar", &Frmmenu::mnuRecordtool_Click);
  addSeparator(mnupopup2, "mnuspc91");
  mnuInterface = new QMenu(QStringLiteral("Interface"), mnupopup2);
  mnuInterface->setObjectName(QStringLiteral("mnuInterface"));
  mnuInterface->menuAction()->setObjectName(QStringLiteral("mnuInterface"));
  mnupopup2->addMenu(mnuInterface);
  // Submenu items go into the same flat list as the others. QMenu::exec also returns an action
  // chosen in a submenu, so Choose needs no special case.
  mnu3D = addItem(mnuInterface, "mnu3D", "3D stylized", &Frmmenu::mnu3D_Click);
  mnuXP = addItem(mnuInterface, "mnuXP", "XP style", &Frmmenu::mnuXP_Click);
  addSeparator(mnupopup2, "mnuspc9");
  addItem(mnupopup2, "mnuTutorial", "Tutorial", &Frmmenu::mnuTutorial_Click);
  addItem(mnupopup2, "mnuHelp", "Help", &Frmmenu::mnuHelp_Click);
  addItem(mnupopup2, "mnuExit", "Exit", &Frmmenu::mnuExit_Click);

  mnupopup = new QMenu(QStringLiteral("popup2"), this);
  mnupopup->setObjectName(QStringLiteral("mnupopup"));
  addItem(mnupopup, "mnuNew", "Clear All", &Frmmenu::mnuNew_Click);
  addSeparator(mnupopup, "mnuSpc5");
  addItem(mnupopup, "mnuCut", "Cut selection", &Frmmenu::mnuCut_Click);
  addItem(mnupopup, "mnuCopy", "Copy selection", &Frmmenu::mnuCopy_Click);
  addItem(mnupopup, "mnuPasteInsert", "Paste (insert)", &Frmmenu::mnuPasteInsert_Click);
  addItem(mnupopup, "mnuPasteoverwrite", "Paste (overwrite)", &Frmmenu::mnuPasteoverwrite_Click);
  addSeparator(mnupopup, "mnuSpc6");
  addItem(mnupopup, "mnuOpen", "Open File", &Frmmenu::mnuOpen_Click);
  addItem(mnupopup, "mnuSaveAs2", "Save as", &Frmmenu::mnuSaveAs2_Click);
  addItem(mnupopup, "mnuSave2", "Save", &Frmmenu::mnuSave2_Click);
  addSeparator(mnupopup, "mnuspace1");
  addItem(mnupopup, "mnuCancel", "Cancel", &Frmmenu::mnuCancel_Click);

  mnupopup3 = new QMenu(QStringLiteral("popup3"), this);
  mnupopup3->setObjectName(QStringLiteral("mnupopup3"));
  addItem(mnupopup3, "mnuHelpfile", "Help", &Frmmenu::mnuHelpfile_Click);
  addItem(mnupopup3, "mnuRegAbout", "Program Support Options", &Frmmenu::mnuRegAbout_Click);

  mnupopup4 = new QMenu(QStringLiteral("popup4"), this);
  mnupopup4->setObjectName(QStringLiteral("mnupopup4"));
  mnuSetupToolBar = addItem(mnupopup4, "mnuSetupToolBar", "Setup Toolbar", &Frmmenu::mnuSetupToolBar_Click);
  mnuPercussion = addItem(mnupopup4, "mnuPercussion", "Percussion Tableau", &Frmmenu::mnuPercussion_Click);

  mnupopup5 = new QMenu(QStringLiteral("popup5"), this);
  mnupopup5->setObjectName(QStringLiteral("mnupopup5"));
  mnuerase = addItem(mnupopup5, "mnuerase", "Erase on Right-click", &Frmmenu::mnuerase_Click);
  mnuMenu = addItem(mnupopup5, "mnuMenu", "Menu on Right-Click", &Frmmenu::mnuMenu_Click);
  mnuPoli = addItem(mnupopup5, "mnuPoli", "Set Polynotes on Right-Click", &Frmmenu::mnuPoli_Click);

  // A checkable action flips its own mark when it is picked in a real menu. The marks are
  // therefore set outright from the actual state, by the handlers or before the next popup.
  for (QAction* a : {mnu3D, mnuXP, mnuSetupToolBar, mnuPercussion, mnuerase, mnuMenu, mnuPoli}) a->setCheckable(true);
  mnuSetupToolBar->setChecked(true);
}

// The menu owns the action; handlers_ keeps only a plain pointer to it. An item added to a menu
// without this call would appear but do nothing when chosen.
QAction* Frmmenu::addItem(QMenu* menu, const char* name, const char* caption, void (Frmmenu::*handler)()) {
  QAction* a = menu->addAction(QString::fromLatin1(caption));
  a->setObjectName(QString::fromLatin1(name));
  handlers_.emplace_back(a, handler);
  return a;
}

void Frmmenu::addSeparator(QMenu* menu, const char* name) {
  QAction* a = menu->addSeparator();
  a->setObjectName(QString::fromLatin1(name));
}

QAction* Frmmenu::Item(const QString& name) const {
  for (const auto& h : handlers_)
    if (h.first->objectName() == name) return h.first;
  return nullptr;
}

// Matches by the action's address, so a null pointer, a separator or the submenu's own entry finds
// no handler and nothing runs.
void Frmmenu::Choose(QAction* item) {
  for (const auto& h : handlers_)
    if (h.first == item) {
      (this->*h.second)();
      // The search must end here: the handler may have unloaded this form, as mnuCancel_Click
      // does, and handlers_ is then not to be read again.
      return;
    }
}

void Frmmenu::Form_Load() {
  // A text that is no truth value selects the "3D stylized" mark.
  const platform::SettingKeyId key = platform::keys::XPInterface;
  // settingFlag gives back its second argument for a text it cannot read. Such a text yields true
  // and then false, so xp is false; a stored true yields true both times.
  const bool xp = platform::settingFlag(key, true) && platform::settingFlag(key, false);
  mnuXP->setChecked(xp);
  mnu3D->setChecked(!xp);
}

void Frmmenu::popup(QMenu* menu) {
  if (!menu) return;
  // Events handled while the menu is open can destroy this form. The guard is then null, and
  // chosen, an action of one of its menus, is not used.
  QPointer<Frmmenu> self(this);
  QAction* chosen = nullptr;
  if (PopupAnswer) {
    chosen = PopupAnswer(*menu);
  } else {
    // The menu's own loop runs nested inside whatever handler popped it.
    platform::PumpScope scope;
    // Returns nullptr when the menu closes without a choice. The scope ends with this block, so it
    // covers the menu's loop but not the handler that Choose runs.
    chosen = menu->exec(QCursor::pos());
  }
  if (self && chosen) Choose(chosen);
}

// An index outside 1 to 5 pops nothing, yet the form is loaded by then and still gets unloaded.
// Index 5 goes through Command5_Click to mnupopup5.
void Frmmenu::Popup(int16_t Index) {
  Frmmenu* m = instance();
  if (!m) return;
  switch (Index) {
    case 1: m->Command1_Click(); break;
    case 2: m->Command2_Click(); break;
    case 3: m->Command3_Click(); break;
    case 4: m->Command4_Click(); break;
    case 5: m->Command5_Click(); break;
    default: break;
  }
  unloadForm();
}

void Frmmenu::Command1_Click() { popup(mnupopup2); }
void Frmmenu::Command2_Click() { popup(mnupopup); }
void Frmmenu::Command3_Click() { popup(mnupopup3); }

void Frmmenu::Command4_Click() {
  Form1* f1 = Form1::instance();
  // isHidden tells whether the widget itself was hidden. The item thus stays checked for a Beatbox
  // whose parent window is off the screen, where isVisible would say false.
  if (f1 && f1->Beatbox) mnuPercussion->setChecked(!f1->Beatbox->isHidden());
  Form3* f3 = Form3::instance();
  // mnuSetup_Click and HideToolWindows change the toolbar without touching this mark, so it is
  // read from the window before each popup.
  if (f3) mnuSetupToolBar->setChecked(f3->isVisible());
  popup(mnupopup4);
}

void Frmmenu::Command5_Click() {
  using Module1::RightClickMode;
  // The three marks act as one choice: mode 1 checks mnuMenu and clears the other two. A mode
  // outside 0 to 2 leaves them as they were.
  if (RightClickMode >= 0 && RightClickMode <= 2) {
    mnuerase->setChecked(RightClickMode == 0);
    mnuMenu->setChecked(RightClickMode == 1);
    mnuPoli->setChecked(RightClickMode == 2);
  }
  popup(mnupopup5);
}

// ---- Main menu

void Frmmenu::mnuClearall_Click() { if (Form1* f = Form1::instance()) f->Cmd2_Click(1); }
void Frmmenu::mnuFile_Click() { if (Form1* f = Form1::instance()) f->Command33_Click(); }
// Command34_Click itself drops an error of the save.
void Frmmenu::mnuSave_Click() { if (Form1* f = Form1::instance()) f->Command34_Click(); }
void Frmmenu::mnuRewind_Click() { if (Form1* f = Form1::instance()) f->RewindBut_Click(); }
void Frmmenu::mnuPlay_Click() { if (Form1* f = Form1::instance()) f->PlayAndStop_Click(0); }
void Frmmenu::mnuStopPlaying_Click() { if (Form1* f = Form1::instance()) f->PlayAndStop_Click(1); }
void Frmmenu::mnuStopall_Click() { if (Form1* f = Form1::instance()) f->Command32_Click(); }
void Frmmenu::mnuSetup_Click() {
  if (Form3* w = Form3::instance()) w->Show();
}
void Frmmenu::mnuEdittool_Click() {
  if (Form2* w = Form2::instance()) w->Show();
}
void Frmmenu::mnuRecordtool_Click() {
  if (Record* w = Record::instance()) w->Show();
}

// The mark and the stored setting change together, so the next Form_Load shows the same choice. No
// window is laid out again from here.
void Frmmenu::mnu3D_Click() {
  setChecked(mnu3D, true);
  setChecked(mnuXP, false);
  saveXPInterface(false);
}

void Frmmenu::mnuXP_Click() {
  setChecked(mnuXP, true);
  setChecked(mnu3D, false);
  saveXPInterface(true);
}

// Inert, as the item has always been; the toolbar's "Tutorial " button opens the wizard.
void Frmmenu::mnuTutorial_Click() {}

// The windows put away for the help come back when it could not be opened.
void Frmmenu::mnuHelp_Click() {
  // Must be read before the unloading, after which Form3 is no longer among the loaded forms and
  // would count as not visible.
  const Module1::ToolWindowsState before = Module1::ToolWindowsNow();
  Form3::unloadForm();
  Form1* f = Form1::instance();
  if (!f || f->Cmdhelp_Click()) return;
  // BringBackToolWindows shows only forms that are loaded, so the toolbar unloaded above needs an
  // instance again first.
  if (before.setupToolbarVisible()) Form3::instance();  // loaded again, hidden
  Module1::BringBackToolWindows(before);
}

void Frmmenu::mnuExit_Click() { if (Form1* f = Form1::instance()) f->Command3_Click(); }

// ---- Edit menu

// Inert, as the item has always been; the main menu's "Clear All" clears the score.
void Frmmenu::mnuNew_Click() {}
void Frmmenu::mnuCut_Click() { if (Form1* f = Form1::instance()) f->CutBut_Click(); }
void Frmmenu::mnuCopy_Click() { if (Form1* f = Form1::instance()) f->copyIt(); }
void Frmmenu::mnuPasteInsert_Click() { if (Form1* f = Form1::instance()) f->PasteIntoBut_Click(); }
void Frmmenu::mnuPasteoverwrite_Click() { if (Form1* f = Form1::instance()) f->PasteBut_Click(); }
void Frmmenu::mnuOpen_Click() { if (Form1* f = Form1::instance()) f->Command33_Click(); }
void Frmmenu::mnuSaveAs2_Click() { if (Form1* f = Form1::instance()) f->Command34_Click(); }
void Frmmenu::mnuSave2_Click() { if (Form1* f = Form1::instance()) f->Command34_Click(); }
// Runs while popup and Choose are still on the stack; neither touches a member once it returns.
void Frmmenu::mnuCancel_Click() { unloadForm(); }

// ---- Help menu

void Frmmenu::mnuHelpfile_Click() {
  // Hiding changes the visibility and can clear the shown flags, so the snapshot comes first.
  const Module1::ToolWindowsState before = Module1::ToolWindowsNow();
  Module1::HideToolWindows();
  Form1* f = Form1::instance();
  if (f && !f->Cmdhelp_Click()) Module1::BringBackToolWindows(before);
}

void Frmmenu::mnuRegAbout_Click() {
  Module1::HideToolWindows();
  if (FrmReg* r = FrmReg::instance()) r->Show();
}

// ---- Setup menu

void Frmmenu::mnuSetupToolBar_Click() {
  Form3* f3 = Form3::instance();
  if (!f3) return;
  // The window's visibility decides the direction, not the mark, which a pick in the real menu has
  // already flipped.
  if (f3->isVisible()) {
    f3->Hide();
    mnuSetupToolBar->setChecked(false);
  } else {
    f3->Show();
    mnuSetupToolBar->setChecked(true);
  }
}

void Frmmenu::mnuPercussion_Click() {
  Form1* f1 = Form1::instance();
  if (!f1 || !f1->Beatbox) return;
  if (!f1->Beatbox->isHidden()) {
    f1->Beatbox->setVisible(false);
    mnuPercussion->setChecked(false);
  } else {
    f1->Beatbox->setVisible(true);
    mnuPercussion->setChecked(true);
  }
}

// ---- Right-click mode menu

void Frmmenu::mnuerase_Click() {
  // Set before Check3_Click runs, so the new mode is already in place for it. The marks are left
  // alone; Command5_Click derives them from the mode before the menu next opens.
  Module1::RightClickMode = 0;
  if (Form1* f = Form1::instance()) f->Check3_Click();
}

void Frmmenu::mnuMenu_Click() {
  Module1::RightClickMode = 1;
  if (Form1* f = Form1::instance()) f->Check3_Click();
}

void Frmmenu::mnuPoli_Click() {
  Module1::RightClickMode = 2;
  if (Form1* f = Form1::instance()) f->Check3_Click();
}
