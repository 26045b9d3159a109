#pragma once
// Message boxes, input boxes and file dialogs. Window code asks through here; tests install a
// scripted answerer so no test ever waits on a real dialog.
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

// Buttons, icons and answers of a message box, by their customary numbers.
enum MsgBoxStyle : int {
  vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4, vbRetryCancel = 5,
  vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
};
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// Each of these returns once the dialog is closed and the activation it held has been handed on
// to a window of ours (platform::ActivationWatch), as the window code expects.
int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = QString());
// Returns the typed text, or an empty string when cancelled.
QString InputBox(const QString& prompt, const QString& title = QString(), const QString& defaultText = QString());

namespace platform {

struct FileDialogRequest {
  bool save = false;
  QWidget* owner = nullptr;
  std::vector<std::pair<QString, QString>> filters;  // description, patterns (";"-separated)
  QString title;
  QString folder;
  QString defaultName;
  bool overwritePrompt = false;
};

struct FileDialogAnswer {
  QString path;         // empty when cancelled
  int filterIndex = 0;  // 1-based index of the chosen filter pair, 0 when none
};

struct PromptRecord {
  enum Kind { Message, Input, OpenFile, SaveFile } kind = Message;
  QString text;   // message or input prompt
  QString title;
  int style = 0;  // message box style
  FileDialogRequest dialog;
};

class Prompts {
 public:
  virtual ~Prompts() = default;
  virtual int message(const QString& text, int style, const QString& title) = 0;
  virtual std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText) = 0;
  virtual FileDialogAnswer fileDialog(const FileDialogRequest& request) = 0;
};

// A file dialog through the prompts in use.
FileDialogAnswer fileDialog(const FileDialogRequest& request);

// The prompts in use: real dialogs unless a test installed its answerer.
Prompts& prompts();
void setPrompts(std::unique_ptr<Prompts> p);  // nullptr restores the real dialogs

// Records every prompt and answers from queues; an empty queue gives the default answer
// (OK / Cancel / the first button, cancel for inputs and file dialogs).
class ScriptedPrompts : public Prompts {
 public:
  std::vector<PromptRecord> log;
  std::deque<int> messageAnswers;
  std::deque<std::optional<QString>> inputAnswers;
  std::deque<FileDialogAnswer> fileAnswers;

  int message(const QString& text, int style, const QString& title) override;
  std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText) override;
  FileDialogAnswer fileDialog(const FileDialogRequest& request) override;

  int count(PromptRecord::Kind kind) const;
};

// Installs a fresh scripted answerer and returns it (owned by the prompts layer).
ScriptedPrompts& installScriptedPrompts();

}  // namespace platform
