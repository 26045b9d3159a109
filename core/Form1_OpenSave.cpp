// Open and save commands of the main window.
#include "core/Form1.h"
#include "platform/Product.h"

#include "core/FileHelpers.h"
#include "core/clsDialog.h"
#include "platform/Prompts.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

using namespace Module1;

namespace {

QString trimBlanks(QString s) {
  while (s.startsWith(QLatin1Char(' '))) s.remove(0, 1);
  while (s.endsWith(QLatin1Char(' '))) s.chop(1);
  return s;
}

// The name with its extension: unless it already ends in ext (any case), ext is appended.
QString withExtension(const QString& path, const QString& ext, bool* appended) {
  *appended = !path.endsWith(ext, Qt::CaseInsensitive);
  return *appended ? path + ext : path;
}

}  // namespace

void Form1::Command33_Click() {
  const QString chosen = clsDialog().OpenDialog(this, QStringLiteral("Score Files (*.sng) |*.sng|"),
                                                QStringLiteral("Open Score File"), OpenFolder);
  if (chosen.isEmpty()) return;
  // File names are case-sensitive here: the path is kept as chosen.
  const QString path = trimBlanks(chosen);
  if (path.isEmpty()) return;
  ScorePath = path;
  if (FileExists(path)) OpenPoliFile(path);
}

bool Form1::mSaveAs_Click() {
  SetRecorderAndWizardTopmost(false);  // they must not cover the dialog
  bool saved = false;
  QString path = clsDialog().SaveDialog(this, QStringLiteral("Midi(*.mid)|*.mid|score(*.sng)|*.sng"),
                                        QStringLiteral("Save music file"), SaveFolder);
  if (!path.isEmpty()) {
    path = trimBlanks(path);
    if (path.endsWith(QChar(0))) path.chop(1);
    const bool midi = SaveAsType == 1;
    bool appended = false;
    path = withExtension(path, midi ? QStringLiteral(".mid") : QStringLiteral(".sng"), &appended);
    // The dialog asked about the name as typed; a completed name that exists is asked about here.
    bool go = true;
    if (appended && QFileInfo::exists(path)) {
      go = MsgBox(QStringLiteral("\"%1\" already exists.\n\nDo you want to replace it?").arg(QDir::toNativeSeparators(path)),
                  vbYesNo + vbExclamation, platform::ProductName) == vbYes;
    }
    if (go) {
      const QString previous = ScorePath;
      ScorePath = path;
      saved = midi ? MidiFile() : SaveScore();
      // A file that was not written is not the current file.
      if (!saved) ScorePath = previous;
    }
  }
  SetRecorderAndWizardTopmost(true);
  return saved;
}

void Form1::Command34_Click() {
  try {
    mSaveAs_Click();
  } catch (const std::exception&) {
    // The menu's save is abandoned silently.
  }
}
