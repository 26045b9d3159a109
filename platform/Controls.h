#pragma once
// The controls every window is built from. Setting a control's value in code runs its handler at
// once, as the user's action would; setting the value it already has runs nothing (except where
// a control is told to raise its handler on every assignment). Handlers are plain callbacks
// named after the events.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace platform {

using Handler = std::function<void()>;
// Button: 1 left, 2 right, 4 middle; Shift: 1 shift, 2 ctrl, 4 alt; X, Y in pixels.
using MouseHandler = std::function<void(int Button, int Shift, float X, float Y)>;

int mouseButtonCode(Qt::MouseButtons b);
int shiftCode(Qt::KeyboardModifiers m);

// Colours are COLORREF values, 0x00BBGGRR.
inline int32_t RGB(int r, int g, int b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }
inline QColor toQColor(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline int32_t fromQColor(const QColor& q) { return RGB(q.red(), q.green(), q.blue()); }

// Copies a w x h block of pixels between two RGB32 images, clipped to both (the blit the
// tablet's pixel stores use).
void CopyImageBlock(const QImage& src, int sx, int sy, QImage& dst, int dx, int dy, int w, int h);

// The program's own focus. Qt gives the focus only inside the active window, so the control that
// has the focus is kept here: SetFocus runs the lost-focus handler of the control that had it and
// the got-focus handler of the new one at once, inside the call, whichever window is active, and
// then asks Qt for the focus too. Focus moved by the user runs the same handlers; giving the focus
// to the control that has it runs nothing.
void SetFocus(QWidget* control);
QWidget* focusedControl();
// The focus handlers of a control (either may be empty).
void setFocusHandlers(QWidget* control, Handler gotFocus, Handler lostFocus);

// Mouse events of any control.
struct MouseEvents {
  MouseHandler MouseDown, MouseMove, MouseUp;
  Handler Click, DblClick;
  void onPress(QMouseEvent* e);
  void onMove(QMouseEvent* e);
  void onRelease(QWidget* self, QMouseEvent* e);
  void onDblClick(QMouseEvent* e);
};

class Label : public QLabel, public MouseEvents {
  Q_OBJECT
 public:
  explicit Label(QWidget* parent = nullptr);
  QString Caption() const { return caption_; }
  void SetCaption(const QString& c);
  Handler Change;
  bool changeOnEveryAssignment = false;

 protected:
  void mousePressEvent(QMouseEvent* e) override { onPress(e); }
  void mouseMoveEvent(QMouseEvent* e) override { onMove(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { onRelease(this, e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { onDblClick(e); }

 private:
  QString caption_;
};

class TextBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit TextBox(QWidget* parent = nullptr);
  QString Text() const { return text_; }
  void SetText(const QString& t);
  Handler Change, LostFocus, GotFocus;
  std::function<void(int16_t& KeyAscii)> KeyPress;
  bool changeOnEveryAssignment = false;

 protected:
  void focusOutEvent(QFocusEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QString text_;
  bool internal_ = false;
};

// Value: 0 unchecked, 1 checked, 2 greyed.
class CheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit CheckBox(QWidget* parent = nullptr);
  int16_t Value() const { return value_; }
  void SetValue(int16_t v);
  Handler Click;

 private:
  int16_t value_ = 0;
  bool internal_ = false;
};

// Option buttons with the same parent form one group: pressing one releases the others.
class OptionButton : public QRadioButton {
  Q_OBJECT
 public:
  explicit OptionButton(QWidget* parent = nullptr);
  bool Value() const { return value_; }
  void SetValue(bool v);
  Handler Click;

 private:
  void sync();
  bool value_ = false;
  bool internal_ = false;
};

class CommandButton : public QPushButton, public MouseEvents {
  Q_OBJECT
 public:
  explicit CommandButton(QWidget* parent = nullptr);
  QString Caption() const { return text(); }
  void SetCaption(const QString& c) { setText(c); }
  void SetValue(bool v) {
    if (v && Click) Click();
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
};

// A combo box; filling it selects nothing and runs nothing. ListIndex −1 is no selection.
class ComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit ComboBox(QWidget* parent = nullptr);
  void AddItem(const QString& item);
  void RemoveItem(int index);
  void Clear();
  int ListCount() const { return count(); }
  QString List(int index) const { return index >= 0 && index < count() ? itemText(index) : QString(); }
  int ListIndex() const { return index_; }
  void SetListIndex(int i);  // out of range: refused, returns without change
  QString Text() const { return index_ >= 0 ? itemText(index_) : editText_; }
  void SetText(const QString& t);  // selects the matching entry, if any
  Handler Click, Change;

 private:
  void syncWidget();
  int index_ = -1;
  QString editText_;
  bool internal_ = false;
};

class ListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit ListBox(QWidget* parent = nullptr);
  void AddItem(const QString& item);
  void RemoveItem(int index);
  void Clear();
  int ListCount() const { return count(); }
  QString List(int index) const { return index >= 0 && index < count() ? item(index)->text() : QString(); }
  int ListIndex() const { return index_; }
  void SetListIndex(int i);
  QString Text() const { return List(index_); }
  Handler Click, DblClick;

 private:
  void syncWidget();
  int index_ = -1;
  bool internal_ = false;
};

// A scroll bar that refuses values outside its range. Min may be greater than Max: the bar is
// then inverted (the top or left end is Min), keys, wheel, arrows and page clicks included: the
// top arrow moves the value towards Min, as on an ordinary bar.
class ScrollBar : public QScrollBar {
  Q_OBJECT
 public:
  explicit ScrollBar(Qt::Orientation o, QWidget* parent = nullptr);
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Value() const { return value_; }
  void SetMin(int v);
  void SetMax(int v);
  bool SetValue(int v);  // false (and no change) when v lies outside the range
  void SetSmallChange(int v) { setSingleStep(v); }
  void SetLargeChange(int v) { setPageStep(v); }
  Handler Change, Scroll;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void applyRange();
  void fromWidget(int v);
  void mirrorMouseStep(int action);
  bool mouseStepping_ = false;  // an arrow or the trough is held down
  int min_ = 0, max_ = 32767, value_ = 0;
  bool internal_ = false;
};

// A picture box with a persistent image: drawing goes into the image at once, the screen is
// refreshed from it. Coordinates in pixels.
class PictureBox : public QWidget, public MouseEvents {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);

  QImage& Image() {
    syncSize();
    return image_;
  }
  const QImage& Image() const {
    syncSize();
    return image_;
  }
  void SetPicture(const QImage& img);  // replaces the picture and sizes the image to it

  int32_t BackColor() const { return backColor_; }
  void SetBackColor(int32_t c);  // also clears, like Cls
  int32_t ForeColor = 0;
  int32_t FillColor = 0;
  int16_t FillStyle = 1;  // 0 solid, 1 transparent, 2..7 hatches
  int16_t DrawWidth = 1;
  float CurrentX = 0, CurrentY = 0;
  int ScaleWidth() const { return width(); }
  int ScaleHeight() const { return height(); }

  void Cls();
  // A line from (x1, y1) to (x2, y2), the end point itself not drawn.
  void Line(float x1, float y1, float x2, float y2, int32_t color);
  // A box covering both corners: outlined in `color` and filled per FillStyle/FillColor,
  // or filled entirely with `color` when `filled` (the "BF" form).
  void Box(float x1, float y1, float x2, float y2, int32_t color, bool filled);
  void Circle(float x, float y, float radius, int32_t color);
  void PSet(float x, float y, int32_t color);
  int32_t Point(float x, float y) const;  // −1 outside the image
  // Prints at CurrentX/CurrentY in ForeColor; moves CurrentY to the next line.
  void Print(const QString& text);
  int TextWidth(const QString& text) const;
  int TextHeight(const QString& text) const;
  void Refresh() { update(); }

  Handler Paint;
  Handler Resize;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override { onPress(e); }
  void mouseMoveEvent(QMouseEvent* e) override { onMove(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { onRelease(this, e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { onDblClick(e); }

 private:
  // The image follows the box's size at once, also while the box is hidden (Qt delivers a
  // hidden widget's resize events only when it is shown).
  void syncSize() const;
  mutable QImage image_;
  int32_t backColor_ = RGB(255, 255, 255);
};

// A still picture that takes clicks (title pieces, grips, toolbar icons).
class ImageBox : public QLabel, public MouseEvents {
  Q_OBJECT
 public:
  explicit ImageBox(QWidget* parent = nullptr);
  void SetPicture(const QImage& img);
  const QImage& Picture() const { return picture_; }

 protected:
  void mousePressEvent(QMouseEvent* e) override { onPress(e); }
  void mouseMoveEvent(QMouseEvent* e) override { onMove(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { onRelease(this, e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { onDblClick(e); }

 private:
  QImage picture_;
};

// A titled frame that takes the mouse (a press on it does not reach the window under it).
class Frame : public QGroupBox, public MouseEvents {
  Q_OBJECT
 public:
  explicit Frame(const QString& title, QWidget* parent = nullptr) : QGroupBox(title, parent) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override { onPress(e); }
  void mouseMoveEvent(QMouseEvent* e) override { onMove(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { onRelease(this, e); }
};

// A named image box showing the picture at its own size.
ImageBox* NewImageBox(QWidget* parent, const QString& name, const QImage& picture);

}  // namespace platform
