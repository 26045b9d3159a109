/*
 * Lays out, moves, resizes and maximizes windows whose frame is made of child widgets. Piece finds
 * those children by object name at each layout, and the two Create functions make them under the
 * names it expects. ResizeByGrip and ToggleMaximize change the geometry first and then call
 * LayoutEdges3D or LayoutEdgesXP, because a layout works from the window's current size.
 * GripsShown is shared by all windows: each layout records there whether grips were asked for, and
 * ToggleMaximize reads it when it restores. Yes-or-no arguments of type int16_t count as yes at
 * exactly -1.
 */
#include "frame/Modwindow.h"

#include "core/Module1.h"
#include "frame/Skin.h"
#include "platform/Controls.h"
#include "platform/SettingKeys.h"
#include "platform/Settings.h"
#include "platform/Windowing.h"

#include <QWidget>
#include <cmath>
#include <cstring>

namespace Modwindow {
namespace {
constexpr double kTwipsPerPixel = 15.0;

void placeGrips3D(QWidget* f, int W, int H) {
  struct G {
    int i, left, top, width, height;  // width or height -1: keeps its own
  };
  // Grips 0 to 3 are the left, right, top and bottom sides, 4 to 7 the bottom right, bottom left,
  // top right and top left corners. In a window of 300 x 200, grip 0 starts at (0, 20) and is 160
  // high, grip 3 starts at (19, 190) and is 261 wide, and grip 4 sits at (280, 180).
  const G table[] = {{0, 0, 20, -1, H - 40},      {1, W - 10, 30, -1, H - 40}, {2, 19, 0, W - 39, -1},
                     {3, 19, H - 10, W - 39, -1}, {4, W - 20, H - 20, -1, -1}, {5, 0, H - 20, -1, -1},
                     {6, W - 20, 0, -1, -1},      {7, 0, 0, -1, -1}};
  for (const G& g : table) {
    QWidget* r = Piece(f, "Resizer", g.i);
    if (!r) return;  // no grips on this window: the layout ends here
    r->setGeometry(g.left, g.top, g.width < 0 ? r->width() : std::max(0, g.width),
                   g.height < 0 ? r->height() : std::max(0, g.height));
    // Raised in table order, so the corner grips end up above the side grips where they overlap
    // and a press there resizes both ways.
    r->raise();
  }
}

// The edge images and grips of both layouts; xp selects the fixed right and bottom offsets.
void layoutEdges(QWidget* f, int16_t showGrips, bool xp) {
  GripsShown = showGrips == -1 ? 1 : 0;
  const int W = f->width(), H = f->height();
  SetRoundRegion(f);
  QWidget* e[8];
  for (int i = 0; i < 8; ++i) {
    e[i] = Piece(f, "Winedge", i);
    if (!e[i]) return;  // a window without edge images gets only the region
  }
  // Edges are numbered differently from grips: 0 to 2 run along the top from left to right, 3 is
  // the left side, 4 to 6 run along the bottom and 7 is the right side. With W = 300, an edge 7
  // that is 26 wide goes to x = 274 in the 3-D layout and to 280 in the XP one.
  e[0]->move(0, 0);
  e[2]->move(xp ? W - 20 : W - e[2]->width(), 0);
  e[1]->setGeometry(15, 0, std::max(0, W - 30), e[1]->height());
  e[3]->setGeometry(0, 15, e[3]->width(), std::max(0, H - 30));
  e[4]->move(0, xp ? H - 30 : H - e[4]->height());
  e[5]->setGeometry(15, xp ? H - 30 : H - e[5]->height(), std::max(0, W - 30), e[5]->height());
  e[6]->move(xp ? W - 20 : W - e[6]->width(), xp ? H - 30 : H - e[6]->height());
  e[7]->setGeometry(xp ? W - 20 : W - e[7]->width(), 15, e[7]->width(), std::max(0, H - 30));
  // Corners over the bands, the whole frame under the window's contents.
  for (int i : {1, 3, 5, 7, 0, 2, 4, 6}) e[i]->lower();
  // Grips are shown here but not hidden for another value: they then keep the visibility they had,
  // and are still placed below.
  if (showGrips == -1)
    for (int i = 0; i < 8; ++i)
      if (QWidget* r = Piece(f, "Resizer", i)) r->setVisible(true);
  placeGrips3D(f, W, H);
}
}  // namespace

QWidget* Piece(const QWidget* window, const char* name, int index) {
  if (!window) return nullptr;
  // Piece(w, "Resizer", 3) looks for "Resizer(3)"; a negative index looks for the bare name.
  // findChild also searches children of children.
  const QString n = index < 0 ? QString::fromLatin1(name) : QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
  return window->findChild<QWidget*>(n);
}

int CornerRadius(const QWidget* window) {
  if (!window) return 8;
  // The name of the exact class decides, so a subclass with its own Q_OBJECT gets the default 8
  // unless it is listed here.
  const char* cls = window->metaObject()->className();
  if (std::strcmp(cls, "openerF") == 0) return 35;
  if (std::strcmp(cls, "Form1") == 0 || std::strcmp(cls, "frmsynth") == 0) return 25;
  return 8;
}

bool XPInterface() {
  return platform::settingFlag(platform::keys::XPInterface, true);
}

void SetTopmost(QWidget* window, int16_t onTop) { platform::setAlwaysOnTop(window, onTop == -1); }

void DragForm(QWidget* window) {
  if (!window || platform::isMaximized(window)) return;
  platform::startSystemMove(window);
}

void SetRoundRegion(QWidget* window) {
  if (!window) return;
  // The region is cut for the present size and does not grow with the window, so it has to be set
  // again after each resize; layoutEdges does that.
  platform::setWindowRegion(window, platform::roundRectRegion(window->width(), window->height(), CornerRadius(window)));
}

void SkinToolWindow(QWidget* window, int16_t showGrips) {
  if (!window) return;
  GripsShown = showGrips == -1 ? 1 : 0;
  const int W = window->width(), H = window->height();
  QPalette pal = window->palette();
  pal.setColor(QPalette::Window, QColor(207, 207, 207));
  window->setPalette(pal);
  window->setAutoFillBackground(true);
  SetRoundRegion(window);
  struct G {
    int i, left, top, width, height;
  };
  const G table[] = {{0, 0, 30, -1, H - 60},    {1, W - 5, 30, -1, H - 60}, {2, 19, 0, W - 39, -1},
                     {3, 19, H - 5, W - 39, -1}, {4, W - 11, H - 11, -1, -1}, {5, 0, H - 11, -1, -1},
                     {6, W - 11, 0, -1, -1},     {7, 0, 0, -1, -1}};
  for (const G& g : table) {
    QWidget* r = Piece(window, "Resizer", g.i);
    // A missing grip is skipped and the others are still placed, unlike in placeGrips3D, which
    // stops at the first gap.
    if (!r) continue;
    r->setGeometry(g.left, g.top, g.width < 0 ? r->width() : std::max(0, g.width),
                   g.height < 0 ? r->height() : std::max(0, g.height));
  }
}

void LayoutEdges3D(QWidget* window, int16_t showGrips) {
  if (window) layoutEdges(window, showGrips, false);
}

void LayoutEdgesXP(QWidget* window, int16_t showGrips) {
  if (window) layoutEdges(window, showGrips, true);
}

std::optional<QRect> GripMove(const QRect& g, QPoint startPoint, QPoint endPoint, int grip) {
  // Grips on the left or top move the origin and shrink the size by the same amount, so the
  // opposite side stays put. Grip 0 dragged 10 pixels right on a window at x = 50, 100 wide: dX is
  // 150 twips, L goes from 750 to 900 and Wt from 1500 to 1350, giving x = 60 and width 90.
  const double dX = (endPoint.x() - startPoint.x()) * kTwipsPerPixel;
  const double dY = (endPoint.y() - startPoint.y()) * kTwipsPerPixel;
  double L = g.x() * kTwipsPerPixel, T = g.y() * kTwipsPerPixel;
  double Wt = g.width() * kTwipsPerPixel, Ht = g.height() * kTwipsPerPixel;
  switch (grip) {
    case 0: L += dX; Wt -= dX; break;
    case 1: Wt += dX; break;
    case 2: T += dY; Ht -= dY; break;
    case 3: Ht += dY; break;
    case 4: Wt += dX; Ht += dY; break;
    case 5: L += dX; Wt -= dX; Ht += dY; break;
    case 6: T += dY; Wt += dX; Ht -= dY; break;
    case 7: L += dX; T += dY; Wt -= dX; Ht -= dY; break;
    default: return WithMinimumSize(g);
  }
  // A size of exactly 0 is not refused; the minimum then applies to it.
  if (Wt < 0 || Ht < 0) return std::nullopt;
  const auto px = [](double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); };
  return WithMinimumSize(QRect(px(L), px(T), px(Wt), px(Ht)));
}

QRect WithMinimumSize(const QRect& g) {
  // Enlarging keeps the top left corner, so the window grows to the right and downwards.
  QRect r = g;
  if (r.width() < MinimumWidth) r.setWidth(MinimumWidth);
  if (r.height() < MinimumHeight) r.setHeight(MinimumHeight);
  return r;
}

void ResizeByGrip(QWidget* window, QPoint startPoint, QPoint endPoint, int16_t grip) {
  if (!window) return;
  // A maximized window is neither moved nor sized; it is only laid out again.
  if (!platform::isMaximized(window)) {
    const std::optional<QRect> moved = GripMove(window->geometry(), startPoint, endPoint, grip);
    const QRect target = moved ? *moved : WithMinimumSize(window->geometry());
    if (target != window->geometry()) window->setGeometry(target);
  }
  if (XPInterface()) LayoutEdgesXP(window, -1);
  else LayoutEdges3D(window, -1);
}

std::array<platform::ImageBox*, 8> CreateToolWindowGrips(QWidget* window) {
  std::array<platform::ImageBox*, 8> grips{};
  for (int i = 0; i < 8; ++i) {
    auto* g = new platform::ImageBox(window);
    g->setObjectName(QStringLiteral("Resizer(%1)").arg(i));
    // Side grips keep their thickness of 5 for good; their length of 25 is a start value that
    // SkinToolWindow replaces. Corners stay 11 x 11.
    g->resize(i < 2 ? QSize(5, 25) : (i < 4 ? QSize(25, 5) : QSize(11, 11)));
    g->hide();
    grips[static_cast<size_t>(i)] = g;
  }
  return grips;
}

void CreateEdgesAndGrips(QWidget* window, std::array<platform::ImageBox*, 8>& edges,
                         std::array<platform::ImageBox*, 8>& grips, const PieceHandler& edgeDown,
                         const PieceHandler& gripDown, const PieceHandler& gripUp, bool tips, int plainEdge) {
  static const QSize gripSizes[8] = {{9, 25}, {8, 25}, {25, 7}, {25, 8}, {25, 25}, {25, 25}, {25, 25}, {25, 25}};
  static const Qt::CursorShape gripCursors[8] = {Qt::SizeHorCursor,   Qt::SizeHorCursor,   Qt::SizeVerCursor,
                                                 Qt::SizeVerCursor,   Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
                                                 Qt::SizeBDiagCursor, Qt::SizeFDiagCursor};
  for (int i = 0; i < 8; ++i) {
    const auto idx = static_cast<size_t>(i);
    const auto index = static_cast<int16_t>(i);
    platform::ImageBox* e = platform::NewImageBox(window, QStringLiteral("Winedge(%1)").arg(i), Skin::Edge3D(i));
    if (tips) e->setToolTip(QStringLiteral("Move"));
    if (i != plainEdge) e->setCursor(Qt::SizeAllCursor);
    // The handler is copied into the lambda, because the reference passed in may end with this
    // call while the edge lives on.
    e->MouseDown = [edgeDown, index](int b, int sh, float x, float y) { edgeDown(index, b, sh, x, y); };
    edges[idx] = e;
  }
  // The grips come after the edges, so they lie above them.
  for (int i = 0; i < 8; ++i) {
    const auto idx = static_cast<size_t>(i);
    const auto index = static_cast<int16_t>(i);
    auto* g = new platform::ImageBox(window);
    g->setObjectName(QStringLiteral("Resizer(%1)").arg(i));
    g->resize(gripSizes[i]);
    if (tips) g->setToolTip(QStringLiteral("Resize"));
    g->setCursor(gripCursors[i]);
    g->hide();
    g->MouseDown = [gripDown, index](int b, int sh, float x, float y) { gripDown(index, b, sh, x, y); };
    g->MouseUp = [gripUp, index](int b, int sh, float x, float y) { gripUp(index, b, sh, x, y); };
    grips[idx] = g;
  }
}

void ToggleMaximize(QWidget* window) {
  if (!window) return;
  auto* button = qobject_cast<platform::ImageBox*>(Piece(window, "imgTitleMaxRestore"));
  auto* maxPicture = qobject_cast<platform::ImageBox*>(Piece(window, "imgTitleMaximize"));
  auto* restorePicture = qobject_cast<platform::ImageBox*>(Piece(window, "imgTitleRestore"));
  const bool xp = XPInterface();
  int16_t grips = -1;
  if (!platform::isMaximized(window) && !window->isMinimized()) {
    platform::maximizeWindow(window);
    // The button shows what the next press will do, so a maximized window carries the restore
    // picture.
    if (button && restorePicture) button->SetPicture(restorePicture->Picture());
  } else {
    platform::restoreWindow(window);
    if (button && maxPicture) button->SetPicture(maxPicture->Picture());
    grips = GripsShown == 1 ? -1 : 0;
  }
  if (xp) LayoutEdgesXP(window, grips);
  else LayoutEdges3D(window, grips);
}

}  // namespace Modwindow
