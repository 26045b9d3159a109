#include "platform/Form.h"

#include "platform/Clock.h"
#include "platform/ControlTable.h"
#include "platform/Windowing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace platform {
namespace {
std::vector<QPointer<QWidget>>& graveyard() {
  static std::vector<QPointer<QWidget>> g;
  return g;
}

void reap() {
  if (pumpDepth() > 0) {
    // A handler is still on the stack somewhere; try again shortly.
    QTimer::singleShot(5, [] { reap(); });
    return;
  }
  destroyPendingNow();
}
// The modality of a window that leaves the activation where it is. Qt's own modality hands the
// activation on to the modal window whenever a window it blocks gains or loses it, which would
// ask a window that refuses the focus to activate; this one drops the input meant for other
// windows instead.
class InputBlock : public QObject {
 public:
  explicit InputBlock(QWidget* modal) : modal_(modal) { qApp->installEventFilter(this); }
  ~InputBlock() override { qApp->removeEventFilter(this); }
  InputBlock(const InputBlock&) = delete;
  InputBlock& operator=(const InputBlock&) = delete;

  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::ContextMenu:
        break;
      default:
        return false;
    }
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || !modal_) return false;
    return w->window() != modal_.data();
  }

 private:
  QPointer<QWidget> modal_;
};
}  // namespace

std::vector<Form*>& loadedForms() {
  static std::vector<Form*> forms;
  return forms;
}

void unloadOtherForms(Form* keep) {
  std::vector<QPointer<Form>> others;
  for (Form* f : loadedForms())
    if (f != keep) others.emplace_back(f);
  for (const QPointer<Form>& f : others)
    if (f && !f->isUnloading() && f->unloadThis) {
      auto unload = f->unloadThis;  // the call may destroy the function object's owner
      unload();
    }
}

void deferDestroy(QWidget* w) {
  const bool first = graveyard().empty();
  graveyard().emplace_back(w);
  if (first) QTimer::singleShot(0, [] { reap(); });
}

void destroyPendingNow() {
  std::vector<QPointer<QWidget>> g;
  g.swap(graveyard());
  for (auto& w : g) delete w.data();
}

bool loadingAllowed() { return !programEnding(); }

Form::Form(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

Form::~Form() {
  auto& forms = loadedForms();
  for (auto it = forms.begin(); it != forms.end(); ++it)
    if (*it == this) {
      forms.erase(it);
      break;
    }
}

void Form::Show() {
  show();
  raise();
  if (!takesActivation(this)) return;
  activateWindow();
  awaitActivation(this);
}

void Form::Hide() { hide(); }

void Form::ShowModal() {
  ActivationWatch watch;
  const bool activates = takesActivation(this);
  std::unique_ptr<InputBlock> block;
  if (activates) setWindowModality(Qt::ApplicationModal);
  else block = std::make_unique<InputBlock>(this);
  show();
  raise();
  if (activates) activateWindow();
  {
    // Our own loop rather than a nested QEventLoop: it runs until the window is hidden or
    // unloaded, whatever else asked the program's loops to stop meanwhile.
    PumpScope scope;
    while (isVisible() && !unloading_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  }
  watch.awaitHandOver();
}

void Form::setVisible(bool visible) {
  if (visible && (unloading_ || standIn_)) return;
  QWidget::setVisible(visible);
}

void Form::Move(int left, int top) { move(twipsToPixels(left), twipsToPixels(top)); }

void Form::Move(int left, int top, int w, int h) {
  setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(w), twipsToPixels(h));
}

bool Form::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::WindowActivate:
      if (!unloading_) Form_Activate();
      break;
    case QEvent::WindowDeactivate:
      if (!unloading_) Form_Deactivate();
      break;
    case QEvent::Resize:
      if (!unloading_) {
        const bool r = QWidget::event(e);
        Form_Resize();
        return r;
      }
      break;
    default:
      break;
  }
  return QWidget::event(e);
}

void Form::closeEvent(QCloseEvent* e) {
  // Closing is unloading; the template hides and later destroys the window.
  e->ignore();
  if (unloadThis) {
    auto fn = unloadThis;
    fn();
  } else {
    hide();
  }
}

}  // namespace platform
