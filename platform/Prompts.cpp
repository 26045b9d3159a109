/*
 * Shows message boxes, input boxes and file dialogs through one replaceable object, so the same
 * calls can run against real windows or a script. The free functions at the end and fileDialog()
 * ask prompts() for the current object, which is made as the Qt version if none is installed. They
 * also hold an ActivationWatch around the request and let it finish before the answer goes back.
 * The scripted version opens no window: it records each request, then answers from a queue or with
 * a fixed default.
 */
#include "platform/Prompts.h"
#include "platform/Product.h"

#include "platform/Clock.h"
#include "platform/Windowing.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QMimeDatabase>
#include <QTreeView>
#include <algorithm>
#include <QInputDialog>
#include <QMessageBox>

namespace platform {
namespace {

// Turns description and pattern pairs into Qt's filter text: "Songs" with "*.sng;*.mid" becomes
// "Songs (*.sng *.mid)", and entries are joined by ";;". The order is kept, as fileDialog() counts
// entries to find the chosen one.
QString dialogFilter(const FileDialogRequest& r) {
  QStringList parts;
  for (const auto& [desc, pattern] : r.filters) {
    QString p = pattern.trimmed();
    p.replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString d = desc.trimmed();
    // "Midi(*.mid)" already names its patterns the way the dialog reads them.
    if (d.endsWith(QLatin1Char('(') + p + QLatin1Char(')'))) parts << d;
    else parts << QStringLiteral("%1 (%2)").arg(d, p);
  }
  return parts.join(QStringLiteral(";;"));
}

// The dialog's own list comes with columns cut at the default font ("pla…ent", "410…tes"): give
// size, type and date the width of their longest usual texts and the name the rest of a window
// wide enough for a long name.
void fitFileColumns(QFileDialog& dlg) {
  // Looks up the list by the object name Qt's own dialog gives it. Without such a list, or with
  // fewer than the four columns used below, the dialog is left as it is.
  auto* tree = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!tree || !tree->header() || tree->header()->count() < 4) return;
  const QFontMetrics fm(tree->font());
  auto widest = [&fm](const QStringList& texts) {
    int w = 0;
    for (const QString& t : texts) w = std::max(w, fm.horizontalAdvance(t));
    return w + fm.averageCharWidth() * 4;  // the cell's margins and the sort mark
  };
  const QLocale locale;
  // Day, month, hour, minute and second all have two digits, so the sample is about as wide as a
  // date gets.
  const QDateTime late(QDate(2026, 12, 28), QTime(23, 58, 58));
  const int size = widest({QStringLiteral("1023.99 KiB"), QStringLiteral("1023 bytes"), QStringLiteral("Size")});
  // Types read as the desktop's descriptions of the files the program reads and writes.
  QStringList types{QStringLiteral("Folder"), QStringLiteral("Type")};
  const QMimeDatabase mime;
  // The type is found from the suffix alone, so these files need not exist.
  for (const char* suffix : {"sng", "mid", "wav", "mp3", "key", "txt", "ini"})
    types << mime.mimeTypeForFile(QStringLiteral("file.") + QLatin1String(suffix), QMimeDatabase::MatchExtension).comment();
  const int type = widest(types);
  const int date = widest({locale.toString(late, QLocale::ShortFormat), QStringLiteral("Date Modified")});
  const int name = fm.horizontalAdvance(QStringLiteral("a long file name of a recording.mp3")) + fm.averageCharWidth() * 8;
  QHeaderView* h = tree->header();
  // Otherwise the date column would take the spare width that is meant for the name.
  h->setStretchLastSection(false);
  h->setSectionResizeMode(0, QHeaderView::Stretch);
  // These columns take the widths set below and can still be dragged by the user.
  for (int c = 1; c < 4; ++c) h->setSectionResizeMode(c, QHeaderView::Interactive);
  h->resizeSection(1, size);
  h->resizeSection(2, type);
  h->resizeSection(3, date);
  // The places list beside the files keeps its own width.
  const int side = dlg.findChild<QWidget*>(QStringLiteral("sidebar")) ? dlg.findChild<QWidget*>(QStringLiteral("sidebar"))->sizeHint().width() : 0;
  const int width = side + name + size + type + date + fm.averageCharWidth() * 10;
  // Only ever enlarges the dialog; a size already greater is kept.
  dlg.resize(std::max(dlg.width(), width), std::max(dlg.height(), fm.height() * 28));
}

class RealPrompts : public Prompts {
 public:
  // The style holds two choices: bits 0xF0 pick the icon and bits 0x0F the buttons, so 0x24 splits
  // into icon 0x20 and button set 4. An unknown icon shows none, and an unknown button set falls
  // back to OK alone.
  int message(const QString& text, int style, const QString& title) override {
    PumpScope scope;
    QMessageBox box(QApplication::activeWindow());
    box.setText(text);
    box.setWindowTitle(title.isEmpty() ? platform::ProductName : title);
    switch (style & 0xF0) {
      case vbCritical: box.setIcon(QMessageBox::Critical); break;
      case vbQuestion: box.setIcon(QMessageBox::Question); break;
      case vbExclamation: box.setIcon(QMessageBox::Warning); break;
      case vbInformation: box.setIcon(QMessageBox::Information); break;
      default: break;
    }
    // Pairs a Qt button with the answer code callers expect. The order within a table matters:
    // when no listed button comes back, the last entry is the answer, so yesNo then gives vbNo.
    struct B { QMessageBox::StandardButton qt; int answer; };
    static const B ok[] = {{QMessageBox::Ok, vbOK}};
    static const B okCancel[] = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    static const B abortRetryIgnore[] = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
    static const B yesNoCancel[] = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    static const B yesNo[] = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    static const B retryCancel[] = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    const B* first = ok;
    size_t count = 1;
    switch (style & 0x0F) {
      case vbOKCancel: first = okCancel; count = 2; break;
      case vbAbortRetryIgnore: first = abortRetryIgnore; count = 3; break;
      case vbYesNoCancel: first = yesNoCancel; count = 3; break;
      case vbYesNo: first = yesNo; count = 2; break;
      case vbRetryCancel: first = retryCancel; count = 2; break;
      default: break;
    }
    QMessageBox::StandardButtons set;
    for (size_t i = 0; i < count; ++i) set |= first[i].qt;
    box.setStandardButtons(set);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const int r = box.exec();
    for (size_t i = 0; i < count; ++i)
      if (r == first[i].qt) return first[i].answer;
    // Closed without a button: the cancelling answer.
    return count == 1 ? vbOK : first[count - 1].answer;
  }

  // A cancelled box gives no value, while an empty text that was accepted gives an empty string;
  // InputBox() below drops that difference.
  std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText) override {
    PumpScope scope;
    bool ok = false;
    const QString t = QInputDialog::getText(QApplication::activeWindow(),
                                            title.isEmpty() ? platform::ProductName : title, prompt,
                                            QLineEdit::Normal, defaultText, &ok);
    if (!ok) return std::nullopt;
    return t;
  }

  FileDialogAnswer fileDialog(const FileDialogRequest& r) override {
    PumpScope scope;
    QFileDialog dlg(r.owner, r.title, r.folder, dialogFilter(r));
    dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A typed name of a missing file comes back too; the callers decide what it means.
    dlg.setFileMode(QFileDialog::AnyFile);
    if (r.save && !r.overwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    // Patterns match without regard to case, as users of other desktops expect.
    dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);
    if (!r.defaultName.isEmpty()) dlg.selectFile(r.defaultName);
    fitFileColumns(dlg);
    FileDialogAnswer a;
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
      // One path is returned, even if the dialog should list more.
      a.path = dlg.selectedFiles().first();
      // Built by the same function as the dialog's own filters, so the texts compare equal. The
      // index counts from 1: the second filter is found at 1 and gives 2, and one not found gives
      // 0.
      const QStringList names = dialogFilter(r).split(QStringLiteral(";;"));
      a.filterIndex = static_cast<int>(names.indexOf(dlg.selectedNameFilter())) + 1;
    }
    return a;
  }
};

// A static inside the function is made at first use, so it does not depend on the order in which
// other static objects are set up.
std::unique_ptr<Prompts>& current() {
  static std::unique_ptr<Prompts> p;
  return p;
}
}  // namespace

// The reference holds until setPrompts() replaces the object, so callers should ask anew rather
// than keep it.
Prompts& prompts() {
  if (!current()) current() = std::make_unique<RealPrompts>();
  return *current();
}

// Destroys the object in place before. A null pointer brings the real dialogs back at the next
// prompts() call.
void setPrompts(std::unique_ptr<Prompts> p) { current() = std::move(p); }

FileDialogAnswer fileDialog(const FileDialogRequest& request) {
  // Made before the dialog opens and awaited after it has closed, so the caller goes on only when
  // awaitHandOver() has returned.
  ActivationWatch watch;
  FileDialogAnswer a = prompts().fileDialog(request);
  watch.awaitHandOver();
  return a;
}

ScriptedPrompts& installScriptedPrompts() {
  auto p = std::make_unique<ScriptedPrompts>();
  // Taken before the pointer is moved; the object itself stays where it is, so the reference
  // remains good until the next setPrompts().
  ScriptedPrompts& ref = *p;
  setPrompts(std::move(p));
  return ref;
}

// The request is logged whether or not an answer is queued. A queued answer is returned as it is,
// without a check against the buttons in the style. With an empty queue the reply is the first
// button of the set, such as vbYes for a yes/no question.
int ScriptedPrompts::message(const QString& text, int style, const QString& title) {
  PromptRecord r;
  r.kind = PromptRecord::Message;
  r.text = text;
  r.title = title;
  r.style = style;
  log.push_back(r);
  if (!messageAnswers.empty()) {
    const int a = messageAnswers.front();
    messageAnswers.pop_front();
    return a;
  }
  switch (style & 0x0F) {
    case vbOKCancel: return vbOK;
    case vbAbortRetryIgnore: return vbAbort;
    case vbYesNoCancel:
    case vbYesNo: return vbYes;
    case vbRetryCancel: return vbRetry;
    default: return vbOK;
  }
}

std::optional<QString> ScriptedPrompts::input(const QString& prompt, const QString& title, const QString& defaultText) {
  PromptRecord r;
  r.kind = PromptRecord::Input;
  r.text = prompt;
  r.title = title;
  // The record has no field of its own for the preset text, so it goes where file dialogs keep
  // their default name.
  r.dialog.defaultName = defaultText;
  log.push_back(r);
  // An empty queue acts as a cancelled box; a queued entry without a value does the same.
  if (inputAnswers.empty()) return std::nullopt;
  std::optional<QString> a;
  // Swapping takes the text out of the entry before the entry is removed.
  a.swap(inputAnswers.front());
  inputAnswers.pop_front();
  return a;
}

FileDialogAnswer ScriptedPrompts::fileDialog(const FileDialogRequest& request) {
  PromptRecord r;
  r.kind = request.save ? PromptRecord::SaveFile : PromptRecord::OpenFile;
  r.title = request.title;
  r.dialog = request;
  log.push_back(r);
  // With nothing queued a default-made answer goes back, the same as the real dialog gives when
  // cancelled.
  if (fileAnswers.empty()) return {};
  FileDialogAnswer a = fileAnswers.front();
  fileAnswers.pop_front();
  return a;
}

int ScriptedPrompts::count(PromptRecord::Kind kind) const {
  int n = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (const auto& r : log) n += r.kind == kind;
  return n;
}

}  // namespace platform

int MsgBox(const QString& text, int style, const QString& title) {
  platform::ActivationWatch watch;
  const int answer = platform::prompts().message(text, style, title);
  watch.awaitHandOver();
  return answer;
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
  platform::ActivationWatch watch;
  // Cancelling and accepting an empty text both come back as an empty string, so callers cannot
  // tell them apart.
  QString answer = platform::prompts().input(prompt, title, defaultText).value_or(QString());
  watch.awaitHandOver();
  return answer;
}
