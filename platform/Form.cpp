#include "platform/Form.h"

#include "platform/Clock.h"
#include "platform/ControlTable.h"
#include "platform/Windowing.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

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
  setWindowModality(Qt::ApplicationModal);
  show();
  raise();
  if (takesActivation(this)) activateWindow();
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
