#pragma once
// Open and save dialogs for every file the user picks. A caller makes a clsDialog, calls one
// method and drops it; the class keeps no state of its own.
#include <QString>
#include <utility>
#include <vector>

class QWidget;

class clsDialog {
 public:
  // Each returns the chosen path, or an empty string when the dialog was cancelled.
  // The filter is pairs of description and pattern separated by "|" ("Midi(*.mid)|*.mid|...").
  // SaveDialog also sets SaveAsType: 1 when the first filter pair was chosen, else 0.
  QString SaveDialog(QWidget* owner, const QString& filter, const QString& title, const QString& folder);
  QString SaveDialog1(QWidget* owner, const QString& filter, const QString& title, const QString& folder,
                      const QString& defaultName);
  QString OpenDialog(QWidget* owner, const QString& filter, const QString& title, const QString& folder);

  // The filter text as description/pattern pairs; the list ends at its first empty entry, and
  // a description without a pattern is dropped.
  static std::vector<std::pair<QString, QString>> FilterPairs(const QString& filter);
};
