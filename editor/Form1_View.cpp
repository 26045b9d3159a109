// View geometry of the main window: the layout of the tablet area, the two scroll bars that move
// the view over columns and pitch rows, and the note-name ruler beside the tablet.
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/Form1.h"
#include "core/modGeneral.h"
#include "frame/Form3.h"
#include "platform/ControlTable.h"
#include "platform/SettingKeys.h"
#include "platform/Settings.h"

namespace {
constexpr int32_t kOlive = 0x00004040;          // the tablet area and the ruler
constexpr int32_t kRulerText = 0x00C0FFFF;      // names of ordinary rows
constexpr int32_t kStaffText = 0x00FFFF80;      // names of the treble staff rows
constexpr int32_t kSelectorGrey = 0x00E0E0E0;   // "Note selector" bar
constexpr int32_t kFillerGrey = 0x00CFCFCF;     // filler under the scroll bar
constexpr int kPic2Height = 38;
constexpr int kScrollThickness = 12;  // HScroll1's height
constexpr int kVScrollWidth = 13;
constexpr int kL7Height = 36;

void paintBackground(QWidget* w, int32_t colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, platform::toQColor(colour));
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// The staff rows in the order of StaffLineY.
int staffIndex(const QString& name) {
  static const char* const kStaff[5] = {"6F", "6D", "5B", "5G", "5E"};
  for (int k = 0; k < 5; ++k)
    if (name == QLatin1String(kStaff[k])) return k;
  return -1;
}
}  // namespace

void Form1::createTabletControls() {
  // Design size of the window: 621 x 435 pixels.
  resize(621, 435);
  // Places in pixels of the design size, written as twips; Form_Resize moves them from here on.
  constexpr int T = 15;
  using namespace platform::rows;
  platform::buildControls(this, {
      panel("Picmain", {}, {26 * T, (TitleBarHeight + ToolbarSpace) * T, 570 * T, 340 * T}, Picmain),
      picture("MusicBox", "Picmain", {31 * T, 22 * T, 520 * T, 270 * T}, MusicBox),
      // Aligned with the tablet's left edge, as the load does.
      picture("Beatbox", "Picmain", {31 * T, 22 * T, 520 * T, 12 * T}, Beatbox),
      picture("PicX", "Picmain", {1 * T, 23 * T, 30 * T, 269 * T}, PicX).tip("Octave; Note").hidden(),
      panel("Pic2", "Picmain", {0, 254 * T, 570 * T, kPic2Height * T}, Pic2).tip("Note selector"),
      picture("Pic3", "Pic2", {28 * T, 0, 570 * T, 12 * T}, Pic3).tip("Polinote Selector"),
      control(Kind::HScrollBar, "HScroll1", "Picmain", {32 * T, 293 * T, 520 * T, kScrollThickness * T}, HScroll1),
      control(Kind::VScrollBar, "VScroll1", "Picmain", {552 * T, 22 * T, kVScrollWidth * T, 232 * T}, VScroll1),
      label("L7", "Picmain", {0, 293 * T, 570 * T, kL7Height * T}, {}, L7),
  });
  // The bar numbers over the tablet: made as the view needs them, thirteen to start with.
  for (int k = 0; k < 13; ++k) newBarLabel();
  createPolynoteStrip();
  paintBackground(Picmain, kOlive);
  MusicBox->SetBackColor(platform::RGB(255, 255, 255));
  Beatbox->SetBackColor(platform::RGB(192, 255, 192));
  PicX->SetBackColor(kOlive);
  paintBackground(Pic2, kSelectorGrey);
  Pic3->SetBackColor(platform::RGB(0, 0, 0));
  HScroll1->SetMin(0);
  HScroll1->SetMax(1000);
  HScroll1->Change = [this] { HScroll1_Change(); };
  HScroll1->Scroll = [this] { HScroll1_Scroll(); };
  VScroll1->SetMin(0);
  VScroll1->SetMax(127);
  VScroll1->Change = [this] { VScroll1_Change(); };
  VScroll1->Scroll = [this] { VScroll1_Scroll(); };
  paintBackground(L7, kFillerGrey);

  // Stacking, bottom to top: tablet, tableau, ruler and labels, note selector, scroll bars.
  L7->lower();
  Beatbox->raise();
  for (auto* l : TopBar) l->raise();
  Pic2->raise();
  HScroll1->raise();
  VScroll1->raise();

  for (int t = 0; t < 13; ++t) PaleColours[static_cast<size_t>(t)] = PaleColourTable[static_cast<size_t>(t)];
  SwapScreen = QImage(MusicBox->size(), QImage::Format_RGB32);
  SwapScreen.fill(Qt::white);
}

void Form1::Form_Resize() {
  if (isMinimized() || !Picmain) return;
  Resizing = -1;
  const int SW = width();
  const int SH = height();

  // Toolbar and title pieces (the frame places them); the tablet area goes below the toolbar.
  LayoutTitleBar();
  const int toolbarH = toolbMenu ? toolbMenu->height() : ToolbarSpace;
  const int areaW = SW - 51;
  const int areaH = SH - 55 - toolbarH;
  if (areaW >= 0 && areaH >= 0) Picmain->setGeometry(26, TitleBarHeight + toolbarH, areaW, areaH);
  const int PW = Picmain->width();
  const int PH = Picmain->height();

  // The staff height as the setup toolbar's box shows it. The box may hold a half-typed value
  // outside 4..16 (it takes only those); the height in force then stays.
  if (Form3* setup = Form3::instance(); setup && setup->Text3) {
    const double typed = modGeneral::RoundHalfEven(modGeneral::Val(setup->Text3->Text()));
    if (typed >= 4 && typed <= 16) Module1::LineHeight = static_cast<int16_t>(typed);
  }
  const int lh = Module1::LineHeight;

  // At least one column, and never more than the score holds.
  int columns = (SW - 70) / 12 - 1;
  columns = std::clamp(columns, 0, static_cast<int>(Module1::MaxColumn) - 1);
  ViewColumns = static_cast<int16_t>(columns);

  if (lh > 0) {
    const double rows = modGeneral::RoundHalfEven(static_cast<double>(PH) / (lh / 12.0 * 16.0) + 12.0);
    // The score has 128 pitch rows: more would show rows that do not exist.
    ViewRows = static_cast<int16_t>(std::clamp(rows, 0.0, 127.0));
  }

  const int tabLeft = MusicBox->x();
  const int tabTop = MusicBox->y();
  const int tabW = PW - tabLeft - kVScrollWidth - 4;
  const int tabH = PH - tabTop - kScrollThickness - 5;
  if (tabW >= 1 && tabH >= 1) MusicBox->resize(tabW, tabH);
  const int W = MusicBox->width();
  const int H = MusicBox->height();

  Pic2->setGeometry(0, tabTop + H + 1 - kPic2Height, PW, kPic2Height);
  Pic3->resize(std::max(1, Pic2->width()), Pic3->height());
  if (Picture4) Picture4->resize(std::max(1, Pic2->width()), Picture4->height());

  Beatbox->resize(W, Beatbox->height());
  if (SwapScreen.size() != QSize(W, H)) {
    SwapScreen = QImage(W, H, QImage::Format_RGB32);
    SwapScreen.fill(Qt::white);
  }
  if (H - 1 >= 1) PicX->resize(PicX->width(), H - 1);

  HScroll1->setGeometry(tabLeft + 1, tabTop + H + 1, W, kScrollThickness);
  L7->setGeometry(0, HScroll1->y(), PW, kL7Height);
  if (H - kPic2Height >= 0) VScroll1->setGeometry(tabLeft + W + 1, tabTop, VScroll1->width(), H - kPic2Height);

  HScrollOffset = static_cast<int16_t>((ViewColumns + 1) / 2);
  VScrollOffset = static_cast<int16_t>((ViewRows + 1) / 2);

  const int lastStart = static_cast<int>(Module1::MaxColumn) - 1;
  if (ViewStart < 0) ViewStart = 0;
  ViewEnd = static_cast<int16_t>(ViewStart + ViewColumns);
  if (ViewEnd > lastStart) {
    ViewEnd = static_cast<int16_t>(lastStart);
    ViewStart = static_cast<int16_t>(ViewEnd - ViewColumns);
  }
  if (ViewTop < 0) ViewTop = 0;
  ViewBottom = static_cast<int16_t>(ViewTop + ViewRows);
  if (ViewBottom > 127) {
    ViewBottom = 127;
    ViewTop = static_cast<int16_t>(127 - ViewRows);
  }

  // The change events these raise are ignored while Resizing is set.
  HScroll1->SetMin(HScrollOffset);
  HScroll1->SetMax(lastStart - (ViewColumns - HScrollOffset));
  HScroll1->SetValue(ViewStart + HScrollOffset);
  HScroll1->SetLargeChange(ViewColumns + 1);
  HScroll1->SetSmallChange(1);
  VScroll1->SetMin(VScrollOffset);
  VScroll1->SetMax(127 - (ViewRows - VScrollOffset));
  VScroll1->SetValue(ViewTop + VScrollOffset);
  VScroll1->SetLargeChange(ViewRows + 1);
  VScroll1->SetSmallChange(1);

  DrawNoteRuler();
  DrawPolynoteStrip();
  DrawBarNumbers();
  ViewMoved = -1;
  DrawNoteArray();
  DrawBeatArray();

  Resizing = 0;
  Picmain->show();
}

void Form1::HScroll1_Change() {
  if (Resizing) return;
  ViewStart = static_cast<int16_t>(HScroll1->Value() - HScrollOffset);
  ViewEnd = static_cast<int16_t>(ViewColumns + ViewStart);
  DrawBarNumbers();
  if (!SuppressScrollRedraw) {
    DrawNoteArray();
    DrawBeatArray();
  }
  ViewMoved = -1;
  DrawPolynoteStrip();
}

void Form1::HScroll1_Scroll() { HScroll1_Change(); }

void Form1::VScroll1_Change() {
  if (Busy || Resizing) return;
  ViewTop = static_cast<int16_t>(VScroll1->Value() - VScrollOffset);
  ViewBottom = static_cast<int16_t>(ViewRows + ViewTop);
  DrawNoteRuler();
  DrawNoteArray();
  ViewMoved = -1;
}

void Form1::VScroll1_Scroll() { VScroll1_Change(); }

void Form1::DrawNoteRuler() {
  if (!PicX) return;
  PicX->show();
  PicX->move(PicX->x(), MusicBox->y());
  if (MusicBox->height() - 1 >= 1) PicX->resize(PicX->width(), MusicBox->height() - 1);
  QImage& img = PicX->Image();
  const QSize size = PicX->size().expandedTo(QSize(1, 1));
  if (img.size() != size) img = QImage(size, QImage::Format_RGB32);
  PicX->Cls();

  // A stored height outside what the staff-height box allows reads as the default.
  if (const auto stored = platform::settingInt(platform::keys::LineHeight)) Module1::LineHeight = static_cast<int16_t>(*stored);
  const int lh = Module1::LineHeight;

  QFont font(QStringLiteral("Small Fonts"));
  font.setPointSize(lh > 8 ? 7 : 6);
  // Names 6 pixels high on rows of 8: thin, unhinted glyphs blur on the olive and into the rows
  // next to them, so they are fitted to the pixel grid and a little heavier.
  font.setWeight(QFont::DemiBold);
  font.setHintingPreference(QFont::PreferFullHinting);
  // The blanks align the names: at 7 points a sharp's name would pass the ruler's edge, so the
  // size steps down until the widest name fits.
  auto textOf = [lh](const QString& name, bool staff) {
    if (name.endsWith(QLatin1Char('#'))) return lh > 5 ? QStringLiteral("       ") + name.mid(1, 2) : QString();
    if (!staff && lh < 5) return QString();
    return QStringLiteral("  ") + name.left(1) + QStringLiteral("   ") + name.mid(1, 2);
  };
  auto widest = [&](const QFont& f) {
    const QFontMetrics fm(f);
    int w = 0;
    for (const QString& name : Module1::NoteNames) {
      const QString text = textOf(name, true);
      if (!text.isEmpty()) w = std::max(w, fm.tightBoundingRect(text).right() + 1);
    }
    return w;
  };
  // Measured once per row height and ruler width: the ruler is repainted at every scroll.
  static struct {
    int lh = -1, width = -1;
    QString topName;  // the names are built once, at start-up
    double points = 0;
  } fitted;
  const QString& topName = Module1::NoteNames[0];
  if (fitted.lh != lh || fitted.width != PicX->width() || fitted.topName != topName) {
    while (font.pointSizeF() > 5 && widest(font) > PicX->width()) font.setPointSizeF(font.pointSizeF() - 0.25);
    fitted = {lh, PicX->width(), topName, font.pointSizeF()};
  }
  font.setPointSizeF(fitted.points);
  PicX->setFont(font);
  QPainter p(&img);
  p.setFont(font);
  const int ascent = QFontMetrics(font).ascent();

  RulerTexts.assign(static_cast<size_t>(std::max<int>(0, ViewRows + 1)), QString());
  for (int i = 0; i <= ViewRows; ++i) {
    const int row = ViewTop + i;
    if (row < 0 || row > 127) {  // no such pitch row: no band either
      if (static_cast<size_t>(i) < Module1::SharpRows.size()) Module1::SharpRows[static_cast<size_t>(i)] = 0;
      continue;
    }
    const QString& name = Module1::NoteNames[static_cast<size_t>(row)];
    const int y0 = i * lh;
    int32_t colour = kRulerText;
    const int k = staffIndex(name);
    if (k >= 0) {
      StaffLineY[static_cast<size_t>(k)] = static_cast<int16_t>(y0 + 5);
      colour = kStaffText;
    }
    const bool sharp = name.endsWith(QLatin1Char('#'));
    if (static_cast<size_t>(i) < Module1::SharpRows.size()) Module1::SharpRows[static_cast<size_t>(i)] = sharp ? -1 : 0;
    const QString text = textOf(name, k >= 0);
    if (!text.isEmpty()) {
      p.setPen(platform::toQColor(colour));
      p.drawText(QPointF(0, y0 + ascent), text);
    }
    RulerTexts[static_cast<size_t>(i)] = text;
  }
  p.end();
  PicX->CurrentY = static_cast<float>((ViewRows + 1) * lh);
  PicX->update();
}
