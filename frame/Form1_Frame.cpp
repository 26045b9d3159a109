/*
 * Builds the window's frame (edges, resize grips, title box, title-button box and toolbar strip)
 * and turns presses on it into moves, resizes and commands. createFrameControls makes the pieces
 * and wires their handlers, then LayoutTitleBar places the boxes, as it does again on each resize
 * event. Presses on the edges, the title or the bare window end in Modwindow::DragForm. A grip
 * works in two steps that share ResizeStartPoint: the press stores the cursor position and the
 * release resizes from it.
 */
#include "core/Form1.h"
#include "platform/Product.h"

#include "frame/Modwindow.h"
#include "frame/Skin.h"
#include "platform/Clock.h"
#include "platform/ControlTable.h"

#include <QMouseEvent>

void Form1::createFrameControls() {
  // At 15 twips to the pixel, 9315 x 6525 is the 621 x 435 that createTabletControls also sets.
  resize(platform::twipsToPixels(9315), platform::twipsToPixels(6525));
  Modwindow::CreateEdgesAndGrips(
      this, Winedge, Resizer, [this](int16_t i, int b, int sh, float x, float y) { Winedge_MouseDown(i, b, sh, x, y); },
      [this](int16_t i, int b, int sh, float x, float y) { Resizer_MouseDown(i, b, sh, x, y); },
      [this](int16_t i, int b, int sh, float x, float y) { Resizer_MouseUp(i, b, sh, x, y); }, true);
  for (int i = 0; i < 8; ++i) {
    const auto idx = static_cast<size_t>(i);
    Image2[idx] = platform::NewImageBox(this, QStringLiteral("Image2(%1)").arg(i), Skin::EdgeXP(i));
    // A child hidden explicitly stays hidden when the window is shown; otherwise it would appear
    // with its parent.
    Image2[idx]->hide();
  }

  // The toolbar's flat grey, the same as its raised buttons'.
  QImage strip(64, 40, QImage::Format_RGB32);
  strip.fill(QColor(192, 192, 192));
  toolbMenu = platform::NewImageBox(this, QStringLiteral("toolbMenu"), strip);

  // The title box and the title-button box; LayoutTitleBar places them.
  QFont titleFont(QStringLiteral("Tahoma"));
  titleFont.setPointSizeF(8.25);
  titleFont.setBold(true);
  using namespace platform::rows;
  // Places are in twips, relative to the parent box: the close button's 960 is 64 pixels into
  // Picture2, and its 195 is 13 pixels.
  platform::buildControls(this, {
      panel("Picture1", {}, {0, 0, 1665, 255}, Picture1),
      image("Image22", "Picture1", {15, 0, 1620, 255}, Image22).tip("Move").stretched(),
      label("lblTitle", "Picture1", {135, 30}, platform::ProductName + QStringLiteral("  v2.2 "), lblTitle)
          .tip("Move")
          .font(titleFont)
          .fit(),
      panel("Picture2", {}, {0, 0, 1335, 255}, Picture2),
      image("Image1", "Picture2", {0, 0, 1335, 255}, Image1).stretched(),
      image("imgTitleHelp", "Picture2", {150, 30, 195, 195}, imgTitleHelp).tip("Help").stretched(),
      image("imgTitleMinimize", "Picture2", {420, 30, 195, 195}, imgTitleMinimize).tip("Minimize").stretched(),
      image("imgTitleMaxRestore", "Picture2", {690, 30, 195, 195}, imgTitleMaxRestore).tip("Maximize").stretched(),
      image("imgTitleClose", "Picture2", {960, 30, 195, 195}, imgTitleClose).tip("Exit").stretched(),
      image("imgTitleMaximize", "Picture2", {0, 0, 195, 195}, imgTitleMaximize).stretched().hidden(),
      image("imgTitleRestore", "Picture2", {0, 0, 195, 195}, imgTitleRestore).stretched().hidden(),
  });
  for (QWidget* box : {Picture1, Picture2}) {
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 128));
    box->setPalette(pal);
    // Without this a plain child widget leaves its background unpainted, and the palette colour
    // would not show.
    box->setAutoFillBackground(true);
  }
  // The background is made to the box's size, so the box must already be built.
  Image22->SetPicture(Skin::TitleBackground(Image22->size()));
  Image22->setCursor(Qt::SizeAllCursor);
  Image22->MouseDown = [this](int b, int s, float x, float y) { Image22_MouseDown(b, s, x, y); };
  lblTitle->setStyleSheet(QStringLiteral("color: rgb(128, 255, 255); background: transparent;"));
  lblTitle->setCursor(Qt::SizeAllCursor);
  lblTitle->MouseDown = [this](int b, int s, float x, float y) { lblTitle_MouseDown(b, s, x, y); };
  Image1->SetPicture(Skin::TitleBackground(Image1->size()));
  Image1->MouseDown = [this](int b, int s, float x, float y) { Image1_MouseDown(b, s, x, y); };
  imgTitleHelp->SetPicture(Skin::TitleButtonPicture(Skin::TitleButton::Help));
  imgTitleMinimize->SetPicture(Skin::TitleButtonPicture(Skin::TitleButton::Minimize));
  imgTitleMaxRestore->SetPicture(Skin::TitleButtonPicture(Skin::TitleButton::Maximize));
  imgTitleClose->SetPicture(Skin::TitleButtonPicture(Skin::TitleButton::Close));
  // These two hidden boxes only hold pictures; they get no handler, and imgTitleMaxRestore takes
  // the clicks.
  imgTitleMaximize->SetPicture(Skin::TitleButtonPicture(Skin::TitleButton::Maximize));
  imgTitleRestore->SetPicture(Skin::TitleButtonPicture(Skin::TitleButton::Restore));
  imgTitleHelp->Click = [this] { imgTitleHelp_Click(); };
  imgTitleMinimize->Click = [this] { imgTitleMinimize_Click(); };
  imgTitleMaxRestore->Click = [this] { imgTitleMaxRestore_Click(); };
  imgTitleClose->Click = [this] { imgTitleClose_Click(); };
  for (platform::ImageBox* img : {imgTitleHelp, imgTitleMinimize, imgTitleMaxRestore, imgTitleClose}) {
    img->setCursor(Qt::PointingHandCursor);
    // Pressed look: one pixel right and down while held.
    img->MouseDown = [img](int, int, float, float) { img->move(img->pos() + QPoint(1, 1)); };
    // Both moves are relative, so a release undoes exactly one press: the help button goes from
    // (10, 2) to (11, 3) and back.
    img->MouseUp = [img](int, int, float, float) { img->move(img->pos() - QPoint(1, 1)); };
  }
  createToolbarControls();
  LayoutTitleBar();
}

void Form1::LayoutTitleBar() {
  // A layout can be asked for before the boxes exist; there is nothing to place then.
  if (!Picture1 || !Picture2 || !toolbMenu) return;
  const int SW = width();
  const int top = TitleBarHeight < 30 ? 2 : 6;
  // In a window 621 wide the strip runs from 26 to 597. The lower bound of 0 keeps a window under
  // 50 pixels from giving a negative width.
  toolbMenu->setGeometry(26, TitleBarHeight, std::max(0, SW - 50), toolbMenu->height());
  Picture1->move(30, top);
  Picture2->move(SW - Picture2->width() - 30, top);
  Picture1->raise();
  Picture2->raise();
  // Raised last, so that a grip overlapped by a title box still receives the press.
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
    // A press that a child ignores travels up to this window, so it is told apart by its position.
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

// The title boxes are children, which mousePressEvent leaves alone, so each needs its own way to
// start the drag.
void Form1::Image1_MouseDown(int, int, float, float) { Modwindow::DragForm(this); }
void Form1::Image22_MouseDown(int, int, float, float) { Modwindow::DragForm(this); }
void Form1::lblTitle_MouseDown(int, int, float, float) { Modwindow::DragForm(this); }
void Form1::Winedge_MouseDown(int16_t, int, int, float, float) { Modwindow::DragForm(this); }

// Taken in screen coordinates, which do not depend on the window's own position. One point serves
// all grips; the index matters only at release.
void Form1::Resizer_MouseDown(int16_t, int, int, float, float) { ResizeStartPoint = QCursor::pos(); }

void Form1::Resizer_MouseUp(int16_t Index, int, int, float, float) {
  Modwindow::ResizeByGrip(this, ResizeStartPoint, QCursor::pos(), Index);
  // Lets pending events, such as repaints for the new size, run before the handler returns.
  platform::DoEvents();
}

void Form1::imgTitleHelp_Click() { Cmdhelp_Click(); }
void Form1::imgTitleMinimize_Click() { showMinimized(); }
void Form1::imgTitleMaxRestore_Click() { Modwindow::ToggleMaximize(this); }
void Form1::imgTitleClose_Click() { Command3_Click(); }
