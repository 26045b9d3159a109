#pragma once
// One way to declare a window's controls: a table with one row per control (kind, object name,
// parent, place and size in twips, caption, tooltip, the member it fills), built in order by one
// builder. Rows are written with the shapes of platform::rows and the modifiers of Control, so
// a row reads without counting fields. A window's constructor is its table plus what is special
// about it; handlers are attached in code after the build, so the design values the table sets
// run none.
#include <QFont>
#include <QRect>
#include <QString>
#include <algorithm>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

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
  FitText = 16,   // sized to its text, in its font, once built; the place gives its left and top
};

// No place: code places and sizes the control, or it is never seen.
inline constexpr Twips Unplaced{};

struct Control {
  Kind kind;
  QString name;    // the object name; later rows name their parent by it
  QString parent;  // a control built before, or a named widget in the window; empty: the window
  Twips place;     // an empty place leaves the size and place to code
  QString caption = {};
  QString tooltip = {};
  Into into = {};
  unsigned flags = 0;
  std::optional<QFont> textFont = {};  // set before the control is fitted to its text

  // What a row adds to its shape, by name.
  Control& tip(const QString& text) { tooltip = text; return *this; }
  Control& hidden(bool on = true) { if (on) flags |= Hidden; return *this; }
  Control& disabled(bool on = true) { if (on) flags |= Disabled; return *this; }
  Control& tracking(bool on = true) { if (on) flags |= Tracking; return *this; }
  Control& stretched(bool on = true) { if (on) flags |= Stretched; return *this; }
  Control& fit() { flags |= FitText; return *this; }
  Control& font(const QFont& f) { textFont = f; return *this; }
};

// The common shapes, for a table that says `using namespace platform::rows;`. `place` is in twips;
// `{left, top}` with fit() sizes the control to its text.
namespace rows {
using platform::Kind;
using platform::Unplaced;

inline Control control(Kind kind, const QString& name, const QString& parent, Twips place, Into into = {}) {
  return {kind, name, parent, place, {}, {}, std::move(into)};
}
inline Control label(const QString& name, const QString& parent, Twips place, const QString& caption = {},
                     Into into = {}) {
  return {Kind::Label, name, parent, place, caption, {}, std::move(into)};
}
inline Control textBox(const QString& name, const QString& parent, Twips place, const QString& text, Into into) {
  return {Kind::TextBox, name, parent, place, text, {}, std::move(into)};
}
inline Control button(const QString& name, const QString& parent, Twips place, const QString& caption, Into into) {
  return {Kind::CommandButton, name, parent, place, caption, {}, std::move(into)};
}
inline Control checkBox(const QString& name, const QString& parent, Twips place, const QString& caption, Into into) {
  return {Kind::CheckBox, name, parent, place, caption, {}, std::move(into)};
}
inline Control option(const QString& name, const QString& parent, Twips place, const QString& caption, Into into) {
  return {Kind::OptionButton, name, parent, place, caption, {}, std::move(into)};
}
inline Control image(const QString& name, const QString& parent, Twips place, Into into) {
  return {Kind::ImageBox, name, parent, place, {}, {}, std::move(into)};
}
// A picture store: an image box of the window that only holds a picture for code to copy.
inline Control hiddenImage(const QString& name, Into into) {
  return image(name, {}, Unplaced, std::move(into)).hidden();
}
inline Control picture(const QString& name, const QString& parent, Twips place, Into into) {
  return {Kind::PictureBox, name, parent, place, {}, {}, std::move(into)};
}
inline Control panel(const QString& name, const QString& parent, Twips place, Into into = {}) {
  return {Kind::Panel, name, parent, place, {}, {}, std::move(into)};
}
// A titled frame that takes the mouse.
inline Control frame(const QString& name, const QString& parent, Twips place, const QString& title, Into into) {
  return {Kind::Frame, name, parent, place, title, {}, std::move(into)};
}
// A titled frame that leaves presses to the window under it.
inline Control group(const QString& name, const QString& parent, Twips place, const QString& title, Into into = {}) {
  return {Kind::Group, name, parent, place, title, {}, std::move(into)};
}
// A page of the tab control `tabs`, with its tab's text.
inline Control page(const QString& name, const QString& tabs, const QString& caption, Into into = {}) {
  return {Kind::Page, name, tabs, Unplaced, caption, {}, std::move(into)};
}

}  // namespace rows

// Builds the rows in order inside `window`.
void buildControls(QWidget* window, std::initializer_list<Control> rows);

}  // namespace platform
