// Rendering of the score: the music tablet, the percussion tableau, the bar numbers and the play
// cursor. Each painter clears its box's persistent image and draws everything again, straight
// into the image's scanlines; the screen is refreshed from the image.
#include <algorithm>
#include <array>
#include <cstring>

#include "core/Form1.h"
#include "frame/Form3.h"

namespace {
using Module1::NoteArray;
using Module1::PolyArray;

constexpr int kColumnWidth = 12;
constexpr int32_t kBandFill = 0x00E7F1F8;
constexpr int32_t kBandOutline = 0x00E0E0E0;
constexpr int32_t kGrid = 0x00EDEDED;
constexpr int32_t kBarLine = 0x00FFCC44;
constexpr int32_t kBlack = 0x00000000;
constexpr int32_t kWhite = 0x00FFFFFF;
constexpr int32_t kBlueBox = 0x00FF0000;  // source of the selection tint
constexpr int32_t kRedBox = 0x000000FF;   // source of the start-mark stripe
constexpr int32_t kPlayCursor = 0x00C0C0FF;

// COLORREF (0x00BBGGRR) to the image's pixel (0xAARRGGBB).
inline uint32_t pix(int32_t c) {
  return 0xFF000000u | (static_cast<uint32_t>(c & 0xFF) << 16) | (static_cast<uint32_t>(c) & 0xFF00u) |
         ((static_cast<uint32_t>(c) >> 16) & 0xFFu);
}

// Half-widths of a circle of radius r, row by row: pixel (dx, dy) belongs to it when
// dx² + dy² ≤ r² + r. A pixel with a 4-neighbour outside is on the outline.
struct DiscShape {
  int r = 0;
  std::array<int, 17> half{};   // for dy = -r..r, index dy + r
  std::array<int, 17> inner{};  // interior half-width (−1: the whole row is outline)
  explicit DiscShape(int radius) : r(radius) {
    auto hw = [&](int dy) {
      if (dy < -r || dy > r) return -1;
      int x = 0;
      while ((x + 1) * (x + 1) + dy * dy <= r * r + r) ++x;
      return x;
    };
    for (int dy = -r; dy <= r; ++dy) {
      half[static_cast<size_t>(dy + r)] = hw(dy);
      inner[static_cast<size_t>(dy + r)] = std::min({hw(dy) - 1, hw(dy - 1), hw(dy + 1)});
    }
  }
};

const DiscShape& disc(int r) {
  static const DiscShape d1(1), d5(5), d7(7);
  return r == 1 ? d1 : r == 5 ? d5 : d7;
}

// Drawing into an RGB32 image, clipped to it. Rectangles include both corners.
class Raster {
 public:
  explicit Raster(QImage& img)
      : bits_(img.bits()), stride_(img.bytesPerLine()), w_(img.width()), h_(img.height()) {}
  int width() const { return w_; }
  int height() const { return h_; }
  uint32_t* line(int y) { return reinterpret_cast<uint32_t*>(bits_ + static_cast<ptrdiff_t>(y) * stride_); }

  void span(int x1, int x2, int y, uint32_t c) {
    if (y < 0 || y >= h_) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, w_ - 1);
    if (x1 > x2) return;
    std::fill(line(y) + x1, line(y) + x2 + 1, c);
  }
  void fillRect(int x1, int y1, int x2, int y2, uint32_t c) {
    for (int y = std::max(y1, 0); y <= std::min(y2, h_ - 1); ++y) span(x1, x2, y, c);
  }
  void box(int x1, int y1, int x2, int y2, uint32_t outline, uint32_t fill) {
    fillRect(x1, y1, x2, y2, outline);
    fillRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, fill);
  }
  void circle(int cx, int cy, const DiscShape& d, uint32_t outline, uint32_t fill) {
    for (int dy = -d.r; dy <= d.r; ++dy) {
      const int y = cy + dy;
      if (y < 0 || y >= h_) continue;
      const int hw = d.half[static_cast<size_t>(dy + d.r)];
      const int in = d.inner[static_cast<size_t>(dy + d.r)];
      if (in < 0) {
        span(cx - hw, cx + hw, y, outline);
      } else {
        span(cx - hw, cx - in - 1, y, outline);
        span(cx - in, cx + in, y, fill);
        span(cx + in + 1, cx + hw, y, outline);
      }
    }
  }
  // Source-over blend of a constant colour at a constant alpha (of 255) onto a rectangle.
  void blend(int x, int y, int w, int h, int32_t colour, int alpha) {
    const int x1 = std::max(x, 0), x2 = std::min(x + w - 1, w_ - 1);
    const int y1 = std::max(y, 0), y2 = std::min(y + h - 1, h_ - 1);
    if (x1 > x2 || y1 > y2) return;
    // Per channel, the result for every destination value.
    std::array<uint32_t, 256> rt{}, gt{}, bt{};
    const uint32_t keep = 255u - static_cast<uint32_t>(alpha);
    const uint32_t sr = static_cast<uint32_t>(colour & 0xFF) * static_cast<uint32_t>(alpha);
    const uint32_t sg = static_cast<uint32_t>((colour >> 8) & 0xFF) * static_cast<uint32_t>(alpha);
    const uint32_t sb = static_cast<uint32_t>((colour >> 16) & 0xFF) * static_cast<uint32_t>(alpha);
    for (uint32_t d = 0; d < 256; ++d) {
      rt[d] = ((sr + d * keep + 127) / 255) << 16;
      gt[d] = ((sg + d * keep + 127) / 255) << 8;
      bt[d] = (sb + d * keep + 127) / 255;
    }
    // The picture is mostly runs of one colour: remember the last pixel blended.
    uint32_t lastIn = 0, lastOut = 0xFF000000u | rt[0] | gt[0] | bt[0];
    for (int yy = y1; yy <= y2; ++yy) {
      uint32_t* p = line(yy);
      for (int xx = x1; xx <= x2; ++xx) {
        const uint32_t d = p[xx] & 0x00FFFFFFu;
        if (d != lastIn) {
          lastIn = d;
          lastOut = 0xFF000000u | rt[(d >> 16) & 0xFF] | gt[(d >> 8) & 0xFF] | bt[d & 0xFF];
        }
        p[xx] = lastOut;
      }
    }
  }

 private:
  uchar* bits_;
  qsizetype stride_;
  int w_, h_;
};

// The box's persistent image at the box's size, cleared to its background when asked (a painter
// that covers every pixel itself skips that).
Raster boxImage(platform::PictureBox* box, bool clear) {
  QImage& img = box->Image();
  const QSize size = box->size().expandedTo(QSize(1, 1));
  if (img.size() != size || img.format() != QImage::Format_RGB32) img = QImage(size, QImage::Format_RGB32);
  if (clear) img.fill(pix(box->BackColor()));
  box->CurrentX = box->CurrentY = 0;
  return Raster(img);
}

bool isBarColumn(int column) { return Module1::BarColumns > 0 && column % Module1::BarColumns == 0; }

// Bar lines (and, with a grid colour, the column grid under them) on the 12-pixel columns.
void drawColumnLines(Raster& r, int viewStart, bool grid) {
  std::vector<int> xs;
  std::vector<uint32_t> cs;
  for (int x = 0; x <= r.width() - 1; x += kColumnWidth) {
    const bool bar = isBarColumn(x / kColumnWidth + viewStart);
    if (!bar && !grid) continue;
    xs.push_back(x);
    cs.push_back(pix(bar ? kBarLine : kGrid));
  }
  for (int y = 0; y < r.height(); ++y) {
    uint32_t* p = r.line(y);
    for (size_t i = 0; i < xs.size(); ++i) p[xs[i]] = cs[i];
  }
}

// One note run from column c to e on the pixel row y: bar, and a head for a note start.
void drawRun(Raster& r, int x, int xe, int y, uint32_t colour, bool head) {
  r.fillRect(x + 2, y + 4, xe + 11, y + 7, colour);
  if (head) {
    r.circle(x + 5, y + 5, disc(5), pix(kBlack), colour);
    r.circle(x + 3, y + 3, disc(1), pix(kWhite), colour);
  }
}

// Visits the runs of track t in the view: fn(firstColumn, lastColumn, cellOfFirstColumn).
template <class Fn>
void scanTrack(int t, int viewStart, int viewEnd, Fn fn) {
  int c = std::max(viewStart, 0);
  const int last = std::min(viewEnd + 1, static_cast<int>(Module1::MaxColumn));
  while (c <= last) {
    const int16_t v = NoteArray.get(t, c, Module1::EmptyCell);
    if (v == Module1::EmptyCell) {
      ++c;
      continue;
    }
    int e = c;
    while (e + 1 <= viewEnd && NoteArray.get(t, e + 1, Module1::EmptyCell) >= Module1::HoldOffset) ++e;
    fn(c, e, v);
    c = e + 1;
  }
}
}  // namespace

void Form1::DrawNoteArray() {
  Raster r = boxImage(MusicBox, false);
  const int W = r.width(), H = r.height();
  if (W <= 0 || H <= 0) return;  // no image could be made for this size
  const int lh = Module1::LineHeight;
  MusicBox->FillStyle = 0;
  MusicBox->FillColor = kBandFill;

  // Background, sharp-row bands, grid, bar lines and staff, row by row from four patterns.
  enum RowKind : uint8_t { Plain, BandEdge, BandInside, Staff };
  std::vector<uint8_t> kind(static_cast<size_t>(H), Plain);
  auto mark = [&](int y, RowKind k) {
    if (y >= 0 && y < H) kind[static_cast<size_t>(y)] = k;
  };
  const int rows = std::min<int>(ViewRows, static_cast<int>(Module1::SharpRows.size()) - 1);
  for (int i = 0; i <= rows; ++i) {
    if (!Module1::SharpRows[static_cast<size_t>(i)]) continue;
    const int top = i * lh + 3, bottom = i * lh + 7;
    for (int y = top; y <= bottom; ++y) mark(y, y == top || y == bottom ? BandEdge : BandInside);
  }
  for (int16_t y : StaffLineY) {
    mark(y, Staff);
    mark(y + 1, Staff);
  }
  std::array<std::vector<uint32_t>, 4> pattern;
  pattern[Plain].assign(static_cast<size_t>(W), pix(MusicBox->BackColor()));
  pattern[BandEdge].assign(static_cast<size_t>(W), pix(kBandOutline));
  pattern[BandInside].assign(static_cast<size_t>(W), pix(kBandFill));
  pattern[BandInside].front() = pattern[BandInside].back() = pix(kBandOutline);
  for (int k = Plain; k <= BandInside; ++k) {
    uint32_t* p = pattern[static_cast<size_t>(k)].data();
    for (int x = 0; x <= W - 1; x += kColumnWidth) p[x] = pix(isBarColumn(x / kColumnWidth + ViewStart) ? kBarLine : kGrid);
  }
  pattern[Staff].assign(static_cast<size_t>(W), pix(kBarLine));
  for (int y = 0; y < H; ++y)
    std::memcpy(r.line(y), pattern[kind[static_cast<size_t>(y)]].data(), static_cast<size_t>(W) * 4);

  // Melodic tracks in order, the current one last so that it lies on top.
  std::array<int, 8> order{};
  int n = 0;
  const int current = Module1::CurrentTrack;
  for (int t = 0; t < 8; ++t)
    if (t != current) order[static_cast<size_t>(n++)] = t;
  if (Module1::IsMelodicTrack(current)) order[static_cast<size_t>(n++)] = current;

  for (int i = 0; i < n; ++i) {
    const int t = order[static_cast<size_t>(i)];
    if (Form3::trackHidden(t)) continue;
    const size_t ti = static_cast<size_t>(t);
    const int32_t colour = t == current ? TrackColours[ti] : PaleColours[ti];
    const bool shown = Module1::TrackShown[ti] == -1;
    const uint32_t c32 = pix(colour);
    scanTrack(t, ViewStart, ViewEnd, [&](int c, int e, int16_t v) {
      const int row = v % Module1::HoldOffset;
      if (!shown || row < 0 || row > 127) return;  // no such pitch row
      MusicBox->FillColor = colour;
      const int x = (c - ViewStart) * kColumnWidth;
      const int xe = (e - ViewStart) * kColumnWidth;
      const int y = (row - ViewTop) * lh;
      if (PolyArray.get(t + 1, c) > 0) r.circle(x + 5, y + 5, disc(7), c32, c32);
      drawRun(r, x, xe, y, c32, v < Module1::HoldOffset);
    });
  }

  const int alpha = (SelectionBlend >> 16) & 0xFF;
  const int selStart = Module1::SelectionStart, selEnd = Module1::SelectionEnd;
  if (selStart >= 0 && selStart <= ViewEnd && selEnd >= ViewStart) {
    const int xl = selStart < ViewStart ? 0 : (selStart - ViewStart) * kColumnWidth;
    const int xr = selEnd > ViewEnd ? W - 1 : (selEnd - ViewStart) * kColumnWidth;
    const int w = xr - xl + 1;
    if (w > 0) r.blend(xl, 0, w, H, kBlueBox, alpha);
  }

  if (ViewStart <= StartMark && StartMark <= ViewStart + ViewColumns) {
    const int x = (StartMark - ViewStart) * kColumnWidth;
    r.blend(x - 3, 0, 3, H, kRedBox, alpha);
  }

  MusicBox->FillStyle = 2;
  MusicBox->update();
}

void Form1::DrawBeatArray() {
  Raster r = boxImage(Beatbox, true);
  const int H = r.height();
  Beatbox->FillStyle = 0;
  drawColumnLines(r, ViewStart, false);

  const int current = Module1::CurrentTrack;
  for (int t = 8; t <= 12; ++t) {
    if (Form3::trackHidden(t)) continue;
    const size_t ti = static_cast<size_t>(t);
    const int32_t colour = t == current ? TrackColours[ti] : PaleColours[ti];
    const uint32_t c32 = pix(colour);
    scanTrack(t, ViewStart, ViewEnd, [&](int c, int e, int16_t v) {
      const int lane = v % Module1::HoldOffset;
      if (lane < 0) return;
      Beatbox->FillColor = colour;
      const int x = (c - ViewStart) * kColumnWidth;
      const int xe = (e - ViewStart) * kColumnWidth;
      const int y = std::min((lane - ViewTop) * kColumnWidth, H - kColumnWidth);  // below: the last lane
      drawRun(r, x, xe, y, c32, v < Module1::HoldOffset);
    });
  }
  Beatbox->update();
}

platform::Label* Form1::newBarLabel() {
  auto* l = new platform::Label(Picmain);
  l->setObjectName(QStringLiteral("TopBar%1").arg(TopBar.size()));
  l->setGeometry(0, 7, 33, 17);
  l->setAttribute(Qt::WA_TranslucentBackground);
  l->setStyleSheet(QStringLiteral("color: rgb(255, 255, 192); background: transparent;"));
  l->hide();
  TopBar.push_back(l);
  return l;
}

void Form1::DrawBarNumbers() {
  BarLabelOffset = 32;
  size_t k = 0;
  for (int c = ViewStart; c <= ViewStart + ViewColumns; ++c) {
    if (!isBarColumn(c)) continue;
    // A view wider than 13 bars numbers every bar.
    platform::Label* l = k < TopBar.size() ? TopBar[k] : newBarLabel();
    const int top = k > 0 ? TopBar[k - 1]->y() : l->y();
    l->move((c - ViewStart) * kColumnWidth + BarLabelOffset, top);
    l->SetCaption(QString::number(c + 1));
    l->show();
    l->raise();
    ++k;
  }
  for (; k < TopBar.size(); ++k) TopBar[k]->hide();
}

namespace {
}  // namespace

void Form1::GetColumn(int16_t column) {
  const QImage& tablet = MusicBox->Image();
  if (SwapScreen.width() < 13 || SwapScreen.height() < tablet.height() || SwapScreen.format() != QImage::Format_RGB32)
    SwapScreen = QImage(std::max(13, tablet.width()), tablet.height(), QImage::Format_RGB32);
  platform::CopyImageBlock(tablet, column * kColumnWidth, 0, SwapScreen, 0, 0, 13, tablet.height());
}

void Form1::PutColumn(int16_t column) {
  QImage& tablet = MusicBox->Image();
  platform::CopyImageBlock(SwapScreen, 0, 0, tablet, column * kColumnWidth, 0, 13, tablet.height());
  MusicBox->update(column * kColumnWidth, 0, 13, tablet.height());
}

void Form1::DrawPlayCursor(int16_t column) {
  QImage& img = MusicBox->Image();
  Raster r(img);
  const int x = column * kColumnWidth;
  r.fillRect(x, 0, x + 3, r.height() - 1, pix(kPlayCursor));
  MusicBox->FillStyle = 1;
  MusicBox->update(x, 0, 4, img.height());
}
