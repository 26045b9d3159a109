#pragma once
// Windows with a default instance: not loaded, loaded hidden, or shown. Touching a window that
// is not loaded loads it (construct + Form_Load); unloading runs Form_Unload and destroys the
// window later, once no handler or pumping loop is on the stack.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class Form : public QWidget {
  Q_OBJECT
 public:
  explicit Form(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);
  ~Form() override;

  virtual void Form_Load() {}
  virtual void Form_Unload(int16_t& Cancel) { (void)Cancel; }
  virtual void Form_Activate() {}
  virtual void Form_Deactivate() {}
  virtual void Form_Resize() {}

  // Modeless; activates the window and returns once the activation has arrived (see
  // awaitActivation). A window shown without activating, or refusing the focus, is never asked
  // to activate.
  void Show();
  void Hide();
  // Shows the window application-modal and returns once it is hidden or unloaded and the
  // activation it held has been handed on. A window that is shown without activating
  // (Qt::WA_ShowWithoutActivating) or refuses the focus leaves the activation where it is and is
  // never asked to activate; while it is up, input meant for other windows is dropped.
  void ShowModal();

  // Geometry in twips, 15 to a pixel.
  int Left() const { return x() * 15; }
  int Top() const { return y() * 15; }
  int Width() const { return width() * 15; }
  int Height() const { return height() * 15; }
  void Move(int left, int top);
  void Move(int left, int top, int w, int h);
  // Inner size in pixels.
  int ScaleWidth() const { return width(); }
  int ScaleHeight() const { return height(); }

  bool isUnloading() const { return unloading_; }
  // A window being unloaded, unloaded, or a stand-in never shows again.
  void setVisible(bool visible) override;

  // Set by the default-instance template; unloads this window through it.
  std::function<void()> unloadThis;

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  template <class T> friend class DefaultInstance;
  bool unloading_ = false;
  bool standIn_ = false;
};

// Loaded windows in load order.
std::vector<Form*>& loadedForms();
// Unloads every loaded window but `keep`, in load order (each stores its own settings).
void unloadOtherForms(Form* keep);
// Destroys the window once no handler or pumping loop is running.
void deferDestroy(QWidget* w);
// Destroys every window still waiting for destruction; the program's end calls it.
void destroyPendingNow();
// Whether a window may load now: not once the program is ending.
bool loadingAllowed();

template <class T>
class DefaultInstance {
 public:
  // Never null, so a call site may use it at once. Loads the window unless it is loaded. Once
  // the program is ending no window loads: the caller gets a stand-in, a window that was never
  // loaded, is never shown, and lives until the running handler returns. A window whose load
  // unloaded it again comes back the same way (it is destroyed later, not at once).
  static T* instance() {
    T*& s = slot();
    if (s) return s;
    if (!loadingAllowed()) return standIn();
    s = new T();
    T* loading = s;
    Form* f = s;
    loadedForms().push_back(f);
    f->unloadThis = [] { T::unloadForm(); };
    f->Form_Load();
    return slot() ? slot() : loading;
  }
  static bool isLoaded() { return slot() != nullptr; }
  // Returns false when Form_Unload cancelled the unload.
  static bool unloadForm() {
    T* s = slot();
    if (!s) return true;
    Form* f = s;
    if (f->unloading_) return true;
    f->unloading_ = true;
    int16_t cancel = 0;
    f->Form_Unload(cancel);
    if (cancel != 0) {
      f->unloading_ = false;
      return false;
    }
    if (slot() == s) slot() = nullptr;
    auto& forms = loadedForms();
    for (auto it = forms.begin(); it != forms.end(); ++it)
      if (*it == f) {
        forms.erase(it);
        break;
      }
    f->hide();
    deferDestroy(f);
    return true;
  }

 private:
  static T*& slot() {
    static T* s = nullptr;
    return s;
  }
  static T* standIn() {
    static QPointer<T> shell;
    if (!shell) {
      T* t = new T();
      static_cast<Form*>(t)->standIn_ = true;
      shell = t;
      deferDestroy(t);
    }
    return shell.data();
  }
};

}  // namespace platform
