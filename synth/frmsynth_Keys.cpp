// The computer keys: the window's key preview, the two ways from a key to a piano key (by key
// code, by character), the letter boxes and their edit mode, and the keyboard scheme files.
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>

#include "core/FileHelpers.h"
#include "core/Module1.h"
#include "core/clsDialog.h"
#include "platform/Clock.h"
#include "synth/KeyScheme.h"
#include "synth/Mod2.h"
#include "synth/frmsynth.h"

namespace {
const QString kKeyFilter = QStringLiteral("Keys(*.key)|*.key");

// A chosen path trimmed of blanks and of a NUL at its end.
QString cleanPath(QString p) {
  p = p.trimmed();
  if (p.endsWith(QChar(0))) p.chop(1);
  return p;
}
}  // namespace

// Key events reach the window's native window once, before it hands them to the focused control:
// that is where the window previews them.
void frmsynth::installKeyPreview() {
  if (QWindow* w = windowHandle()) w->installEventFilter(this);
}

bool frmsynth::event(QEvent* e) {
  if (e->type() == QEvent::Show || e->type() == QEvent::WinIdChange) installKeyPreview();
  return platform::Form::event(e);
}

bool frmsynth::eventFilter(QObject* watched, QEvent* e) {
  const QEvent::Type t = e->type();
  if ((t == QEvent::KeyPress || t == QEvent::KeyRelease) && watched == windowHandle())
    return previewKey(static_cast<QKeyEvent*>(e));
  if (t == QEvent::MouseMove) {
    auto* m = static_cast<QMouseEvent*>(e);
    const int b = platform::mouseButtonCode(m->buttons()), sh = platform::shiftCode(m->modifiers());
    const auto x = static_cast<float>(m->position().x()), y = static_cast<float>(m->position().y());
    if (watched == SSTab1 || (SSTab1 && watched == SSTab1->tabBar())) SSTab1_MouseMove(b, sh, x, y);
    for (int i = 0; i < KeyCount; ++i)
      if (watched == NoteX[static_cast<size_t>(i)]) NoteX_MouseMove(static_cast<int16_t>(i), b, sh, x, y);
  }
  return platform::Form::eventFilter(watched, e);
}

bool frmsynth::previewKey(QKeyEvent* e) {
  const int16_t shift = static_cast<int16_t>(platform::shiftCode(e->modifiers()));
  const int code = KeyScheme::VirtualKey(e->nativeScanCode(), e->key(), e->modifiers());
  if (e->type() == QEvent::KeyPress) {
    pressSounded_ = -1;
    if (code > 0) Form_KeyDown(static_cast<int16_t>(code), shift);
    // Each character the key types follows its key press, in the system's code page (Tab moves
    // the focus and types nothing).
    if (isLoaded())
      for (QChar c : e->text())
        if (c != QLatin1Char('\t')) Form_KeyPress(static_cast<int16_t>(KeyScheme::CodeOfChar(c)));
    rememberSounded(code);
  } else if (e->type() == QEvent::KeyRelease) {
    // The display server repeats a held key as release/press pairs: only the real release counts.
    if (e->isAutoRepeat()) return false;
    if (code > 0) Form_KeyUp(static_cast<int16_t>(code), shift);
  }
  return false;  // the focused control still gets the key
}

void frmsynth::rememberSounded(int code) {
  if (code > 0 && pressSounded_ >= 0 && pressSounded_ < KeyCount)
    SoundedByKeyCode[static_cast<int16_t>(code)] = pressSounded_;
}

void frmsynth::Form_KeyDown(int16_t KeyCode, int16_t Shift) {
  (void)Shift;
  if (Check1->Value() == 1) return;
  pressSounded_ = -1;
  KeyIsDown = -1;
  if (KeyCode == 32) {
    SpaceDown = 32;
    Label5->SetCaption(Check2->Value() == 1 ? QStringLiteral("32") : QStringLiteral("1"));
  }
  if (KeyCode >= 45 && KeyCode <= 90) {
    const QString ch(QChar(static_cast<char16_t>(KeyCode)));
    for (int16_t i = 0; i < KeyCount; ++i) {
      if (NoteX[static_cast<size_t>(i)]->Text() != ch) continue;
      const QString t = QString::number(i);
      if (t == LastPressedKey && t == LastPlayedKey) return;
      CurrentKeyChar = ch;
      int16_t index = i;
      pressSounded_ = i;
      NoteDown3(index);
      rememberSounded(KeyCode);
      return;
    }
    return;
  }
  Form_KeyPress(KeyCode);
  rememberSounded(KeyCode);
}

void frmsynth::Form_KeyPress(int16_t KeyAscii) {
  if (Check1->Value() == 1) return;
  KeyIsDown = -1;
  const QString ch(KeyScheme::CharOfCode(KeyAscii));
  CurrentKeyChar = ch;
  int16_t index = -1;
  for (int16_t i = 0; i < KeyCount; ++i)
    if (KeyScheme::Like(ch, NoteX[static_cast<size_t>(i)]->Text())) {
      index = i;
      break;
    }
  if (index < 0) {
    if (KeyAscii != 32) return;
    index = 44;
  }
  const QString t = QString::number(index);
  if (t == LastPressedKey && t == LastPlayedKey) return;
  PressedKeyIndex = index;
  pressSounded_ = index;
  NoteDown3(index);
}

void frmsynth::Form_KeyUp(int16_t KeyCode, int16_t Shift) {
  (void)Shift;
  if (Check1->Value() == 1) return;
  KeyIsDown = 0;
  if (KeyCode == 32) {
    SpaceDown = 0;
    Label5->SetCaption(Check2->Value() == 1 ? QStringLiteral("0") : QStringLiteral("1"));
  }
  CurrentKeyChar = QStringLiteral("-1");
  if (const auto held = SoundedByKeyCode.find(KeyCode); held != SoundedByKeyCode.end()) {
    int16_t index = held->second;
    SoundedByKeyCode.erase(held);
    NoteUp3(index);
    return;
  }
  if (KeyCode >= 45 && KeyCode <= 90) {
    const QString ch(QChar(static_cast<char16_t>(KeyCode)));
    int16_t index = 44;
    for (int16_t i = 0; i < KeyCount; ++i)
      if (NoteX[static_cast<size_t>(i)]->Text() == ch) {
        index = i;
        break;
      }
    NoteUp3(index);
    CurrentKeyChar = QStringLiteral("-1");
    return;
  }
  int16_t index = PressedKeyIndex;
  NoteUp3(index);
}

void frmsynth::SetBoxEnabled(int i, bool on) {
  if (i < 0 || i >= KeyCount) return;
  platform::TextBox* b = NoteX[static_cast<size_t>(i)];
  b->setEnabled(on);
  // A disabled box is only the key's label: the key beneath takes its presses.
  b->setAttribute(Qt::WA_TransparentForMouseEvents, !on);
}

void frmsynth::CmdEd_Click() { Check1->SetValue(Check1->Value() == 1 ? 0 : 1); }

void frmsynth::Check1_Click() {
  const bool on = Check1->Value() == 1;
  for (int i = 0; i < KeyCount; ++i) SetBoxEnabled(i, on);
}

void frmsynth::NoteX_Change(int16_t Index) {
  (void)Index;
  LastPressedKey.clear();
  LastPlayedKey.clear();
  LastReleasedKey.clear();
}

void frmsynth::NoteX_MouseMove(int16_t Index, int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  if (Index < 0 || Index >= KeyCount) return;
  platform::TextBox* b = NoteX[static_cast<size_t>(Index)];
  b->selectAll();
  if (b->isEnabled()) b->setFocus();
}

void frmsynth::CmdKey_MouseMove(int16_t Index, int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  if (Index < 0 || Index >= KeyCount) return;
  CmdKey[static_cast<size_t>(Index)]->setToolTip(NoteX[static_cast<size_t>(Index)]->Text());
}

void frmsynth::SaveKeyScheme(const QString& path) {
  QStringList boxes;
  for (int i = 0; i < KeyCount; ++i) boxes << NoteX[static_cast<size_t>(i)]->Text();
  // Beside the old scheme, which it replaces only once whole; a failure is told and keeps it.
  Module1::ReplaceFileSafely(path, KeyScheme::Write(boxes), QStringLiteral("keyboard scheme"));
}

void frmsynth::OpenKeyScheme(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return;
  f.close();
  // A file too large to be a scheme is refused with a message; the keys keep their letters.
  const std::optional<QByteArray> bytes = Module1::ReadSmallFile(path, KeyScheme::MaxFileBytes, QStringLiteral("keyboard scheme"),
                                                                 QString::fromLatin1(KeyScheme::MaxFileText));
  if (!bytes || !isLoaded()) return;
  const QStringList lines = KeyScheme::Read(*bytes);
  for (int i = 0; i < KeyCount && isLoaded(); ++i) {
    const QString& line = lines[i];
    NoteX[static_cast<size_t>(i)]->SetText(i == 36 ? line : line.left(1));
    platform::DoEvents();
  }
  if (!isLoaded()) return;
  Label3->SetCaption(Mod2::FileNameOfPath(path));
  Label3->setText(Label3->Caption());
  // The next start loads the scheme from where it was read.
  KeySchemePath = path;
}

void frmsynth::Command1_Click() {
  clsDialog dlg;
  QString path = dlg.OpenDialog(this, kKeyFilter, QStringLiteral("Open keyboard scheme"), Module1::OpenFolder);
  if (path.isEmpty()) return;
  path = cleanPath(path);
  if (!Module1::FileExists(path)) return;
  OpenKeyScheme(path);
}

void frmsynth::Command6_Click() {
  clsDialog dlg;
  QString path = dlg.SaveDialog(this, kKeyFilter, QStringLiteral("Save keyboard scheme"), Module1::SaveFolder);
  if (path.isEmpty()) return;
  path = cleanPath(path);
  if (path.right(4).toLower() != QStringLiteral(".key")) path += QStringLiteral(".key");
  SaveKeyScheme(path);
}
