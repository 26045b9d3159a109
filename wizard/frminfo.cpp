#include "wizard/frminfo.h"

#include <QMouseEvent>

#include "frame/Modwindow.h"
#include "frame/Skin.h"
#include "platform/Clock.h"
#include "platform/ControlTable.h"

namespace {
constexpr int kWidth = platform::twipsToPixels(5415);
constexpr int kTextWidth = platform::twipsToPixels(4680);
constexpr int kDragSlack = 3;     // pixels the pointer may travel before a press becomes a drag
}  // namespace

frminfo::frminfo() : platform::Form(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("frminfo"));
  setWindowTitle(QStringLiteral("Tip"));
  // The tip is read and clicked, never typed into: it leaves the activation where the step's
  // click put it. A tip that took it would hand it, as it closes, to whatever window the window
  // manager picks (the main window, whose activation stops all sound), in the middle of the
  // step's actions.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowFlag(Qt::WindowDoesNotAcceptFocus);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QPalette().color(QPalette::ToolTipBase));
  setPalette(pal);
  resize(kWidth, 40);

  using namespace platform::rows;
  platform::buildControls(this, {
      control(Kind::Shape, "Shape1", {}, Unplaced, Shape1),
      label("Label1", {}, {405, 75, 4680, 195}, {}, Label1),
      image("imgTitleClose", {}, {75, 150, 195, 195}, imgTitleClose).tip("Exit"),
  });
  Shape1->setLineWidth(2);
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
  Label1->Change = [this] { Label1_Change(); };
  Label1->Click = [this] { Label1_Click(); };
  Label1->DblClick = [this] { Label1_DblClick(); };
  Label1->MouseDown = [this](int b, int, float, float) {
    if (b == 1) pressAt(QCursor::pos());
  };
  Label1->MouseMove = [this](int b, int, float, float) {
    if (b == 1) (void)dragStarted(QCursor::pos());
  };

  imgTitleClose->SetPicture(Skin::ToolWindowCloseGlyph());
  imgTitleClose->MouseDown = [this](int, int, float, float) { imgTitleClose->move(6, 11); };
  imgTitleClose->MouseUp = [this](int, int, float, float) { imgTitleClose->move(5, 10); };
  imgTitleClose->Click = [this] { imgTitleClose_Click(); };
  Label1_Change();
}

void frminfo::Form_Load() {
  // The load waits a second before the tip comes up.
  platform::pumpFor(1.0);
  Modwindow::SetTopmost(this, -1);
}

void frminfo::Label1_Change() {
  // The label grows with its text; the window keeps a 5-pixel margin above and below it.
  const int h = std::max(Label1->heightForWidth(kTextWidth), Label1->fontMetrics().height());
  Label1->resize(kTextWidth, h);
  resize(kWidth, h + 10);
  Shape1->setGeometry(0, 0, width() - 1, height() - 1);
}

void frminfo::Label1_Click() {
  if (dragged_) return;
  frminfo::unloadForm();
}

void frminfo::Label1_DblClick() { frminfo::unloadForm(); }

void frminfo::imgTitleClose_Click() { frminfo::unloadForm(); }

void frminfo::Form_Click() { Hide(); }

void frminfo::pressAt(QPoint global) {
  pressPoint_ = global;
  pressed_ = true;
  dragged_ = false;
}

bool frminfo::dragStarted(QPoint global) {
  if (!pressed_ || dragged_) return dragged_;
  if ((global - pressPoint_).manhattanLength() <= kDragSlack) return false;
  dragged_ = true;
  Modwindow::DragForm(this);
  return true;
}

void frminfo::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) pressAt(e->globalPosition().toPoint());
}

void frminfo::mouseMoveEvent(QMouseEvent* e) {
  if (e->buttons() & Qt::LeftButton) (void)dragStarted(e->globalPosition().toPoint());
}

void frminfo::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  if (!dragged_ && rect().contains(e->position().toPoint())) Form_Click();
}
