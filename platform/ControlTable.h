#pragma once
// One way to declare a window's controls: a table with one row per control (kind, object name,
// parent, place and size in twips, caption, tooltip), built in order by one builder. A window's
// constructor is its table plus what is special about it; handlers are attached in code after
// the build, so the design values the table sets run none.
#include <QRect>
#include <algorithm>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>

namespace platform {

// Twips to pixels, 15 to a pixel, cut towards zero: the one rule for every place, size and
// window position written in twips.
constexpr int twipsToPixels(int twips) { return twips / 15; }
// The same rule for a place laid out in fractions of a twip.
constexpr int twipsToPixels(float twips) { return static_cast<int>(twips / 15.0f); }
// A place computed in fractional twips (the keyboard's scaled keys): each edge by the same rule,
// so neighbouring places meet and a row of them ends where its last edge does.
inline QRect twipsToPixels(float left, float top, float width, float height) {
  const int l = twipsToPixels(left), t = twipsToPixels(top);
  return {l, t, std::max(0, twipsToPixels(left + width) - l), std::max(0, twipsToPixels(top + height) - t)};
}

// A place and size in twips.
struct Twips {
  int left = 0, top = 0, width = 0, height = 0;
  QRect pixels() const {
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
  }
  bool isEmpty() const { return left == 0 && top == 0 && width == 0 && height == 0; }
};

enum class Kind {
  Label,          // platform::Label; caption: its caption
  TextBox,        // platform::TextBox; caption: its text
  TextArea,       // QPlainTextEdit; caption: its text
  CheckBox,       // platform::CheckBox
  OptionButton,   // platform::OptionButton
  CommandButton,  // platform::CommandButton
  RaisedButton,   // a platform::CommandButton that keeps every press and release, of the right
                  // button too: none reaches the control under it
  ComboBox,       // platform::ComboBox
  ListBox,        // platform::ListBox
  PictureBox,     // platform::PictureBox
  ImageBox,       // platform::ImageBox
  Frame,          // platform::Frame, a titled frame that takes the mouse
  Group,          // QGroupBox, a titled frame that leaves presses to the window under it
  Panel,          // a plain QWidget that only holds controls
  VScrollBar,     // platform::ScrollBar, vertical
  HScrollBar,     // platform::ScrollBar, horizontal
  ToolButton,     // QToolButton; caption: its text
  Shape,          // QFrame drawn as a box, leaving the mouse to what lies under it
  Tabs,           // QTabWidget; its pages are the Page rows that name it as their parent
  Page,           // a page added to its parent tab control; caption: the tab's text
};

// Where the builder leaves a new control: the window's member (or array element) of the
// control's own class. A row whose kind makes another class stops the program at once.
class Into {
 public:
  Into() = default;
  template <class T>
  Into(T*& slot) : set_([&slot](QWidget* w) { return (slot = qobject_cast<T*>(w)) != nullptr; }) {}
  bool fill(QWidget* w) const { return !set_ || set_(w); }

 private:
  std::function<bool(QWidget*)> set_;
};

enum ControlFlag : unsigned {
  Hidden = 1,     // built hidden (shown by code, or never)
  Disabled = 2,   // built disabled
  Tracking = 4,   // gets mouse moves without a button held
  Stretched = 8,  // an image box that stretches its picture over its place
};

struct Control {
  Kind kind;
  QString name;    // the object name; later rows name their parent by it
  QString parent;  // a control built before, or a named widget in the window; empty: the window
  Twips place;     // an empty place leaves the size and place to code
  QString caption = {};
  QString tip = {};
  Into into = {};
  unsigned flags = 0;
};

// Builds the rows in order inside `window`.
void buildControls(QWidget* window, std::initializer_list<Control> rows);

}  // namespace platform
