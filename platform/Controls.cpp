/*
 * Wraps Qt widgets so that the program's handlers run alike for changes made by the user and by
 * code. Many controls keep their own copy of the value: a setter stores it, raises internal_ while
 * it updates the widget so that Qt's signal is ignored, and then runs the handler itself, while
 * user input comes in through the signal. A handler is often copied to a local first, because it
 * may replace itself or destroy the control. Focus is tracked separately from Qt's, as one
 * program-wide control. PictureBox draws into an image that lasts between paints and is fitted to
 * the widget's size before use.
 */
#include "platform/Controls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionSlider>
#include <cmath>
#include <cstring>

namespace platform {

namespace {
struct FocusHandlers {
  Handler got, lost;
};

QHash<const QWidget*, FocusHandlers>& focusHandlers() {
  static QHash<const QWidget*, FocusHandlers> h;
  return h;
}

// Becomes null by itself when the focused widget is destroyed, so no lost handler is run for a
// control that is gone.
QPointer<QWidget>& logicalFocus() {
  static QPointer<QWidget> f;
  return f;
}

void runFocusHandler(const QWidget* w, bool got) {
  const auto it = focusHandlers().constFind(w);
  if (it == focusHandlers().constEnd()) return;
  Handler h = got ? it->got : it->lost;  // the handler may replace the entry
  if (h) h();
}

void moveLogicalFocus(QWidget* to) {
  QWidget* from = logicalFocus().data();
  if (from == to) return;
  // Stored before the handlers run, so they already see the new focus. If the lost handler moves
  // the focus elsewhere or destroys the new control, the check below fails and its got handler is
  // skipped.
  logicalFocus() = to;
  if (from) runFocusHandler(from, false);
  if (to && logicalFocus() == to) runFocusHandler(to, true);
}

// Follows the focus the user moves, also into another window of the program.
void followApplicationFocus() {
  static bool following = false;
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // Without an application object nothing is connected and the flag stays false, so a later call
  // tries again; once connected, it is not connected twice.
  if (following || !app) return;
  following = true;
  QObject::connect(app, &QApplication::focusChanged, app, [](QWidget*, QWidget* now) {
    if (now) {
      moveLogicalFocus(now);
      return;
    }
    // Another window of the program became active with nothing focused in it; a switch to
    // another program leaves the focus where it was.
    QWidget* had = logicalFocus().data();
    QWidget* active = QApplication::activeWindow();
    if (had && active && active != had->window()) moveLogicalFocus(nullptr);
  });
}
}  // namespace

void SetFocus(QWidget* control) {
  if (!control) return;
  followApplicationFocus();
  // Moved ahead of Qt's own focus, so the handlers run at once even if the window is not active
  // yet. The focus event that follows finds the same control and runs nothing again.
  moveLogicalFocus(control);
  control->setFocus(Qt::OtherFocusReason);
}

QWidget* focusedControl() { return logicalFocus().data(); }

namespace {
// Focus events that reach a control with handlers move the program's focus too (a window
// activated again gives no new focus, and a switch to another program takes none away).
class FocusEvents : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
      const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
      const bool windowOnly = why == Qt::ActiveWindowFocusReason || why == Qt::PopupFocusReason;
      if (e->type() == QEvent::FocusIn) moveLogicalFocus(w);
      else if (!windowOnly && logicalFocus() == w) moveLogicalFocus(nullptr);
    }
    // Returns false, so the control still gets the event.
    return QObject::eventFilter(o, e);
  }
};
}  // namespace

void setFocusHandlers(QWidget* control, Handler gotFocus, Handler lostFocus) {
  if (!control) return;
  followApplicationFocus();
  const bool known = focusHandlers().contains(control);
  focusHandlers()[control] = FocusHandlers{std::move(gotFocus), std::move(lostFocus)};
  // A second call for the same control just swaps its handlers; another filter and another cleanup
  // connection would be redundant.
  if (known) return;
  control->installEventFilter(new FocusEvents(control));
  // The table is keyed by the bare address, so the entry has to go with the control; otherwise a
  // new widget at that address would inherit its handlers. The pointer serves as a key and is not
  // followed.
  QObject::connect(control, &QObject::destroyed, [control] { focusHandlers().remove(control); });
}

// One bit per button, so left and middle together give 1 + 4 = 5. Presses and releases pass the
// single button that changed, moves pass those held down.
int mouseButtonCode(Qt::MouseButtons b) {
  int code = 0;
  if (b & Qt::LeftButton) code |= 1;
  if (b & Qt::RightButton) code |= 2;
  if (b & Qt::MiddleButton) code |= 4;
  return code;
}

// Bits add up as well: Shift with Ctrl gives 3, with Alt added 7.
int shiftCode(Qt::KeyboardModifiers m) {
  int code = 0;
  if (m & Qt::ShiftModifier) code |= 1;
  if (m & Qt::ControlModifier) code |= 2;
  if (m & Qt::AltModifier) code |= 4;
  return code;
}

void MouseEvents::onPress(QMouseEvent* e) {
  if (MouseDown)
    MouseDown(mouseButtonCode(e->button()), shiftCode(e->modifiers()), static_cast<float>(e->position().x()),
              static_cast<float>(e->position().y()));
}

void MouseEvents::onMove(QMouseEvent* e) {
  if (MouseMove)
    MouseMove(mouseButtonCode(e->buttons()), shiftCode(e->modifiers()), static_cast<float>(e->position().x()),
              static_cast<float>(e->position().y()));
}

void MouseEvents::onRelease(QWidget* self, QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  // Copy the handlers: a handler may unload the window that owns this control.
  MouseHandler up = MouseUp;
  Handler click = Click;
  // Worked out before the handlers run, since self may be gone after them. On a button 80 pixels
  // wide x runs from 0 to 79, so a release at 80 is no click.
  const bool inside = self->rect().contains(p);
  if (up)
    up(mouseButtonCode(e->button()), shiftCode(e->modifiers()), static_cast<float>(e->position().x()),
       static_cast<float>(e->position().y()));
  if (inside && e->button() == Qt::LeftButton && click) click();
}

void MouseEvents::onDblClick(QMouseEvent* e) {
  Handler dbl = DblClick;
  if (dbl) dbl();
  // Qt delivers the second press of a double click as a double-click event instead of a press, so
  // MouseDown has to be raised from here.
  onPress(e);
}

// Copies a block of pixels, cutting off whatever lies outside either image. Both images must be
// Format_RGB32, as the copy counts on 4 bytes a pixel; with another format, or nothing left after
// the cuts, dst stays untouched.
void CopyImageBlock(const QImage& src, int sx, int sy, QImage& dst, int dx, int dy, int w, int h) {
  if (src.format() != QImage::Format_RGB32 || dst.format() != QImage::Format_RGB32) return;
  // A cut at one image's edge shifts the start in the other by the same amount: sx = -3, dx = 5, w
  // = 10 becomes sx = 0, dx = 8, w = 7. The source is cut first; the destination cuts below can
  // only raise sx and sy, so all four starts end at zero or more.
  if (sx < 0) { w += sx; dx -= sx; sx = 0; }
  if (sy < 0) { h += sy; dy -= sy; sy = 0; }
  if (dx < 0) { w += dx; sx -= dx; dx = 0; }
  if (dy < 0) { h += dy; sy -= dy; dy = 0; }
  w = std::min({w, src.width() - sx, dst.width() - dx});
  h = std::min({h, src.height() - sy, dst.height() - dy});
  if (w <= 0 || h <= 0) return;
  for (int y = 0; y < h; ++y)
    std::memcpy(dst.scanLine(dy + y) + static_cast<ptrdiff_t>(dx) * 4, src.constScanLine(sy + y) + static_cast<ptrdiff_t>(sx) * 4,
                static_cast<size_t>(w) * 4);
}

// ---- Label

Label::Label(QWidget* parent) : QLabel(parent) {}

void Label::SetCaption(const QString& c) {
  // Assigning the same caption does nothing unless changeOnEveryAssignment is set; then Change
  // runs for it too.
  const bool changed = c != caption_;
  if (!changed && !changeOnEveryAssignment) return;
  caption_ = c;
  setText(c);
  Handler h = Change;
  if (h) h();
}

// ---- TextBox

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (internal_ || t == text_) return;
    // Stored before Change runs, so the handler reads the text just typed.
    text_ = t;
    Handler h = Change;
    if (h) h();
  });
}

void TextBox::SetText(const QString& t) {
  const bool changed = t != text_;
  if (!changed && !changeOnEveryAssignment) return;
  text_ = t;
  // Silences textChanged even when the line edit alters the text, for instance by cutting it to
  // its maximum length, so Change runs once, from here.
  internal_ = true;
  setText(t);
  internal_ = false;
  Handler h = Change;
  if (h) h();
}

void TextBox::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  Handler h = LostFocus;
  if (h) h();
}

void TextBox::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  Handler h = GotFocus;
  if (h) h();
}

void TextBox::keyPressEvent(QKeyEvent* e) {
  if (KeyPress && !e->text().isEmpty()) {
    // Only the low byte of the first character is passed: U+0141 arrives as 65. Keys that produce
    // no text, such as the arrows, skip the handler and go straight to the line edit. Apart from
    // the zero check, what the handler leaves in ascii has no effect, since the original event is
    // passed on.
    int16_t ascii = static_cast<int16_t>(e->text().at(0).unicode() & 0xFF);
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) ascii = 13;
    KeyPress(ascii);
    if (ascii == 0) return;  // the handler swallowed the key
  }
  QLineEdit::keyPressEvent(e);
}

// ---- CheckBox

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent) {
  setTristate(false);
  connect(this, &QCheckBox::stateChanged, this, [this](int state) {
    if (internal_) return;
    const int16_t v = state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
    if (v == value_) return;
    value_ = v;
    Handler h = Click;
    if (h) h();
  });
}

// Takes 0 for unchecked, 1 for checked and 2 for the greyed middle state; other values are
// ignored. Click runs for a change made by code as well as for one by the user.
void CheckBox::SetValue(int16_t v) {
  if (v < 0 || v > 2 || v == value_) return;
  value_ = v;
  internal_ = true;
  setCheckState(v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
  internal_ = false;
  Handler h = Click;
  if (h) h();
}

// ---- OptionButton

OptionButton::OptionButton(QWidget* parent) : QRadioButton(parent) {
  // Qt's own grouping is off because SetValue keeps the group itself. A click then toggles the
  // button, so clicking one that is already on would turn it off; the handler below puts it back.
  setAutoExclusive(false);
  connect(this, &QRadioButton::clicked, this, [this](bool) {
    if (internal_) return;
    if (value_) {
      sync();  // pressing the pressed one keeps it pressed
      return;
    }
    SetValue(true);
  });
}

void OptionButton::sync() {
  internal_ = true;
  setChecked(value_);
  internal_ = false;
}

void OptionButton::SetValue(bool v) {
  // Turning a button off runs no Click and may leave the group with none chosen.
  if (v == value_) return;
  value_ = v;
  sync();
  if (v) {
    if (QWidget* p = parentWidget())
      for (OptionButton* o : p->findChildren<OptionButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (o != this && o->value_) {
          o->value_ = false;
          o->sync();
        }
    Handler h = Click;
    if (h) h();
  }
}

// ---- CommandButton

CommandButton::CommandButton(QWidget* parent) : QPushButton(parent) { setFocusPolicy(Qt::TabFocus); }

void CommandButton::mousePressEvent(QMouseEvent* e) {
  QPushButton::mousePressEvent(e);
  onPress(e);
}

void CommandButton::mouseMoveEvent(QMouseEvent* e) {
  QPushButton::mouseMoveEvent(e);
  onMove(e);
}

void CommandButton::mouseReleaseEvent(QMouseEvent* e) {
  // The click comes from our release handling; Qt's own clicked signal is not used.
  setDown(false);
  onRelease(this, e);
}

// ---- ComboBox

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
  connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
    if (internal_) return;
    if (i == index_) return;
    // Updated before Click, so the handler reads the new selection.
    index_ = i;
    Handler h = Click;
    if (h) h();
  });
}

void ComboBox::syncWidget() {
  internal_ = true;
  setCurrentIndex(index_);
  internal_ = false;
}

void ComboBox::AddItem(const QString& item) {
  internal_ = true;
  addItem(item);
  internal_ = false;
  syncWidget();  // Qt selects the first entry added; we keep the selection we had
}

void ComboBox::RemoveItem(int index) {
  if (index < 0 || index >= count()) return;
  internal_ = true;
  removeItem(index);
  internal_ = false;
  // With entry 4 selected, removing entry 2 makes the selection 3, the same item as before;
  // removing entry 4 itself leaves none, -1. Neither case runs Click.
  if (index_ == index) index_ = -1;
  else if (index_ > index) --index_;
  syncWidget();
}

void ComboBox::Clear() {
  internal_ = true;
  clear();
  internal_ = false;
  index_ = -1;
  editText_.clear();
}

void ComboBox::SetListIndex(int i) {
  // -1 is accepted and deselects, which runs Click like any other change.
  if (i < -1 || i >= count() || i == index_) return;
  index_ = i;
  syncWidget();
  Handler h = Click;
  if (h) h();
}

void ComboBox::SetText(const QString& t) {
  // The match is exact and minds upper and lower case. Text found in the list selects that entry
  // and runs Click; other text is kept in editText_ and runs Change, with the selected index left
  // alone.
  const int i = findText(t);
  if (i >= 0) {
    SetListIndex(i);
    return;
  }
  if (t == editText_ && index_ < 0) return;
  editText_ = t;
  Handler h = Change;
  if (h) h();
}

// ---- ListBox

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
  connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
    if (internal_ || row == index_) return;
    index_ = row;
    Handler h = Click;
    if (h) h();
  });
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
    Handler h = DblClick;
    if (h) h();
  });
}

void ListBox::syncWidget() {
  internal_ = true;
  setCurrentRow(index_);
  // Without a current row nothing may stay highlighted either.
  if (index_ < 0) clearSelection();
  internal_ = false;
}

void ListBox::AddItem(const QString& text) {
  internal_ = true;
  addItem(text);
  internal_ = false;
  syncWidget();
}

void ListBox::RemoveItem(int index) {
  if (index < 0 || index >= count()) return;
  internal_ = true;
  // takeItem gives up ownership, so the item is deleted here. Qt may move the current row
  // meanwhile, which internal_ keeps from counting as a click.
  delete takeItem(index);
  internal_ = false;
  if (index_ == index) index_ = -1;
  else if (index_ > index) --index_;
  syncWidget();
}

void ListBox::Clear() {
  internal_ = true;
  clear();
  internal_ = false;
  index_ = -1;
}

void ListBox::SetListIndex(int i) {
  if (i < -1 || i >= count() || i == index_) return;
  index_ = i;
  syncWidget();
  Handler h = Click;
  if (h) h();
}

// ---- ScrollBar

ScrollBar::ScrollBar(Qt::Orientation o, QWidget* parent) : QScrollBar(o, parent) {
  applyRange();
  connect(this, &QScrollBar::valueChanged, this, [this](int v) { fromWidget(v); });
  connect(this, &QScrollBar::sliderReleased, this, [this] {
    // Dragging the slider runs Scroll for each new value; Change follows once on release, even if
    // the slider is back where it started.
    Handler h = Change;
    if (h) h();
  });
  connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { mirrorMouseStep(action); });
}

// Qt's inverted controls turn keys and wheel round but not the arrows and the trough: a step
// the mouse asks for on an inverted bar goes the other way here. The slider position already
// holds the step; the value is still the one before it.
void ScrollBar::mirrorMouseStep(int action) {
  if (!mouseStepping_ || min_ <= max_) return;
  switch (action) {
    case SliderSingleStepAdd:
    case SliderSingleStepSub:
    case SliderPageStepAdd:
    case SliderPageStepSub:
      // With the value at 50 and the position already stepped to 51, this sets 50 - (51 - 50) =
      // 49, held within the range.
      setSliderPosition(std::clamp(value() - (sliderPosition() - value()), minimum(), maximum()));
      break;
    default:
      break;
  }
}

void ScrollBar::mousePressEvent(QMouseEvent* e) {
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  const QStyle::SubControl hit = style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, e->position().toPoint(), this);
  // Tested before the base call, which performs the first step at once. The flag then stays up for
  // the repeated steps while the button is held, until the release.
  mouseStepping_ = hit == QStyle::SC_ScrollBarAddLine || hit == QStyle::SC_ScrollBarSubLine ||
                   hit == QStyle::SC_ScrollBarAddPage || hit == QStyle::SC_ScrollBarSubPage;
  QScrollBar::mousePressEvent(e);
}

void ScrollBar::mouseReleaseEvent(QMouseEvent* e) {
  QScrollBar::mouseReleaseEvent(e);
  mouseStepping_ = false;
}

void ScrollBar::applyRange() {
  internal_ = true;
  const bool inverted = min_ > max_;
  // Qt needs the smaller end first: a bar from 100 to 0 gets the range 0 to 100 and an inverted
  // look. Setting the range can move Qt's value, so this is done with internal_ raised and the
  // stored value is put back afterwards.
  setRange(std::min(min_, max_), std::max(min_, max_));
  setInvertedAppearance(inverted);
  // A scroll bar's keys and wheel are already "inverted" by default (up lowers the value);
  // an inverted bar turns them round.
  setInvertedControls(!inverted);
  setValue(value_);
  internal_ = false;
}

void ScrollBar::fromWidget(int v) {
  if (internal_ || v == value_) return;
  value_ = v;
  Handler h = isSliderDown() ? Scroll : Change;
  if (h) h();
}

void ScrollBar::SetMin(int v) {
  min_ = v;
  const int lo = std::min(min_, max_), hi = std::max(min_, max_);
  const int old = value_;
  // Keeps the value between the two ends, whichever is larger: with 0 to 10 and the value at 0,
  // SetMin(5) moves it to 5 and runs Change. When both ends are to change, the value is fitted
  // after each call.
  value_ = std::clamp(value_, lo, hi);
  applyRange();
  if (value_ != old && Change) Change();
}

void ScrollBar::SetMax(int v) {
  max_ = v;
  const int lo = std::min(min_, max_), hi = std::max(min_, max_);
  const int old = value_;
  // Fitted to the new range as in SetMin, with Change only if the value had to move.
  value_ = std::clamp(value_, lo, hi);
  applyRange();
  if (value_ != old && Change) Change();
}

bool ScrollBar::SetValue(int v) {
  // Refuses a value outside the range instead of clamping it. True means the value now holds, even
  // if it was already set and no Change ran.
  if (v < std::min(min_, max_) || v > std::max(min_, max_)) return false;
  if (v == value_) return true;
  value_ = v;
  internal_ = true;
  setValue(v);
  internal_ = false;
  Handler h = Change;
  if (h) h();
  return true;
}

// ---- PictureBox

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
  // Tells Qt not to clear the background first, as paintEvent covers the whole exposed area from
  // the image.
  setAttribute(Qt::WA_OpaquePaintEvent);
  image_ = QImage(1, 1, QImage::Format_RGB32);
  image_.fill(toQColor(backColor_));
}

void PictureBox::SetPicture(const QImage& img) {
  // The size is left as it comes; the next syncSize cuts the image or pads it with the back colour
  // to fit the widget.
  image_ = img.convertToFormat(QImage::Format_RGB32);
  update();
}

void PictureBox::SetBackColor(int32_t c) {
  backColor_ = c;
  // A new back colour wipes the drawing and puts the drawing position back at the top left.
  Cls();
}

void PictureBox::Cls() {
  syncSize();
  image_.fill(toQColor(backColor_));
  CurrentX = CurrentY = 0;
  update();
}

namespace {
// Drawing coordinates are pixels already; a fraction goes to the nearest one.
int toPixel(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

// Style 1 and any number not listed mean no fill.
Qt::BrushStyle hatch(int16_t style) {
  switch (style) {
    case 0: return Qt::SolidPattern;
    case 2: return Qt::HorPattern;
    case 3: return Qt::VerPattern;
    case 4: return Qt::FDiagPattern;
    case 5: return Qt::BDiagPattern;
    case 6: return Qt::CrossPattern;
    case 7: return Qt::DiagCrossPattern;
    default: return Qt::NoBrush;
  }
}
}  // namespace

void PictureBox::Line(float x1, float y1, float x2, float y2, int32_t color) {
  syncSize();
  // At width 1 the end point is not drawn, so a line of no length leaves no mark; wider lines go
  // through QPainter with round ends.
  const int ax = toPixel(x1), ay = toPixel(y1), bx = toPixel(x2), by = toPixel(y2);
  const int w = std::max<int>(1, DrawWidth);
  if (w == 1) {
    // Bresenham, leaving out the end point.
    int x = ax, y = ay;
    const int dx = std::abs(bx - ax), dy = -std::abs(by - ay);
    const int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    // dy is kept negative, so err balances both axes. From (0,0) to (3,1) it starts at 3 - 1 = 2
    // and the pixels set are (0,0), (1,0) and (2,1).
    int err = dx + dy;
    const QRgb rgb = toQColor(color).rgb();
    while (!(x == bx && y == by)) {
      if (x >= 0 && y >= 0 && x < image_.width() && y < image_.height()) image_.setPixel(x, y, rgb);
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
  } else {
    QPainter p(&image_);
    p.setPen(QPen(toQColor(color), w, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(ax, ay, bx, by);
  }
  CurrentX = x2;
  CurrentY = y2;
  update();
}

void PictureBox::Box(float x1, float y1, float x2, float y2, int32_t color, bool filled) {
  syncSize();
  // Both corners belong to the box: (2,3) to (5,7) covers 4 by 5 pixels.
  const QRect r = QRect(QPoint(toPixel(x1), toPixel(y1)), QPoint(toPixel(x2), toPixel(y2))).normalized();
  if (filled) {
    QPainter p(&image_);
    p.fillRect(r, toQColor(color));
  } else {
    QPainter p(&image_);
    const Qt::BrushStyle bs = hatch(FillStyle);
    if (bs != Qt::NoBrush) p.fillRect(r, QBrush(toQColor(FillColor), bs));
    const int w = std::max<int>(1, DrawWidth);
    const QColor c = toQColor(color);
    p.fillRect(QRect(r.left(), r.top(), r.width(), w), c);
    // Borders grow inwards: with w = 2 and the bottom row at 7, rows 6 and 7 are painted.
    p.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), c);
    p.fillRect(QRect(r.left(), r.top(), w, r.height()), c);
    p.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), c);
  }
  CurrentX = x2;
  CurrentY = y2;
  update();
}

void PictureBox::Circle(float x, float y, float radius, int32_t color) {
  syncSize();
  QPainter p(&image_);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(toQColor(color), std::max<int>(1, DrawWidth)));
  const Qt::BrushStyle bs = hatch(FillStyle);
  p.setBrush(bs == Qt::NoBrush ? QBrush() : QBrush(toQColor(FillColor), bs));
  p.drawEllipse(QPointF(x, y), radius, radius);
  // The centre becomes the drawing position, not a point on the rim.
  CurrentX = x;
  CurrentY = y;
  update();
}

void PictureBox::PSet(float x, float y, int32_t color) {
  syncSize();
  const int ix = toPixel(x), iy = toPixel(y);
  if (ix >= 0 && iy >= 0 && ix < image_.width() && iy < image_.height()) image_.setPixel(ix, iy, toQColor(color).rgb());
  CurrentX = x;
  CurrentY = y;
  update();
}

int32_t PictureBox::Point(float x, float y) const {
  syncSize();
  const int ix = toPixel(x), iy = toPixel(y);
  // Outside the image there is no colour to give, so the answer is -1.
  if (ix < 0 || iy < 0 || ix >= image_.width() || iy >= image_.height()) return -1;
  return fromQColor(QColor(image_.pixel(ix, iy)));
}

void PictureBox::Print(const QString& text) {
  syncSize();
  QPainter p(&image_);
  p.setFont(font());
  p.setPen(toQColor(ForeColor));
  const QFontMetrics fm(font());
  // drawText places the baseline, so the ascent is added to make CurrentY the top of the line. The
  // position then moves to the left edge, one line height down.
  p.drawText(QPointF(CurrentX, CurrentY + fm.ascent()), text);
  CurrentX = 0;
  CurrentY += static_cast<float>(fm.height());
  update();
}

int PictureBox::TextWidth(const QString& text) const { return QFontMetrics(font()).horizontalAdvance(text); }

int PictureBox::TextHeight(const QString& text) const {
  (void)text;
  return QFontMetrics(font()).height();
}

void PictureBox::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  syncSize();
  // Only what needs it: the play cursor repaints a strip many times a second.
  p.drawImage(e->rect(), image_, e->rect());
  Handler h = Paint;
  if (h) h();
}

void PictureBox::syncSize() const {
  // At least one pixel each way, so a widget of no size still has an image that can be painted on.
  const QSize sz = size().expandedTo(QSize(1, 1));
  if (sz == image_.size()) return;
  // What the image held stays at the top left; new area takes the back colour.
  QImage next(sz, QImage::Format_RGB32);
  next.fill(toQColor(backColor_));
  QPainter p(&next);
  p.drawImage(0, 0, image_);
  // Ended before the assignment, because copying an image that is still being painted on costs a
  // deep copy.
  p.end();
  image_ = next;
}

void PictureBox::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Fitted before Resize runs, so the handler draws on an image of the new size.
  syncSize();
  Handler h = Resize;
  if (h) h();
}

// ---- ImageBox

ImageBox::ImageBox(QWidget* parent) : QLabel(parent) {}

void ImageBox::SetPicture(const QImage& img) {
  // The image is kept next to the pixmap made from it for display.
  picture_ = img;
  setPixmap(QPixmap::fromImage(img));
}

}  // namespace platform
