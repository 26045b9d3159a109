/*
 * Paints the frame edges, title bar pieces, opener pictures and close glyph with QPainter instead
 * of loading image files. Each public picture function returns a new QImage and keeps no state, so
 * they can be called in any order. Edge3D and EdgeXP share the painter edge, which works out from
 * the piece's number the sides of the frame it touches; the numbers are those Modwindow's layout
 * uses. The opener pictures scale with the size asked for. Within a picture the order of the
 * strokes matters, since later ones cover earlier ones. Those with text need a running
 * QGuiApplication.
 */
#include "frame/Skin.h"
#include "platform/Product.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace Skin {
namespace {

QImage blank(QSize s) {
  QImage img(s, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so the parts no stroke reaches must be cleared first.
  img.fill(Qt::transparent);
  return img;
}

// One band of a frame edge: a gradient across its thickness, a dark outer line and a light
// inner bevel. `vertical` is true for the top and bottom bands.
void paintBand(QPainter& p, const QRect& r, bool vertical, bool outerFirst, const QColor& light, const QColor& dark) {
  QLinearGradient g(r.topLeft(), vertical ? r.bottomLeft() : r.topRight());
  // The light colour lies on the frame's outer rim in both cases: at the start of the gradient for
  // top and left pieces, at its end for bottom and right ones.
  const QColor a = outerFirst ? light : dark.lighter(115);
  const QColor b = outerFirst ? dark.lighter(115) : light;
  g.setColorAt(0.0, a);
  g.setColorAt(0.5, light.darker(108));
  g.setColorAt(1.0, b);
  p.fillRect(r, g);
}

struct Palette {
  QColor light, dark, outline, bevel;
};
const Palette kSteel{QColor(122, 150, 168), QColor(38, 62, 80), QColor(16, 28, 38), QColor(196, 214, 226)};
const Palette kBlue{QColor(74, 132, 222), QColor(10, 52, 150), QColor(4, 24, 80), QColor(170, 204, 250)};

QImage edge(int i, QSize s, const Palette& c) {
  QImage img = blank(s);
  QPainter p(&img);
  const QRect r(QPoint(0, 0), s);
  // A corner belongs to two sides, a band to one: piece 4 is bottom and left, piece 5 bottom
  // alone, piece 3 left alone.
  const bool top = i <= 2, bottom = i >= 4 && i <= 6;
  const bool leftSide = i == 0 || i == 3 || i == 4, rightSide = i == 2 || i == 6 || i == 7;
  if (top || bottom) {
    paintBand(p, r, true, top, c.light, c.dark);
  } else {
    paintBand(p, r, false, leftSide, c.light, c.dark);
  }
  // Corners blend the side band into the top or bottom band.
  if ((top || bottom) && (leftSide || rightSide)) {
    // Runs inwards from the outer side, whichever that is, and has faded out at 60 percent of the
    // width, so the band's own shading shows beyond it.
    QLinearGradient g(leftSide ? r.topLeft() : r.topRight(), leftSide ? r.topRight() : r.topLeft());
    QColor edgeDark = c.dark;
    edgeDark.setAlpha(90);
    g.setColorAt(0.0, edgeDark);
    g.setColorAt(0.6, Qt::transparent);
    p.fillRect(r, g);
  }
  p.setPen(c.outline);
  if (top) p.drawLine(r.topLeft(), r.topRight());
  if (bottom) p.drawLine(r.bottomLeft(), r.bottomRight());
  if (leftSide) p.drawLine(r.topLeft(), r.bottomLeft());
  if (rightSide) p.drawLine(r.topRight(), r.bottomRight());
  p.setPen(c.bevel);
  // The bevel lies one pixel inside the outline and stops one pixel short at a corner, so it does
  // not paint over the side outline. Bottom and right pieces get none.
  if (top) p.drawLine(r.left() + (leftSide ? 1 : 0), 1, r.right() - (rightSide ? 1 : 0), 1);
  if (leftSide && !top && !bottom) p.drawLine(1, 0, 1, r.bottom());
  // The inner edge facing the window's contents: a thin dark line gives the frame its depth.
  p.setPen(c.dark.darker(140));
  // The inner side is the right one for the left band, the left one for the right band and the
  // upper one for the bottom band.
  if (i == 3) p.drawLine(r.right(), 0, r.right(), r.bottom());
  if (i == 7) p.drawLine(0, 0, 0, r.bottom());
  if (i == 5) p.drawLine(0, 0, r.right(), 0);
  return img;
}
}  // namespace

QSize Edge3DSize(int i) {
  switch (i) {
    case 0: case 2: case 4: return {30, 30};
    case 6: return {28, 30};
    case 1: case 5: return {30, 26};
    case 3: return {25, 30};
    case 7: return {26, 30};
    // Still a size that can be painted on; an empty one would give a null image, on which QPainter
    // cannot begin.
    default: return {1, 1};
  }
}

QImage Edge3D(int i) { return edge(i, Edge3DSize(i), kSteel); }
// All eight pieces have one size; the width of 20 equals the fixed right offset of the XP layout.
QImage EdgeXP(int i) { return edge(i, QSize(20, 32), kBlue); }

QImage TitleButtonPicture(TitleButton b) {
  QImage img = blank(QSize(13, 13));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  const bool close = b == TitleButton::Close;
  QLinearGradient g(0, 0, 0, 13);
  g.setColorAt(0, close ? QColor(240, 120, 100) : QColor(210, 240, 240));
  g.setColorAt(1, close ? QColor(170, 40, 30) : QColor(60, 150, 150));
  p.setPen(QColor(0, 60, 60));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(0.5, 0.5, 12, 12), 2, 2);
  p.setPen(QPen(close ? QColor(255, 255, 255) : QColor(0, 48, 48), 1.5));
  p.setRenderHint(QPainter::Antialiasing, true);
  switch (b) {
    case TitleButton::Help: {
      QFont f(QStringLiteral("Sans Serif"));
      // Sized in pixels and not points, so the sign fits the 13 pixel button at any screen
      // resolution.
      f.setPixelSize(10);
      f.setBold(true);
      p.setFont(f);
      p.drawText(QRect(0, 0, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
    case TitleButton::Minimize: p.drawLine(QPointF(3.5, 9.5), QPointF(9.5, 9.5)); break;
    case TitleButton::Maximize:
      // The brush still holds the gradient of the button's body and would fill the rectangle.
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(3.5, 3.5, 6, 6));
      p.drawLine(QPointF(3.5, 4), QPointF(9.5, 4));
      break;
    case TitleButton::Restore:
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(5, 3, 5, 4));
      p.drawRect(QRectF(3, 6, 5, 4));
      break;
    case TitleButton::Close:
      p.drawLine(QPointF(4, 4), QPointF(9, 9));
      p.drawLine(QPointF(9, 4), QPointF(4, 9));
      break;
  }
  return img;
}

QImage TitleBackground(QSize size) {
  QImage img = blank(size);
  QPainter p(&img);
  QLinearGradient g(0, 0, 0, size.height());
  g.setColorAt(0.0, QColor(40, 170, 170));
  g.setColorAt(0.5, QColor(0, 128, 128));
  g.setColorAt(1.0, QColor(0, 84, 88));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(QRectF(0, 0, size.width(), size.height()), 4, 4);
  p.setPen(QColor(150, 230, 230, 160));
  // Starts and ends 3 pixels from the sides, at 3 and 96 for a width of 100, to keep the highlight
  // off the rounded corners.
  p.drawLine(3, 1, size.width() - 4, 1);
  return img;
}

QImage OpenerBackground(QSize size) {
  // Needs no clearing, unlike the images from blank: the gradient below covers the whole rectangle
  // with opaque colour.
  QImage img(size, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal w = size.width(), h = size.height();
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0.0, QColor(6, 40, 56));
  g.setColorAt(0.55, QColor(20, 110, 124));
  g.setColorAt(0.8, QColor(190, 220, 224));
  g.setColorAt(1.0, QColor(232, 242, 244));
  p.fillRect(img.rect(), g);
  // Sweeping staff lines across the top half.
  for (int k = 0; k < 5; ++k) {
    QPainterPath path;
    // Lines are 7 pixels apart at any size: with h = 300, y0 runs from 36 to 64. The curves start
    // and end 10 pixels outside the picture, so their ends are not seen.
    const qreal y0 = h * 0.12 + k * 7;
    path.moveTo(-10, y0 + 30);
    path.cubicTo(w * 0.3, y0 - 20, w * 0.6, y0 + 60, w + 10, y0 + 10);
    p.setPen(QPen(QColor(150, 220, 230, 70), 1.2));
    p.drawPath(path);
  }
  // A soft glow behind the large picture.
  QRadialGradient glow(QPointF(w * 0.55, h * 0.33), w * 0.45);
  glow.setColorAt(0, QColor(120, 230, 240, 90));
  glow.setColorAt(1, QColor(120, 230, 240, 0));
  p.fillRect(img.rect(), glow);
  // The program's name between the pictures and the small print.
  QFont f(QStringLiteral("Sans Serif"));
  f.setPixelSize(int(h * 0.11));
  f.setBold(true);
  p.setFont(f);
  const QRectF nameBox(0, h * 0.6, w, h * 0.14);
  p.setPen(QColor(0, 40, 60, 120));
  // The shadow goes first, 2 pixels right and down, and the white name is then drawn over it.
  p.drawText(nameBox.translated(2, 2), Qt::AlignCenter, platform::ProductName);
  p.setPen(QColor(255, 255, 255));
  p.drawText(nameBox, Qt::AlignCenter, platform::ProductName);
  // The product is cut to a whole number, so the picture must be at least 25 high for a size of 1
  // or more, as Qt requires. The painter holds a copy of the font, hence the second setFont.
  f.setPixelSize(int(h * 0.04));
  f.setBold(false);
  p.setFont(f);
  p.setPen(QColor(0, 60, 80));
  p.drawText(QRectF(0, h * 0.74, w, h * 0.06), Qt::AlignCenter, QStringLiteral("music studio"));
  return img;
}

QImage OpenerPicture(QSize size) {
  QImage img = blank(size);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal w = size.width(), h = size.height();
  QPainterPath card;
  card.addRoundedRect(QRectF(1, 1, w - 2, h - 2), 10, 10);
  QLinearGradient bg(0, 0, 0, h);
  bg.setColorAt(0, QColor(250, 252, 252));
  bg.setColorAt(1, QColor(200, 222, 226));
  p.fillPath(card, bg);
  p.setPen(QPen(QColor(0, 90, 100), 1.5));
  p.drawPath(card);
  // Staff with a few notes.
  const qreal top = h * 0.12, gap = h * 0.065;
  p.setPen(QPen(QColor(30, 50, 60), 1));
  for (int k = 0; k < 5; ++k) p.drawLine(QPointF(w * 0.08, top + k * gap), QPointF(w * 0.92, top + k * gap));
  // Each pair is a fraction of the width and a distance below the top line in line gaps. With h =
  // 200 the top line is at 24 and the gap is 13, so 3.5 puts a note at 69.5, between the fourth
  // and fifth lines.
  const qreal notes[][2] = {{0.22, 3.5}, {0.34, 2.0}, {0.46, 2.5}, {0.58, 1.0}, {0.7, 1.5}, {0.82, 0.5}};
  p.setBrush(QColor(20, 40, 50));
  for (const auto& n : notes) {
    const QPointF c(w * n[0], top + n[1] * gap);
    // The tilt is for the head alone; after restore the stem is drawn upright in picture
    // coordinates.
    p.save();
    p.translate(c);
    p.rotate(-20);
    p.drawEllipse(QPointF(0, 0), gap * 0.62, gap * 0.45);
    p.restore();
    p.drawLine(QPointF(c.x() + gap * 0.55, c.y()), QPointF(c.x() + gap * 0.55, c.y() - gap * 3));
  }
  // Keyboard underneath.
  const QRectF keys(w * 0.06, h * 0.5, w * 0.88, h * 0.42);
  const int white = 14;
  const qreal kw = keys.width() / white;
  p.setPen(QColor(60, 70, 80));
  for (int k = 0; k < white; ++k) {
    QLinearGradient kg(0, keys.top(), 0, keys.bottom());
    kg.setColorAt(0, QColor(255, 255, 255));
    kg.setColorAt(1, QColor(218, 224, 228));
    p.setBrush(kg);
    p.drawRect(QRectF(keys.left() + k * kw, keys.top(), kw, keys.height()));
  }
  p.setBrush(QColor(24, 28, 32));
  for (int k = 0; k < white - 1; ++k) {
    // The keyboard starts at C, and there is no black key after E (2) or B (6). Of the 13 gaps
    // between 14 white keys, k = 2, 6 and 9 are left out, which makes 10 black keys, each centred
    // on its gap and drawn over the white ones.
    const int inOctave = k % 7;
    if (inOctave == 2 || inOctave == 6) continue;
    p.drawRect(QRectF(keys.left() + (k + 1) * kw - kw * 0.3, keys.top(), kw * 0.6, keys.height() * 0.6));
  }
  return img;
}

QImage OpenerIcon(QSize size) {
  QImage img = blank(size);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal w = size.width(), h = size.height();
  QRadialGradient g(QPointF(w * 0.35, h * 0.3), w * 0.7);
  g.setColorAt(0, QColor(255, 220, 120));
  g.setColorAt(1, QColor(220, 120, 20));
  p.setBrush(g);
  p.setPen(QPen(QColor(120, 60, 0), 1));
  p.drawEllipse(QRectF(1, 1, w - 2, h - 2));
  p.setBrush(QColor(40, 24, 0));
  // The stroke grows with the icon, 2 wide at 32 pixels, but does not fall below 1 for icons under
  // 16.
  p.setPen(QPen(QColor(40, 24, 0), std::max(1.0, w / 16)));
  p.drawEllipse(QPointF(w * 0.4, h * 0.68), w * 0.13, h * 0.1);
  p.drawLine(QPointF(w * 0.52, h * 0.68), QPointF(w * 0.52, h * 0.22));
  p.drawLine(QPointF(w * 0.52, h * 0.22), QPointF(w * 0.7, h * 0.34));
  return img;
}

QImage ToolWindowCloseGlyph() {
  QImage img(13, 13, QImage::Format_ARGB32);
  img.fill(QColor(0xC0, 0xC0, 0xC0));
  QPainter p(&img);
  p.setPen(QPen(Qt::black, 2));
  p.drawLine(3, 3, 9, 9);
  p.drawLine(9, 3, 3, 9);
  p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
  // An outline drawn with a 1 pixel pen covers one pixel more than its width and height, so 12
  // reaches the last row and column of the 13 pixel image.
  p.drawRect(0, 0, 12, 12);
  return img;
}

}  // namespace Skin
