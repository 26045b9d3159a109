// The main toolbar's icons and the support dialog's pictures, drawn like the rest of the skin.
#include "frame/Skin.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

namespace Skin {
namespace {

// The shapes below use fixed coordinates on this 20-pixel grid, so a larger value would add empty
// margin and not scale the icons.
constexpr int kIcon = 20;

QImage canvas(QSize s) {
  QImage img(s, QImage::Format_ARGB32_Premultiplied);
  // A new QImage starts with undefined pixels, so it must be cleared before anything is painted
  // with transparency around it.
  img.fill(Qt::transparent);
  return img;
}

const QColor kInk(36, 48, 60);

// The half-pixel corners put the one-pixel outline on whole pixels, which keeps it sharp under
// antialiasing. The loop draws text lines at y 6, 9 and 12.
void page(QPainter& p) {
  p.setPen(kInk);
  p.setBrush(QColor(250, 250, 246));
  p.drawRect(QRectF(4.5, 2.5, 11, 15));
  p.setPen(QColor(150, 160, 170));
  for (int y = 6; y <= 14; y += 3) p.drawLine(7, y, 13, y);
}

// x, y, w and h give the bounding box. The apex sits halfway down the right side when right is
// true, otherwise halfway down the left side, with the base on the opposite edge.
void triangle(QPainter& p, qreal x, qreal y, qreal w, qreal h, bool right, const QColor& fill) {
  QPolygonF t;
  if (right) t << QPointF(x, y) << QPointF(x + w, y + h / 2) << QPointF(x, y + h);
  else t << QPointF(x + w, y) << QPointF(x, y + h / 2) << QPointF(x + w, y + h);
  p.setPen(kInk);
  p.setBrush(fill);
  p.drawPolygon(t);
}

// The highlight sits a fifth of the size up and left of the centre: a 15-pixel disc centred at
// (10, 10) is brightest at (7, 7) and reaches plain c 10.5 pixels from there. The rim pen and the
// gradient brush stay set on the painter, so callers choose their own before drawing more.
void disc(QPainter& p, const QRectF& r, const QColor& c) {
  QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width() * 0.7);
  g.setColorAt(0, c.lighter(160));
  g.setColorAt(1, c);
  p.setPen(c.darker(170));
  p.setBrush(g);
  p.drawEllipse(r);
}

void eraser(QPainter& p) {
  QPolygonF body;
  body << QPointF(3, 13) << QPointF(11, 4) << QPointF(17, 9) << QPointF(10, 17) << QPointF(6, 17);
  p.setPen(kInk);
  p.setBrush(QColor(232, 120, 140));
  p.drawPolygon(body);
  p.setBrush(QColor(240, 240, 240));
  QPolygonF tip;
  // The upper two points lie on the long edges of the body, (7, 8.5) being the middle of its left
  // one, so this pale part covers the lower end and must be drawn second.
  tip << QPointF(3, 13) << QPointF(7, 8.5) << QPointF(13, 13.5) << QPointF(10, 17) << QPointF(6, 17);
  p.drawPolygon(tip);
}

void menuList(QPainter& p) {
  p.setPen(kInk);
  p.setBrush(QColor(246, 246, 240));
  p.drawRect(QRectF(3.5, 2.5, 13, 15));
  p.fillRect(QRectF(4, 3, 12, 3), QColor(10, 52, 150));
  p.setPen(kInk);
  for (int y = 8; y <= 15; y += 3) p.drawLine(6, y, 14, y);
  // Of the entry lines at y 8, 11 and 14, this bar covers the middle one, so it has to follow the
  // loop.
  p.fillRect(QRectF(5, 10, 10, 2), QColor(74, 132, 222));
}

void polynote(QPainter& p) {
  // Three stacked note heads on one stem: a chord.
  p.setPen(kInk);
  p.setBrush(QColor(0, 128, 128));
  // The tops are at 12.5, 8 and 3.5; with a height of 4.5 the heads just touch, and their right
  // edges meet the stem at x 11.
  for (int k = 0; k < 3; ++k) p.drawEllipse(QRectF(4, 12.5 - k * 4.5, 7, 4.5));
  p.drawLine(QPointF(11, 14), QPointF(11, 2));
  p.drawLine(QPointF(11, 2), QPointF(16, 6));
}

}  // namespace

// A mode other than 1 or 2 gives the eraser, so the result is never chosen by a range check.
QImage RightClickModeIcon(int mode) {
  QImage img = canvas(QSize(kIcon, kIcon));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  if (mode == 1) menuList(p);
  else if (mode == 2) polynote(p);
  else eraser(p);
  return img;
}

// Index 4 is handed to RightClickModeIcon as mode 0, so its initial picture and its mode pictures
// come from the same code. The range check comes first, before a canvas is made.
QImage ToolbarIcon(int index) {
  if (index < 1 || index > 15) return {};
  if (index == 4) return RightClickModeIcon(0);
  QImage img = canvas(QSize(kIcon, kIcon));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  switch (index) {
    case 1: {  // clear: a page struck out
      page(p);
      p.setPen(QPen(QColor(200, 30, 30), 2.2));
      p.drawLine(QPointF(5, 5), QPointF(15, 15));
      p.drawLine(QPointF(15, 5), QPointF(5, 15));
      break;
    }
    case 2: {  // open: a folder
      p.setPen(kInk);
      p.setBrush(QColor(236, 196, 90));
      QPolygonF back;
      back << QPointF(2, 5) << QPointF(7, 5) << QPointF(9, 7) << QPointF(17, 7) << QPointF(17, 16) << QPointF(2, 16);
      p.drawPolygon(back);
      p.setBrush(QColor(250, 220, 120));
      QPolygonF front;
      // The front shares the back's bottom corners and is drawn over it, leaving the tab and upper
      // edge visible.
      front << QPointF(2, 16) << QPointF(5, 10) << QPointF(19, 10) << QPointF(17, 16);
      p.drawPolygon(front);
      break;
    }
    case 3: {  // save: a diskette
      p.setPen(kInk);
      p.setBrush(QColor(46, 80, 150));
      p.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 1.5, 1.5);
      p.setBrush(QColor(235, 238, 242));
      p.drawRect(QRectF(5.5, 2.5, 9, 6));
      // The slot takes the body's blue, so it looks like a hole through the pale shutter.
      p.fillRect(QRectF(11, 3.5, 2, 4), QColor(46, 80, 150));
      p.setBrush(QColor(250, 250, 250));
      p.drawRect(QRectF(5.5, 11.5, 9, 6));
      break;
    }
    case 5: {  // return to start
      p.fillRect(QRectF(3, 5, 2.5, 10), kInk);
      // The first apex touches the bar at x 5.5. Its base at 11.5 lies just under the second
      // triangle, which starts at 11.
      triangle(p, 5.5, 5, 6, 10, false, QColor(40, 110, 200));
      triangle(p, 11, 5, 6, 10, false, QColor(40, 110, 200));
      break;
    }
    case 6:  // play
      triangle(p, 5, 3, 11, 14, true, QColor(40, 170, 60));
      break;
    case 7:  // stop
      p.setPen(kInk);
      p.setBrush(QColor(200, 40, 40));
      p.drawRect(QRectF(4.5, 4.5, 11, 11));
      break;
    case 8: {  // stop all sound: a loudspeaker struck out
      p.setPen(kInk);
      p.setBrush(QColor(120, 130, 140));
      QPolygonF spk;
      spk << QPointF(2, 7) << QPointF(6, 7) << QPointF(11, 3) << QPointF(11, 17) << QPointF(6, 13) << QPointF(2, 13);
      p.drawPolygon(spk);
      p.setPen(QPen(QColor(200, 30, 30), 2));
      p.drawLine(QPointF(13, 7), QPointF(18, 13));
      p.drawLine(QPointF(18, 7), QPointF(13, 13));
      break;
    }
    case 9: {  // setup: three sliders
      p.setPen(QPen(kInk, 1.4));
      for (int k = 0; k < 3; ++k) p.drawLine(QPointF(5 + k * 5, 3), QPointF(5 + k * 5, 17));
      p.setPen(kInk);
      p.setBrush(QColor(0, 128, 128));
      const qreal knob[3] = {12, 6, 10};
      // Each knob is 5 wide and starts 2.5 left of its track, so it is centred on x 5, 10 or 15;
      // knob holds the top edges.
      for (int k = 0; k < 3; ++k) p.drawRect(QRectF(2.5 + k * 5, knob[k], 5, 3));
      break;
    }
    case 10: {  // editing toolbar: a pencil
      p.setPen(kInk);
      p.setBrush(QColor(244, 200, 60));
      QPolygonF body;
      body << QPointF(13, 2) << QPointF(18, 7) << QPointF(7, 18) << QPointF(2, 18) << QPointF(2, 13);
      p.drawPolygon(body);
      p.setBrush(QColor(240, 220, 190));
      QPolygonF tip;
      // These are the body's three lowest corners, so the wood colour fits exactly over its end.
      tip << QPointF(2, 13) << QPointF(7, 18) << QPointF(2, 18);
      p.drawPolygon(tip);
      break;
    }
    case 11:  // recording
      disc(p, QRectF(3.5, 3.5, 13, 13), QColor(210, 30, 30));
      break;
    case 15: {  // keyboard: piano keys
      p.setPen(kInk);
      p.setBrush(Qt::white);
      for (int k = 0; k < 4; ++k) p.drawRect(QRectF(1.5 + k * 4.25, 4.5, 4.25, 12));
      p.setBrush(kInk);
      // Black keys are centred on the right edges of white keys 0, 1 and 3, at x 5.75, 10 and
      // 18.5. Leaving out 2 makes the gap found on a real keyboard.
      for (int k : {0, 1, 3}) p.drawRect(QRectF(4.5 + k * 4.25, 4.5, 2.5, 7));
      break;
    }
    case 12: {  // tutorial: a light bulb
      disc(p, QRectF(4, 1.5, 12, 12), QColor(240, 200, 40));
      // disc left its own rim colour as the pen, so the ink is set again for the socket.
      p.setPen(kInk);
      p.setBrush(QColor(150, 156, 162));
      p.drawRect(QRectF(7.5, 13.5, 5, 4));
      break;
    }
    case 13: {  // help
      disc(p, QRectF(2.5, 2.5, 15, 15), QColor(30, 90, 200));
      QFont f(QStringLiteral("Sans Serif"));
      // A pixel size keeps the mark inside the 15-pixel disc whatever the screen's resolution.
      f.setPixelSize(12);
      f.setBold(true);
      p.setFont(f);
      p.setPen(Qt::white);
      p.drawText(QRectF(2.5, 2.5, 15, 15), Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
    case 14: {  // exit: a door with an arrow out
      p.setPen(kInk);
      p.setBrush(QColor(150, 96, 50));
      p.drawRect(QRectF(3.5, 2.5, 8, 15));
      p.setPen(QPen(QColor(40, 150, 60), 2));
      p.drawLine(QPointF(9, 10), QPointF(18, 10));
      p.drawLine(QPointF(15, 7), QPointF(18, 10));
      p.drawLine(QPointF(15, 13), QPointF(18, 10));
      break;
    }
    default:
      break;
  }
  return img;
}

QImage SupportBackground(QSize size) {
  QImage img = canvas(size);
  QPainter p(&img);
  QLinearGradient g(0, 0, 0, size.height());
  g.setColorAt(0.0, QColor(0, 96, 104));
  g.setColorAt(1.0, QColor(6, 30, 44));
  p.fillRect(img.rect(), g);
  p.setPen(QColor(128, 255, 255, 60));
  // The lines stop above the 20-pixel footer: a height of 200 gives y 12, 36 and so on to 156,
  // since 180 is already excluded.
  for (int y = 12; y < size.height() - 20; y += 24) p.drawLine(0, y, size.width(), y);
  // A pale footer for the small print.
  const QRect footer(0, size.height() - 20, size.width(), 20);
  p.fillRect(footer, QColor(200, 228, 230));
  p.setPen(QColor(0, 96, 104));
  p.drawLine(footer.topLeft(), footer.topRight());
  return img;
}

QImage SupportButton(QSize size, bool pressed) {
  QImage img = canvas(size);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset keeps the whole one-pixel outline inside the image.
  const QRectF r(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
  QLinearGradient g(0, 0, 0, size.height());
  // Released runs from light at the top to dark at the bottom; pressed turns that round, so the
  // button looks sunken.
  const QColor top = pressed ? QColor(110, 10, 10) : QColor(226, 70, 60);
  const QColor bottom = pressed ? QColor(190, 50, 40) : QColor(120, 12, 12);
  g.setColorAt(0.0, top);
  g.setColorAt(1.0, bottom);
  p.setPen(QColor(60, 0, 0));
  p.setBrush(g);
  p.drawRoundedRect(r, size.height() / 2.5, size.height() / 2.5);
  return img;
}

QImage SupportMark(QSize size) {
  QImage img = canvas(size);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  disc(p, QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0), QColor(0, 160, 160));
  return img;
}

}  // namespace Skin
