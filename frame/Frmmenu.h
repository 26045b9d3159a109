#pragma once
// The popup menus: a window that is never shown and holds the main, Edit, Help, Setup and
// right-click mode menus. A caller loads it, calls one of Command1_Click..Command5_Click (each
// returns once the menu has closed and the chosen item has run) and unloads it again; Popup
// does all three.
#include <QMenu>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/Controls.h"
#include "platform/Form.h"

class QAction;

class Frmmenu : public platform::Form, public platform::DefaultInstance<Frmmenu> {
  Q_OBJECT
 public:
  Frmmenu();
  void Form_Load() override;

  // The popping procedures: 1 main menu, 2 Edit, 3 Help, 4 Setup, 5 right-click mode.
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  void Command4_Click();
  void Command5_Click();
  // Loads the menu window, pops menu 1..5 and unloads the window again.
  static void Popup(int16_t Index);

  // Main menu.
  void mnuClearall_Click();
  void mnuFile_Click();
  void mnuSave_Click();
  void mnuRewind_Click();
  void mnuPlay_Click();
  void mnuStopPlaying_Click();
  void mnuStopall_Click();
  void mnuSetup_Click();
  void mnuEdittool_Click();
  void mnuRecordtool_Click();
  void mnu3D_Click();
  void mnuXP_Click();
  void mnuTutorial_Click();
  void mnuHelp_Click();
  void mnuExit_Click();
  // Edit menu.
  void mnuNew_Click();
  void mnuCut_Click();
  void mnuCopy_Click();
  void mnuPasteInsert_Click();
  void mnuPasteoverwrite_Click();
  void mnuOpen_Click();
  void mnuSaveAs2_Click();
  void mnuSave2_Click();
  void mnuCancel_Click();
  // Help menu.
  void mnuHelpfile_Click();
  void mnuRegAbout_Click();
  // Setup menu.
  void mnuSetupToolBar_Click();
  void mnuPercussion_Click();
  // Right-click mode menu.
  void mnuerase_Click();
  void mnuMenu_Click();
  void mnuPoli_Click();

  // The five menus and the Interface submenu.
  QMenu* mnupopup2 = nullptr;  // main
  QMenu* mnupopup = nullptr;   // Edit
  QMenu* mnupopup3 = nullptr;  // Help
  QMenu* mnupopup4 = nullptr;  // Setup
  QMenu* mnupopup5 = nullptr;  // right-click mode
  QMenu* mnuInterface = nullptr;
  // Items whose check marks the menus keep.
  QAction* mnu3D = nullptr;
  QAction* mnuXP = nullptr;
  QAction* mnuSetupToolBar = nullptr;
  QAction* mnuPercussion = nullptr;
  QAction* mnuerase = nullptr;
  QAction* mnuMenu = nullptr;
  QAction* mnuPoli = nullptr;
  // The hidden buttons "File", "Edit", "Help", "Setup", "Poli/erase/mnu" (Command1..Command5).
  std::array<platform::CommandButton*, 5> Command{};

  // An item by its name ("mnuClearall", "mnuXP", ...), or nullptr.
  QAction* Item(const QString& name) const;
  // Runs the item's action as a choice of it in its menu would.
  void Choose(QAction* item);

  // Tests answer popups here instead of opening a real menu: given the menu about to pop, the
  // answerer returns the chosen item (an item of a submenu too), or nullptr for a dismissal.
  static inline std::function<QAction*(QMenu& menu)> PopupAnswer;

 private:
  QAction* addItem(QMenu* menu, const char* name, const char* caption, void (Frmmenu::*handler)());
  void addSeparator(QMenu* menu, const char* name);
  void popup(QMenu* menu);
  std::vector<std::pair<QAction*, void (Frmmenu::*)()>> handlers_;
};
