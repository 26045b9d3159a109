/*
 * Turns a caller's filter text, title and folder into one request for the platform's file dialog
 * and hands back the chosen path. Opening and both kinds of saving go through show(), which asks
 * for the overwrite prompt on saves alone.
 */
#include "core/clsDialog.h"

#include "core/Module1.h"
#include "platform/Prompts.h"

namespace {

// The chosen path without the blanks around it, cut at its first NUL.
QString chosenPath(const QString& answer) {
  QString p = answer;
  // The cut comes before the trimming, so blanks that stood just before the NUL go too.
  const qsizetype nul = p.indexOf(QChar(0));
  if (nul >= 0) p.truncate(nul);
  while (p.startsWith(QLatin1Char(' '))) p.remove(0, 1);
  while (p.endsWith(QLatin1Char(' '))) p.chop(1);
  return p;
}

platform::FileDialogAnswer show(bool save, QWidget* owner, const QString& filter, const QString& title,
                                const QString& folder, const QString& defaultName) {
  platform::FileDialogRequest r;
  r.save = save;
  r.owner = owner;
  r.filters = clsDialog::FilterPairs(filter);
  r.title = title;
  r.folder = folder;
  r.defaultName = defaultName;
  r.overwritePrompt = save;
  platform::FileDialogAnswer a = platform::fileDialog(r);
  a.path = chosenPath(a.path);
  return a;
}

}  // namespace

std::vector<std::pair<QString, QString>> clsDialog::FilterPairs(const QString& filter) {
  QString text = filter;
  // The added bar gives a lone last description an empty partner: "A|*.a|B" splits into A, *.a, B
  // and an empty part, so the pair at i = 2 ends the loop and B is dropped.
  if (!text.endsWith(QLatin1Char('|'))) text += QLatin1Char('|');
  const QStringList parts = text.split(QLatin1Char('|'));
  std::vector<std::pair<QString, QString>> pairs;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty() || parts[i + 1].isEmpty()) break;
    pairs.emplace_back(parts[i], parts[i + 1]);
  }
  return pairs;
}

QString clsDialog::SaveDialog(QWidget* owner, const QString& filter, const QString& title, const QString& folder) {
  const platform::FileDialogAnswer a = show(true, owner, filter, title, folder, QString());
  // Written after a cancel as well, so a caller should test the path before relying on it.
  Module1::SaveAsType = a.filterIndex == 1 ? 1 : 0;
  return a.path;
}

QString clsDialog::SaveDialog1(QWidget* owner, const QString& filter, const QString& title, const QString& folder,
                               const QString& defaultName) {
  return show(true, owner, filter, title, folder, defaultName).path;
}

QString clsDialog::OpenDialog(QWidget* owner, const QString& filter, const QString& title, const QString& folder) {
  return show(false, owner, filter, title, folder, QString()).path;
}
