#include "core/Form1.h"
#include "platform/Product.h"

#include "frame/Modwindow.h"
#include "frame/Skin.h"
#include "platform/Clock.h"

#include <QMouseEvent>

namespace {
QWidget* teal(QWidget* parent, const QString& name, int w, int h) {
  auto* box = new QWidget(parent);
  box->setObjectName(name);
  box->resize(w, h);
  QPalette pal = box->palette();
  pal.setColor(QPalette::Window, QColor(0, 128, 128));
  box->setPalette(pal);
  box->setAutoFillBackground(true);
  return box;
}

}  // namespace

void Form1::createFrameControls() {
  resize(9315 / 15, 6525 / 15);
  Modwindow::CreateEdgesAndGrips(
      this, Winedge, Resizer, [this](int16_t i, int b, int sh, float x, float y) { Winedge_MouseDown(i, b, sh, x, y); },
      [this](int16_t i, int b, int sh, float x, float y) { Resizer_MouseDown(i, b, sh, x, y); },
      [this](int16_t i, int b, int sh, float x, float y) { Resizer_MouseUp(i, b, sh, x, y); }, true);
  for (int i = 0; i < 8; ++i) {
    const auto idx = static_cast<size_t>(i);
    Image2[idx] = platform::NewImageBox(this, QStringLiteral("Image2(%1)").arg(i), Skin::EdgeXP(i));
    Image2[idx]->hide();
  }

  // The toolbar's flat grey, the same as its raised buttons'.
  QImage strip(64, 40, QImage::Format_RGB32);
  strip.fill(QColor(192, 192, 192));
  toolbMenu = platform::NewImageBox(this, QStringLiteral("toolbMenu"), strip);

  Picture1 = teal(this, QStringLiteral("Picture1"), 111, 17);
  Image22 = platform::NewImageBox(Picture1, QStringLiteral("Image22"), Skin::TitleBackground(QSize(108, 17)));
  Image22->move(1, 0);
  Image22->setToolTip(QStringLiteral("Move"));
  Image22->setCursor(Qt::SizeAllCursor);
  Image22->MouseDown = [this](int b, int s, float x, float y) { Image22_MouseDown(b, s, x, y); };
  lblTitle = new platform::Label(Picture1);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->SetCaption(platform::ProductName + QStringLiteral("  v2.2 "));
  lblTitle->setText(lblTitle->Caption());
  QFont titleFont(QStringLiteral("Tahoma"));
  titleFont.setPointSizeF(8.25);
  titleFont.setBold(true);
  lblTitle->setFont(titleFont);
  lblTitle->setStyleSheet(QStringLiteral("color: rgb(128, 255, 255); background: transparent;"));
  lblTitle->adjustSize();
  lblTitle->move(9, 2);
  lblTitle->setToolTip(QStringLiteral("Move"));
  lblTitle->setCursor(Qt::SizeAllCursor);
  lblTitle->MouseDown = [this](int b, int s, float x, float y) { lblTitle_MouseDown(b, s, x, y); };

  Picture2 = teal(this, QStringLiteral("Picture2"), 89, 17);
  Image1 = platform::NewImageBox(Picture2, QStringLiteral("Image1"), Skin::TitleBackground(QSize(89, 17)));
  Image1->MouseDown = [this](int b, int s, float x, float y) { Image1_MouseDown(b, s, x, y); };
  struct Button {
    platform::ImageBox** slot;
    const char* name;
    Skin::TitleButton art;
    const char* tip;
    int x;
    void (Form1::*click)();
  };
  const Button buttons[] = {
      {&imgTitleHelp, "imgTitleHelp", Skin::TitleButton::Help, "Help", 10, &Form1::imgTitleHelp_Click},
      {&imgTitleMinimize, "imgTitleMinimize", Skin::TitleButton::Minimize, "Minimize", 28, &Form1::imgTitleMinimize_Click},
      {&imgTitleMaxRestore, "imgTitleMaxRestore", Skin::TitleButton::Maximize, "Maximize", 46,
       &Form1::imgTitleMaxRestore_Click},
      {&imgTitleClose, "imgTitleClose", Skin::TitleButton::Close, "Exit", 64, &Form1::imgTitleClose_Click}};
  for (const Button& b : buttons) {
    platform::ImageBox* img = platform::NewImageBox(Picture2, QString::fromLatin1(b.name), Skin::TitleButtonPicture(b.art));
    img->move(b.x, 2);
    img->setToolTip(QString::fromLatin1(b.tip));
    img->setCursor(Qt::PointingHandCursor);
    // Pressed look: one pixel right and down while held.
    img->MouseDown = [img](int, int, float, float) { img->move(img->pos() + QPoint(1, 1)); };
    img->MouseUp = [img](int, int, float, float) { img->move(img->pos() - QPoint(1, 1)); };
    const auto click = b.click;
    img->Click = [this, click] { (this->*click)(); };
    *b.slot = img;
  }
  imgTitleMaximize = platform::NewImageBox(Picture2, QStringLiteral("imgTitleMaximize"), Skin::TitleButtonPicture(Skin::TitleButton::Maximize));
  imgTitleMaximize->hide();
  imgTitleRestore = platform::NewImageBox(Picture2, QStringLiteral("imgTitleRestore"), Skin::TitleButtonPicture(Skin::TitleButton::Restore));
  imgTitleRestore->hide();
  createToolbarControls();
  LayoutTitleBar();
}

void Form1::LayoutTitleBar() {
  if (!Picture1 || !Picture2 || !toolbMenu) return;
  const int SW = width();
  const int top = TitleBarHeight < 30 ? 2 : 6;
  toolbMenu->setGeometry(26, TitleBarHeight, std::max(0, SW - 50), toolbMenu->height());
  Picture1->move(30, top);
  Picture2->move(SW - Picture2->width() - 30, top);
  Picture1->raise();
  Picture2->raise();
  for (platform::ImageBox* r : Resizer)
    if (r) r->raise();
}

void Form1::resizeEvent(QResizeEvent* e) {
  platform::Form::resizeEvent(e);
  // The frame follows every change of size, also one the desktop makes (a tiling key, say),
  // not only the grips' and the maximize button's.
  const int16_t grips = Modwindow::GripsShown == 1 ? -1 : 0;
  if (Modwindow::XPInterface()) Modwindow::LayoutEdgesXP(this, grips);
  else Modwindow::LayoutEdges3D(this, grips);
  LayoutTitleBar();
}

void Form1::mousePressEvent(QMouseEvent* e) {
  // Only presses on the window's own background: those on child boxes are theirs.
  if (childAt(e->position().toPoint())) {
    platform::Form::mousePressEvent(e);
    return;
  }
  Form_MouseDown(platform::mouseButtonCode(e->button()), platform::shiftCode(e->modifiers()),
                 static_cast<float>(e->position().x()), static_cast<float>(e->position().y()));
}

void Form1::Form_MouseDown(int Button, int Shift, float X, float Y) {
  // The right button pops the main menu, as on the tablet's frame; every button then drags.
  Picmain_MouseDown(Button, Shift, X, Y);
  Modwindow::DragForm(this);
}

void Form1::Image1_MouseDown(int, int, float, float) { Modwindow::DragForm(this); }
void Form1::Image22_MouseDown(int, int, float, float) { Modwindow::DragForm(this); }
void Form1::lblTitle_MouseDown(int, int, float, float) { Modwindow::DragForm(this); }
void Form1::Winedge_MouseDown(int16_t, int, int, float, float) { Modwindow::DragForm(this); }

void Form1::Resizer_MouseDown(int16_t, int, int, float, float) { ResizeStartPoint = QCursor::pos(); }

void Form1::Resizer_MouseUp(int16_t Index, int, int, float, float) {
  Modwindow::ResizeByGrip(this, ResizeStartPoint, QCursor::pos(), Index);
  platform::DoEvents();
}

void Form1::imgTitleHelp_Click() { Cmdhelp_Click(); }
void Form1::imgTitleMinimize_Click() { showMinimized(); }
void Form1::imgTitleMaxRestore_Click() { Modwindow::ToggleMaximize(this); }
void Form1::imgTitleClose_Click() { Command3_Click(); }
