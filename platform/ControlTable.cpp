/*
 * Turns a table of control rows into live Qt widgets inside a window. For each row it finds the
 * parent by object name, creates the widget, applies the row's settings and last stores the
 * pointer in the row's slot. Rows run in order, so a parent must come before its children, and
 * later siblings lie over earlier ones. A wrong table ends the program through qFatal.
 */
#include "platform/ControlTable.h"

#include <QGroupBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

#include "platform/Controls.h"

namespace platform {

namespace {

class RaisedButton : public CommandButton {
 public:
  using CommandButton::CommandButton;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    CommandButton::mousePressEvent(e);
    // Must follow the base call: Qt's button code ignores presses other than the left one, and an
    // ignored event travels on to the parent.
    e->accept();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    CommandButton::mouseReleaseEvent(e);
    e->accept();
  }
};

// A new control with its caption, if the row gives one.
template <class W, class Setter>
W* captioned(W* w, const QString& caption, Setter set) {
  if (!caption.isEmpty()) (w->*set)(caption);
  return w;
}

QWidget* make(Kind kind, QWidget* parent, const QString& caption) {
  switch (kind) {
    case Kind::Label: return captioned(new Label(parent), caption, &Label::SetCaption);
    case Kind::TextBox: return captioned(new TextBox(parent), caption, &TextBox::SetText);
    case Kind::TextArea: return captioned(new QPlainTextEdit(parent), caption, &QPlainTextEdit::setPlainText);
    case Kind::CheckBox: return captioned(new CheckBox(parent), caption, &CheckBox::setText);
    case Kind::OptionButton: return captioned(new OptionButton(parent), caption, &OptionButton::setText);
    case Kind::CommandButton: return captioned(new CommandButton(parent), caption, &CommandButton::SetCaption);
    case Kind::RaisedButton: return captioned(new RaisedButton(parent), caption, &CommandButton::SetCaption);
    case Kind::ComboBox: return new ComboBox(parent);
    case Kind::ListBox: return new ListBox(parent);
    case Kind::PictureBox: return new PictureBox(parent);
    case Kind::ImageBox: return new ImageBox(parent);
    case Kind::Frame: return new Frame(caption, parent);
    case Kind::Group: return new QGroupBox(caption, parent);
    case Kind::Panel: return new QWidget(parent);
    case Kind::VScrollBar: return new ScrollBar(Qt::Vertical, parent);
    case Kind::HScrollBar: return new ScrollBar(Qt::Horizontal, parent);
    case Kind::ToolButton: return captioned(new QToolButton(parent), caption, &QToolButton::setText);
    case Kind::Shape: {
      auto* shape = new QFrame(parent);
      shape->setFrameShape(QFrame::Box);
      shape->setAttribute(Qt::WA_TransparentForMouseEvents);
      return shape;
    }
    case Kind::Tabs: return new QTabWidget(parent);
    case Kind::Page: {
      auto* tabs = qobject_cast<QTabWidget*>(parent);
      if (!tabs) qFatal("control table: a page's parent is no tab control");
      // Made without a parent because addTab takes ownership and places the page itself.
      auto* page = new QWidget;
      tabs->addTab(page, caption);
      return page;
    }
  }
  return nullptr;
}

QWidget* parentOf(QWidget* window, const QString& name) {
  if (name.isEmpty()) return window;
  // Searches all descendants, not just direct children, so a control inside a tab page or frame
  // can be a parent too.
  QWidget* p = window->findChild<QWidget*>(name);
  if (!p) qFatal("control table: no parent \"%s\"", qPrintable(name));
  return p;
}

}  // namespace

void buildControls(QWidget* window, std::initializer_list<Control> rows) {
  for (const Control& row : rows) {
    QWidget* w = make(row.kind, parentOf(window, row.parent), row.caption);
    w->setObjectName(row.name);
    if (!row.tooltip.isEmpty()) w->setToolTip(row.tooltip);
    if (row.textFont) w->setFont(*row.textFont);
    // A fitted row such as {150, 300} is not empty: it goes to pixel (10, 20) with size 0 x 0, and
    // adjustSize below gives it its size.
    if (!row.place.isEmpty()) w->setGeometry(row.place.pixels());
    // An explicit hide also lasts when the window is shown later, which would otherwise show its
    // children.
    if (row.flags & Hidden) w->hide();
    if (row.flags & Disabled) w->setEnabled(false);
    if (row.flags & Tracking) w->setMouseTracking(true);
    if (row.flags & Stretched) {
      // On a control of another class the flag has no effect.
      if (auto* image = qobject_cast<ImageBox*>(w)) image->setScaledContents(true);
    }
    if (row.flags & FitText) {
      if (row.place.width || row.place.height)
        qFatal("control table: \"%s\" has a size and fits its text", qPrintable(row.name));
      w->adjustSize();
    }
    // A row without a slot passes.
    if (!row.into.fill(w)) qFatal("control table: \"%s\" is not of its slot's class", qPrintable(row.name));
  }
}

ImageBox* NewImageBox(QWidget* parent, const QString& name, const QImage& picture) {
  ImageBox* b = nullptr;
  // Unplaced skips setGeometry, so the box stays at the parent's top left corner until the caller
  // moves it. If the parent is already visible, the caller must also show the box.
  buildControls(parent, {rows::image(name, {}, Unplaced, b).stretched()});
  b->SetPicture(picture);
  b->resize(picture.size());
  return b;
}

}  // namespace platform
