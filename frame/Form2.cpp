/*
 * Builds and runs the floating editing toolbar: two strips of flat icons, each with a hidden
 * button that is raised under the pointer, and number boxes for inserting spaces and duplicating
 * notes. The constructor creates and wires the controls; Form_Load then reads the settings, fills
 * the boxes and places the icons, and Form_Unload writes the settings back. Cmd2_Click passes most
 * commands on to Form1, while buttons 9, 10 and 11 change shared flags and swap pictures. Button
 * 11 moves between draw and select mode, and the copy, paste and duplicate controls are enabled
 * only in select mode.
 */
#include "frame/Form2.h"
#include "frame/Form3.h"

#include "core/Form1.h"
#include "core/Module1.h"
#include "core/modGeneral.h"
#include "frame/Modwindow.h"
#include "frame/Skin.h"
#include "platform/Clock.h"
#include "platform/ControlTable.h"
#include "platform/SettingKeys.h"
#include "platform/Settings.h"
#include "platform/Windowing.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <exception>
#include <tuple>
#include <utility>

using namespace Module1;

namespace {

// Indexed by button number, 1 to 17; entry 0 only keeps the numbers in step. The icon of button 4
// gets "Play score" in place of its entry.
const char* const kTips[18] = {"",
                               "Clear all notes",
                               "Open File",
                               "Save as  Score (sng) or MIDI file (mid)",
                               "Play notes",
                               "Play Selection",
                               "Pause",
                               "Stop",
                               "Return to Start",
                               "Show playing position",
                               "Loop song",
                               "Draw/Select mode toggle",
                               "Copy Selection",
                               "Cut Selection",
                               "Paste (Overwrite)",
                               "Paste (Insert)",
                               "Insert # Space(s) ",
                               "Duplicate notes"};

// Left of each button in its panel (twips); play strip 1..10, edit strip 11..17.
const int kButtonLeft[18] = {0, 75, 465, 855, 1365, 1755, 2145, 2550, 2940, 3435, 3825, 60, 450, 825, 1230, 1620, 2100, 3210};

constexpr int kIcon = 20;  // icon pictures are 20 x 20 pixels

// ---- Icon artwork, drawn at run time.

enum class Glyph { Clear, Open, Save, Play, PlaySel, Pause, Stop, Rewind, Line, NoLine, Loop, NoLoop, Draw, Select,
                   Copy, Cut, Paste, PasteInsert, Spaces, Duplicate };

// Draws in a 20 by 20 grid on a transparent ground. greyed swaps only the three shared colours
// ink, fill and green; a colour written out in a case stays the same either way. The constructor
// asks for the grey form of 12 to 17 only.
QImage glyph(Glyph g, bool greyed = false) {
  QImage img(kIcon, kIcon, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink = greyed ? QColor(150, 150, 150) : QColor(20, 20, 90);
  const QColor fill = greyed ? QColor(205, 205, 205) : QColor(70, 140, 220);
  const QColor green = greyed ? QColor(170, 170, 170) : QColor(30, 150, 60);
  p.setPen(QPen(ink, 1.4));
  // The triangle fills the box x, y, w, h, and left puts its tip on the left edge. Rewind's tri(7,
  // 4, 9, 12, true) has its tip at (7, 10) and its upright side at x = 16.
  auto tri = [&](double x, double y, double w, double h, bool left) {
    QPainterPath path;
    if (left) {
      path.moveTo(x + w, y);
      path.lineTo(x, y + h / 2);
      path.lineTo(x + w, y + h);
    } else {
      path.moveTo(x, y);
      path.lineTo(x + w, y + h / 2);
      path.lineTo(x, y + h);
    }
    path.closeSubpath();
    p.fillPath(path, green);
    p.drawPath(path);
  };
  switch (g) {
    case Glyph::Clear:
      p.fillRect(QRectF(4, 2, 12, 16), Qt::white);
      p.drawRect(QRectF(4, 2, 12, 16));
      p.setPen(QPen(QColor(200, 30, 30), 2));
      p.drawLine(QPointF(6, 6), QPointF(14, 14));
      p.drawLine(QPointF(14, 6), QPointF(6, 14));
      break;
    case Glyph::Open:
      p.setBrush(QColor(230, 200, 90));
      p.drawPolygon(QPolygonF({{2, 6}, {8, 6}, {10, 8}, {18, 8}, {18, 17}, {2, 17}}));
      break;
    case Glyph::Save:
      p.setBrush(fill);
      p.drawRect(QRectF(3, 3, 14, 14));
      p.fillRect(QRectF(6, 3, 8, 5), Qt::white);
      p.fillRect(QRectF(6, 11, 8, 6), QColor(230, 230, 230));
      break;
    case Glyph::Play: tri(5, 3, 11, 14, false); break;
    case Glyph::PlaySel:
      tri(7, 5, 8, 10, false);
      p.drawLine(QPointF(3, 3), QPointF(3, 17));
      p.drawLine(QPointF(17, 3), QPointF(17, 17));
      break;
    case Glyph::Pause:
      p.fillRect(QRectF(5, 4, 4, 12), ink);
      p.fillRect(QRectF(11, 4, 4, 12), ink);
      break;
    case Glyph::Stop: p.fillRect(QRectF(5, 5, 10, 10), QColor(190, 30, 30)); break;
    case Glyph::Rewind:
      p.fillRect(QRectF(4, 4, 2, 12), ink);
      tri(7, 4, 9, 12, true);
      break;
    case Glyph::Line:
    case Glyph::NoLine:
      p.fillRect(QRectF(3, 5, 14, 10), Qt::white);
      p.drawRect(QRectF(3, 5, 14, 10));
      p.fillRect(QRectF(9, 3, 2, 14), QColor(200, 30, 30));
      if (g == Glyph::NoLine) {
        p.setPen(QPen(ink, 2));
        p.drawLine(QPointF(3, 17), QPointF(17, 3));
      }
      break;
    case Glyph::Loop:
    case Glyph::NoLoop:
      p.setPen(QPen(g == Glyph::Loop ? green : QColor(150, 150, 150), 2));
      // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This
      // starts at 30 degrees and sweeps 300, leaving a 60-degree gap on the right where the two
      // lines make the arrowhead.
      p.drawArc(QRectF(3, 4, 14, 12), 30 * 16, 300 * 16);
      p.drawLine(QPointF(15, 4), QPointF(16, 8));
      p.drawLine(QPointF(16, 8), QPointF(12, 8));
      break;
    case Glyph::Draw:
      p.setPen(QPen(ink, 2));
      p.drawLine(QPointF(4, 16), QPointF(15, 5));
      p.setPen(QPen(QColor(230, 150, 40), 3));
      p.drawLine(QPointF(12, 8), QPointF(15, 5));
      break;
    case Glyph::Select:
      p.setPen(QPen(ink, 1, Qt::DashLine));
      p.drawRect(QRectF(2, 2, 12, 12));
      p.setPen(QPen(ink, 1.2));
      p.setBrush(Qt::white);
      p.drawPolygon(QPolygonF({{9, 8}, {18, 13}, {14, 14}, {16, 18}, {14, 19}, {12, 15}, {9, 17}}));
      break;
    case Glyph::Copy:
      p.setBrush(Qt::white);
      p.drawRect(QRectF(3, 3, 9, 11));
      p.setBrush(fill);
      p.drawRect(QRectF(8, 7, 9, 11));
      break;
    case Glyph::Cut:
      p.drawLine(QPointF(6, 2), QPointF(13, 13));
      p.drawLine(QPointF(14, 2), QPointF(7, 13));
      p.setBrush(fill);
      p.drawEllipse(QRectF(3, 12, 5, 5));
      p.drawEllipse(QRectF(12, 12, 5, 5));
      break;
    case Glyph::Paste:
    case Glyph::PasteInsert:
      p.setBrush(QColor(200, 160, 90));
      p.drawRect(QRectF(3, 3, 14, 15));
      p.fillRect(QRectF(6, 6, 8, 10), Qt::white);
      p.fillRect(QRectF(7, 2, 6, 3), ink);
      if (g == Glyph::PasteInsert) tri(8, 8, 5, 6, false);
      break;
    case Glyph::Spaces:
      p.drawLine(QPointF(3, 4), QPointF(3, 16));
      p.drawLine(QPointF(17, 4), QPointF(17, 16));
      p.drawLine(QPointF(5, 10), QPointF(15, 10));
      tri(4, 7, 4, 6, true);
      tri(12, 7, 4, 6, false);
      break;
    case Glyph::Duplicate:
      for (int k = 0; k < 3; ++k) {
        p.setBrush(fill);
        p.drawEllipse(QRectF(2 + 6 * k, 11 - 3 * k, 5, 4));
        p.drawLine(QPointF(7 + 6 * k, 13 - 3 * k), QPointF(7 + 6 * k, 3 - k));
      }
      break;
  }
  return img;
}

// The index is not checked, so callers must keep within 0 to 17. Entry 0 repeats Clear to let the
// button numbers index directly. The order from 12 up has to agree with the six-entry grey table
// in the constructor, or a button would change its symbol with the mode.
QImage iconOf(int i) {
  static const Glyph g[18] = {Glyph::Clear, Glyph::Clear, Glyph::Open,   Glyph::Save,   Glyph::Play,  Glyph::PlaySel,
                              Glyph::Pause, Glyph::Stop,  Glyph::Rewind, Glyph::Line,   Glyph::Loop,  Glyph::Draw,
                              Glyph::Copy,  Glyph::Cut,   Glyph::Paste,  Glyph::PasteInsert, Glyph::Spaces, Glyph::Duplicate};
  return glyph(g[i]);
}

// A stored box text: a number of the key's range (0..99, as two characters hold); anything else
// gives the default, so a damaged setting cannot reach the commands.
QString storedNumber(platform::SettingKeyId key) {
  const QString declared = QString::fromLatin1(platform::settingKey(key).defaultText);
  const std::optional<int32_t> v = platform::settingInt(key);
  return v ? QString::number(*v) : declared;
}

// The value a parameter box stores: the text as a number rounded half to even, when the whole
// text is a number of 0..99; otherwise none, and the variable keeps its value.
bool boxValue(const QString& text, int16_t& value) {
  bool ok = false;
  const double d = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(d)) return false;
  const double r = modGeneral::RoundHalfEven(d);
  // Tested after rounding: 99.4 becomes 99 and is kept, 99.5 becomes 100 and is refused. A typed
  // ".5" rounds to the even 0 and is kept.
  if (r < 0 || r > 99) return false;
  value = static_cast<int16_t>(r);
  return true;
}

QString boxStyle(bool enabled) {
  return enabled ? QStringLiteral("QLineEdit { background: white; }")
                 : QStringLiteral("QLineEdit { background: palette(button); color: rgb(96,96,96); }");
}

}  // namespace

// The window has no frame of its own, so the code supplies what a title bar would: dragging by the
// picture and the strips, and a close glyph. Controls come first, then their starting values, and
// the handlers of the boxes and switches last.
Form2::Form2() : platform::Form(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Editing"));
  resize(platform::twipsToPixels(7500), platform::twipsToPixels(1515));
  setCursor(Qt::SizeAllCursor);
  setMouseTracking(true);
  QFont f = font();
  f.setPointSizeF(7.5);
  setFont(f);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(192, 192, 192));
  setPalette(pal);

  using namespace platform::rows;
  QWidget* closeFrame = nullptr;
  // The play strip lies over the lower edge of the edit strip.
  platform::buildControls(this, {
      image("Image1", {}, {0, 0, 7500, 1515}, Image1).tip("Move").tracking(),
      panel("imgTitleCloseFrame", {}, {75, 105, 225, 225}, closeFrame),
      image("imgTitleClose", {}, {90, 120, 195, 195}, imgTitleClose).tip("Close"),
      image("toolbEdit", {}, {405, 150, 6885, 810}, toolbEdit).tracking(),
      image("ToolbCompose", {}, {405, 720, 6885, 645}, ToolbCompose).tracking(),
      image("Picture6", "toolbEdit", {45, 90, 3615, 645}, Picture6).tracking(),
      image("Picture5", "ToolbCompose", {60, 105, 4275, 390}, Picture5).tracking(),
      image("Picture2", "toolbEdit", {3660, -60, 3210, 585}, Picture2).tracking(),
  });
  closeFrame->setStyleSheet(QStringLiteral("background: rgb(128,128,128);"));
  // Image1 covers the whole window, and the controls created after it lie above it. The bare areas
  // are therefore this picture, and it has to do the dragging and lowering that the form's own
  // mouse events would do.
  Image1->MouseDown = [this](int, int, float, float) { dragWindow(); };
  Image1->MouseMove = [this](int, int, float, float) { HideToolbarButtons(); };
  imgTitleClose->SetPicture(Skin::ToolWindowCloseGlyph());
  imgTitleClose->setCursor(Qt::ArrowCursor);
  imgTitleClose->MouseDown = [this](int b, int s, float x, float y) { imgTitleClose_MouseDown(b, s, x, y); };
  imgTitleClose->MouseUp = [this](int b, int s, float x, float y) { imgTitleClose_MouseUp(b, s, x, y); };
  imgTitleClose->Click = [this] { imgTitleClose_Click(); };
  // The strips are framed by thin grey and white lines; their panels are plain grey.
  for (platform::ImageBox* s : {toolbEdit, ToolbCompose, Picture6, Picture5, Picture2}) {
    const bool framed = s == toolbEdit || s == ToolbCompose;
    // The object name in the selector confines the rule to the strip itself. Without it the style
    // would pass down to the labels and pictures inside, which would get backgrounds and borders
    // too.
    s->setStyleSheet(QStringLiteral("QLabel#%1 { background: rgb(192,192,192);%2 }")
                         .arg(s->objectName(), framed ? QStringLiteral(" border: 1px solid; border-color: white "
                                                                       "rgb(128,128,128) rgb(128,128,128) white;")
                                                      : QString()));
    s->MouseMove = [this](int, int, float, float) { HideToolbarButtons(); };
  }
  for (platform::ImageBox* s : {toolbEdit, ToolbCompose}) {
    s->setCursor(Qt::SizeAllCursor);
    s->MouseDown = [this](int, int, float, float) { dragWindow(); };
  }
  Picture6->setFocusPolicy(Qt::ClickFocus);
  Picture6->installEventFilter(this);
  for (platform::ImageBox* s : {Picture6, Picture5, Picture2}) s->setCursor(Qt::ArrowCursor);

  // The grey-and-white separator lines of both panels.
  static const std::pair<const char*, int> separators[5] = {
      {"Picture5", 1275}, {"Picture5", 3360}, {"Picture5", 4260}, {"Picture6", 2040}, {"Picture6", 3120}};
  for (int k = 0; k < 5; ++k) {
    const auto& [strip, left] = separators[k];
    QWidget *dark = nullptr, *light = nullptr;
    platform::buildControls(this, {
        panel(QStringLiteral("LineDark(%1)").arg(k), strip, {left, 0, 15, 390}, dark),
        panel(QStringLiteral("LineLight(%1)").arg(k), strip, {left + 15, 0, 15, 390}, light),
    });
    dark->setStyleSheet(QStringLiteral("background: rgb(128,128,128);"));
    light->setStyleSheet(QStringLiteral("background: white;"));
  }

  // Picture stores.
  platform::buildControls(this, {
      hiddenImage("Imgup", Imgup),
      hiddenImage("Imgdown", Imgdown),
      hiddenImage("ImgLine(0)", ImgLine[0]),
      hiddenImage("ImgLine(1)", ImgLine[1]),
      hiddenImage("ImgLoop(1)", ImgLoop[1]),
      hiddenImage("ImgLoop(2)", ImgLoop[2]),
  });
  // Cmd2_Click copies from these stores when a mode or switch changes. Their indexes carry
  // meaning: ImgLine[0] is on and [1] off, while ImgLoop[1] is on and [2] off.
  Imgup->SetPicture(glyph(Glyph::Draw));
  Imgdown->SetPicture(glyph(Glyph::Select));
  ImgLine[0]->SetPicture(glyph(Glyph::Line));
  ImgLine[1]->SetPicture(glyph(Glyph::NoLine));
  ImgLoop[1]->SetPicture(glyph(Glyph::Loop));
  ImgLoop[2]->SetPicture(glyph(Glyph::NoLoop));
  for (int i = 12; i <= 17; ++i) {
    const auto idx = static_cast<size_t>(i);
    platform::buildControls(this, {
        hiddenImage(QStringLiteral("ImgPicy(%1)").arg(i), ImgPicy[idx]),
        hiddenImage(QStringLiteral("ImgPicx(%1)").arg(i), ImgPicx[idx]),
    });
    static const Glyph g[6] = {Glyph::Copy, Glyph::Cut, Glyph::Paste, Glyph::PasteInsert, Glyph::Spaces, Glyph::Duplicate};
    // ImgPicy holds the coloured picture and ImgPicx the grey one for the same button. g starts at
    // button 12, hence i - 12: button 17 takes g[5], Duplicate.
    ImgPicy[idx]->SetPicture(iconOf(i));
    ImgPicx[idx]->SetPicture(glyph(g[i - 12], true));
  }

  // The seventeen commands: an icon with a raised button over it, shown while hovered. The icons
  // are centred on their buttons at load.
  for (int i = 1; i <= 17; ++i) {
    const auto idx = static_cast<size_t>(i);
    const auto index = static_cast<int16_t>(i);
    const QString panel = i <= 10 ? QStringLiteral("Picture5") : QStringLiteral("Picture6");
    const QString tip = QString::fromLatin1(kTips[i]);
    // Icon and button get the same parent so that CenterToolbarIcons can work in one set of
    // coordinates. Icons 12 to 17 start disabled: Qt gives a disabled widget no mouse events, so
    // hovering cannot raise their buttons.
    platform::buildControls(this, {
        image(QStringLiteral("ImgPic(%1)").arg(i), panel, {0, 0, kIcon * 15, kIcon * 15}, ImgPic[idx])
            .tip(i == 4 ? QStringLiteral("Play score") : tip).tracking().disabled(i >= 12),
        button(QStringLiteral("Cmd2(%1)").arg(i), panel, {kButtonLeft[i], 0, 390, 390}, {}, Cmd2[idx])
            .tip(tip).hidden(),
    });
    platform::ImageBox* icon = ImgPic[idx];
    icon->MouseMove = [this, index](int b, int s, float x, float y) { ImgPic_MouseMove(index, b, s, x, y); };
    icon->MouseDown = [this, index](int b, int s, float x, float y) { ImgPic_MouseDown(index, b, s, x, y); };
    icon->MouseUp = [this, index](int b, int s, float x, float y) { ImgPic_MouseUp(index, b, s, x, y); };
    platform::CommandButton* button = Cmd2[idx];
    button->setIconSize(QSize(kIcon, kIcon));
    button->setCursor(Qt::ArrowCursor);
    button->MouseUp = [this, index](int b, int s, float x, float y) { Cmd2_MouseUp(index, b, s, x, y); };
    button->Click = [this, index] { Cmd2_Click(index); };
    // The first pictures have to match the starting state: loop off for button 10, and grey for 12
    // to 17 because the toolbar opens in draw mode. Form_Load sets button 9's picture again from
    // the stored setting.
    const QImage picture = i == 10 ? glyph(Glyph::NoLoop) : (i >= 12 ? ImgPicx[idx]->Picture() : iconOf(i));
    setPicture(icon, picture);
    setPicture(button, picture);
  }

  // The spaces box, the duplicate panel and the switches; all but Check3 are greyed until select
  // mode, and chkgraphics and loopcheck lie outside the visible strip.
  platform::buildControls(this, {
      textBox("Text1", "Picture6", {2610, 30, 405, 255}, "1", Text1).tip("Insert # of spaces").disabled(),
      label("BoxLabel(0)", "Picture6", Unplaced, "Spaces", BoxLabel[0]).tracking().disabled(),
      textBox("Text3", "Picture2", {30, 60, 405, 255}, "60", Text3).tip("Total duplicated notes").tracking().disabled(),
      textBox("Text4", "Picture2", {660, 60, 405, 255}, "28", Text4)
          .tip("Total # of notes in duplicated cycle").disabled(),
      textBox("Text5", "Picture2", {1320, 60, 405, 255}, "28", Text5)
          .tip("Total # of Playable notes in duplicated cycle").disabled(),
      label("BoxLabel(1)", "Picture2", Unplaced, "Notes", BoxLabel[1]).tracking().disabled(),
      label("BoxLabel(2)", "Picture2", Unplaced, "Beats", BoxLabel[2]).tracking().disabled(),
      label("BoxLabel(3)", "Picture2", Unplaced, "Repeat", BoxLabel[3]).tracking().disabled(),
      control(Kind::VScrollBar, "VScroll2", "Picture2", {30 + 405, 60, 195, 255}, VScroll2).disabled(),
      control(Kind::VScrollBar, "VScroll4", "Picture2", {660 + 405, 60, 195, 255}, VScroll4).disabled(),
      control(Kind::VScrollBar, "VScroll3", "Picture2", {1320 + 405, 60, 195, 255}, VScroll3).disabled(),
      checkBox("Check2", "Picture2", {1980, 60, 1200, 240}, "Melody", Check2)
          .tip("Duplicate Instrument section").disabled(),
      checkBox("Check1", "Picture2", {1980, 315, 1200, 240}, "Percussion", Check1)
          .tip("Duplicate Percussion section").disabled(),
      checkBox("Check3", "ToolbCompose", {4425, 105, 390, 390}, {}, Check3).tip("Edit All Tracks"),
      checkBox("chkgraphics", {}, {7600, 120, 225, 225}, {}, chkgraphics).tip("Show playing position"),
      checkBox("loopcheck", {}, {7600, 420, 225, 225}, {}, loopcheck).tip("Loop song"),
  });
  for (platform::TextBox* t : {Text1, Text3, Text4, Text5}) {
    t->setMaxLength(2);
    t->setCursor(Qt::IBeamCursor);
    t->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(192,192,192); color: rgb(96,96,96); }"));
  }
  Text3->installEventFilter(this);
  // A caption under its number box, one pixel clear of the box's lower edge.
  const platform::TextBox* under[4] = {Text1, Text3, Text4, Text5};
  for (size_t k = 0; k < BoxLabel.size(); ++k) {
    platform::Label* l = BoxLabel[k];
    const QWidget* box = under[k];
    l->setAlignment(Qt::AlignHCenter);
    l->setStyleSheet(QStringLiteral("QLabel:disabled { color: rgb(96,96,96); }"));
    // bottom() is the last row inside the box, so + 2 leaves one row free. Text1 covers rows 2 to
    // 18 and its caption starts at row 20. The extra 8 pixels on each side let a caption be wider
    // than its box.
    l->setGeometry(box->x() - 8, box->geometry().bottom() + 2, box->width() + 16, 12);
    l->MouseMove = [this](int, int, float, float) { HideToolbarButtons(); };
  }
  {
    // "Spaces" is wider than its box: it takes the room between button 16 and the divider, in a
    // font small enough to stand clear of both.
    platform::Label* l = BoxLabel[0];
    // The room runs from the right edge of button 16, 2490 twips or 166 pixels, to the divider at
    // 208 pixels. That is 42 pixels, and with 4 clear on each side 34 remain for the word.
    const int left = platform::twipsToPixels(2100 + 390), right = platform::twipsToPixels(3120), clear = 4;
    QFont small = l->font();
    // Shrinks in quarter points and stops at 6 points even if the word is still too wide, so the
    // loop always ends.
    while (small.pointSizeF() > 6 && QFontMetrics(small).horizontalAdvance(l->Caption()) > right - left - 2 * clear)
      small.setPointSizeF(small.pointSizeF() - 0.25);
    l->setFont(small);
    l->setGeometry(left, l->y(), right - left, l->height());
  }
  // The up arrows raise the values: the bars run from their maximum at the top.
  const std::tuple<platform::ScrollBar*, int, int, int> bars[3] = {
      {VScroll2, 99, 10, 60}, {VScroll4, 60, 4, 28}, {VScroll3, 60, 4, 28}};
  for (const auto& [s, top, large, value] : bars) {
    // Min takes the larger number and Max is 0, so an up arrow, which steps towards Min, raises
    // the value. The starting values repeat the texts given to the boxes: 60, 28 and 28.
    s->SetMin(top);
    s->SetMax(0);
    s->SetLargeChange(large);
    s->SetValue(value);
    s->setCursor(Qt::ArrowCursor);
  }
  for (platform::CheckBox* c : {Check1, Check2}) {
    c->SetValue(1);
    c->setStyleSheet(QStringLiteral("QCheckBox:disabled { color: rgb(96,96,96); }"));
    c->setCursor(Qt::ArrowCursor);
  }
  // Matches draw mode: disabling the panel also disables what lies in it. setSelectControlsEnabled
  // turns it on again.
  Picture2->setEnabled(false);
  Check3->setIcon(QIcon(QPixmap::fromImage(glyph(Glyph::Select))));
  Check3->setIconSize(QSize(kIcon, kIcon));
  Check3->setCursor(Qt::ArrowCursor);
  Check3->setStyleSheet(QStringLiteral("QCheckBox { border: 2px outset rgb(192,192,192); padding-left: 2px; }"
                                       " QCheckBox:checked { border: 2px inset rgb(64,64,64); }"
                                       " QCheckBox::indicator { width: 0px; height: 0px; }"));
  chkgraphics->SetValue(1);
  // Grips without pictures or handlers: only the skin places them.
  Resizer = Modwindow::CreateToolWindowGrips(this);

  // Handlers last, so that the design values above ran none.
  Check3->Click = [this] { Check3_Click(); };
  chkgraphics->Click = [this] { chkgraphics_Click(); };
  loopcheck->Click = [this] { loopcheck_Click(); };
  Check1->Click = [this] { Check1_Click(); };
  Check2->Click = [this] { Check2_Click(); };
  Text3->Change = [this] { Text3_Change(); };
  Text4->Change = [this] { Text4_Change(); };
  Text5->Change = [this] { Text5_Change(); };
  VScroll2->Change = [this] { VScroll2_Change(); };
  VScroll3->Change = [this] { VScroll3_Change(); };
  VScroll4->Change = [this] { VScroll4_Change(); };
}

// ---- Pictures

void Form2::setPicture(QWidget* w, const QImage& picture) {
  if (!w) return;
  // An abstract button can give back only an icon, so the image is remembered here for PictureOf.
  // The key is the widget's address, and a later call for the same widget replaces the entry.
  pictures_.insert(w, picture);
  if (auto* img = qobject_cast<platform::ImageBox*>(w)) img->SetPicture(picture);
  else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setIcon(QIcon(QPixmap::fromImage(picture)));
}

QImage Form2::PictureOf(const QWidget* w) const {
  // A picture box is asked directly, which also covers the stores that were filled without
  // setPicture. Other widgets come from pictures_, and one that was never given a picture yields a
  // null image.
  if (const auto* img = qobject_cast<const platform::ImageBox*>(w)) return img->Picture();
  return pictures_.value(w);
}

// ---- Load, activation, unload

void Form2::Form_Load() {
  const QRect screen = platform::screenArea(this);
  // Positions are in twips, hence the screen's pixels times 15. On a screen 1920 pixels wide with
  // the form at 7500 twips this is 14400 - 3750 + 200 = 10850, slightly right of the middle.
  const int defLeft = screen.width() * 15 / 2 - Width() / 2 + 200;
  // First start: right above the setup toolbar's own first place (screen foot − its height − 400),
  // so the two toolbars do not open over each other.
  const int defTop = screen.height() * 15 - Form3::DesignHeight - 400 - Height() - 60;
  // A place beyond the screens' area, or no number, reads as the default.
  Move(platform::settingInt(platform::keys::Form2Left, defLeft).value_or(defLeft),
       platform::settingInt(platform::keys::Form2Top, defTop).value_or(defTop));

  // Flags here are -1 for on and 0 for off, and the toggles test for exactly -1. ToolbarDrawMode
  // differs: 1 is draw and 0 is select.
  EditingToolbarShown = -1;
  ToolbarDrawMode = 1;

  // The stored choice becomes the flag, and the icon and the button then get the same picture,
  // since either may be the one showing.
  ShowPlayPosition = platform::settingFlag(platform::keys::PlayingPosition, true) ? -1 : 0;
  const QImage line = PictureOf(ImgLine[ShowPlayPosition == -1 ? 0 : 1]);
  setPicture(ImgPic[9], line);
  setPicture(Cmd2[9], line);

  setNumberText(Text5, &Form2::Text5_Change, storedNumber(platform::keys::Beats));
  setNumberText(Text4, &Form2::Text4_Change, storedNumber(platform::keys::Repeat));
  setNumberText(Text3, &Form2::Text3_Change, storedNumber(platform::keys::Notes));
  Text1->SetText(storedNumber(platform::keys::Spaces));

  Check3->SetValue(CopyOneTrack == -1 ? 1 : 0);

  CenterToolbarIcons();
  Modwindow::SkinToolWindow(this, -1);
  Modwindow::SetTopmost(this, -1);
}

// The load runs the box's handler also when the text stays as it is.
void Form2::setNumberText(platform::TextBox* box, void (Form2::*change)(), const QString& text) {
  // SetText with an unchanged text raises no Change, so the handler is called by hand. If "60" is
  // stored and Text3 already reads "60", DuplicateTotal would otherwise not receive the 60 from
  // this load.
  if (box->Text() == text) (this->*change)();
  else box->SetText(text);
}

void Form2::Form_Activate() {
  // Marks this as the last used of the four tool windows; the other three flags go down so that
  // only one is up.
  EditingToolbarLastActive = -1;
  SetupToolbarLastActive = 0;
  RecorderLastActive = 0;
  WizardLastActive = 0;
}

void Form2::Form_QueryUnload(int16_t& Cancel) {
  (void)Cancel;
  // Not while the main window itself is going: it would only redraw a closing window.
  if (Form1::isLoaded()) {
    // 0 is also what button 11 sends on its way back to draw mode, so closing the toolbar in
    // select mode returns the main window to draw mode too.
    Form1* f1 = Form1::instance();
    if (f1 && !f1->isUnloading()) f1->FunctionBut_Click(0);
  }
}

void Form2::Form_Unload(int16_t& Cancel) {
  Form_QueryUnload(Cancel);
  if (Cancel != 0) return;
  EditingToolbarShown = 0;
  platform::saveSetting(platform::keys::Form2Left, QString::number(Left()));
  platform::saveSetting(platform::keys::Form2Top, QString::number(Top()));
  // The texts are stored as typed; storedNumber replaces an unusable one at the next load. The key
  // Repeat goes with Text4 and Beats with Text5, as in Form_Load, though the captions under those
  // boxes read "Beats" and "Repeat". Changing one side only would exchange the values.
  platform::saveSetting(platform::keys::Notes, Text3->Text());
  platform::saveSetting(platform::keys::Repeat, Text4->Text());
  platform::saveSetting(platform::keys::Beats, Text5->Text());
  platform::saveSetting(platform::keys::Spaces, Text1->Text());
  platform::saveSetting(platform::keys::PlayingPosition, platform::boolToSetting(ShowPlayPosition != 0));
}

void Form2::imgTitleClose_Click() { unloadForm(); }

// Pressed look while held.
void Form2::imgTitleClose_MouseDown(int, int, float, float) { imgTitleClose->move(imgTitleClose->pos() + QPoint(1, 1)); }
void Form2::imgTitleClose_MouseUp(int, int, float, float) { imgTitleClose->move(imgTitleClose->pos() - QPoint(1, 1)); }

// ---- Moving and hovering

void Form2::dragWindow() { Modwindow::DragForm(this); }

void Form2::mousePressEvent(QMouseEvent* e) {
  platform::Form::mousePressEvent(e);
  dragWindow();
}

void Form2::mouseMoveEvent(QMouseEvent* e) {
  platform::Form::mouseMoveEvent(e);
  HideToolbarButtons();
}

bool Form2::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Text3 && e->type() == QEvent::MouseMove) HideToolbarButtons();
  if (watched == Picture6 && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) HideToolbarButtons();
  return platform::Form::eventFilter(watched, e);
}

// The same proportions as in Form1, but truncated rather than rounded. Button 1 stands at x = 5
// and is 26 pixels wide; with a 20-pixel icon, left is 5 + 3 = 8 and top is the whole part of 2.4,
// which is 2.
void Form2::CenterToolbarIcons() {
  for (int i = 1; i <= 17; ++i) {
    platform::CommandButton* b = Cmd2[static_cast<size_t>(i)];
    platform::ImageBox* icon = ImgPic[static_cast<size_t>(i)];
    if (!b || !icon) continue;
    const int left = b->x() + static_cast<int>((b->width() - icon->width()) * 0.5);
    const int top = b->y() + static_cast<int>((b->height() - icon->height()) * 0.4);
    icon->move(left, top);
  }
}

void Form2::HideToolbarButtons() {
  for (int i = 1; i <= 17; ++i)
    if (Cmd2[static_cast<size_t>(i)]) Cmd2[static_cast<size_t>(i)]->hide();
}

void Form2::ImgPic_MouseMove(int16_t Index, int, int, float, float) {
  if (Index < 1 || Index > 17) return;
  Cmd2[static_cast<size_t>(Index)]->show();
  Cmd2[static_cast<size_t>(Index)]->raise();
  if (Index > 1) Cmd2[static_cast<size_t>(Index - 1)]->hide();
  if (Index < 17) Cmd2[static_cast<size_t>(Index + 1)]->hide();
}

void Form2::ImgPic_MouseDown(int16_t, int, int, float, float) { HideToolbarButtons(); }
void Form2::ImgPic_MouseUp(int16_t, int, int, float, float) { HideToolbarButtons(); }

void Form2::Cmd2_MouseUp(int16_t Index, int, int, float, float) {
  if (Index >= 1 && Index <= 17) Cmd2[static_cast<size_t>(Index)]->hide();
}

// ---- Commands

void Form2::Cmd2_Click(int16_t Index) {
  if (Index < 1 || Index > 17) return;
  // Without a main window no command runs, not even those that touch only this toolbar.
  Form1* f1 = Form1::instance();
  if (!f1) return;
  // A forwarded command that fails is skipped.
  try {
    switch (Index) {
      case 1: f1->mNew_Click(); break;
      case 2:
        HideToolWindows();
        f1->Command33_Click();
        RestoreToolWindows();
        break;
      case 3:
        HideToolWindows();
        f1->mSaveAs_Click();
        RestoreToolWindows();
        break;
      case 4: f1->PlayAndStop_Click(0); break;
      case 5:
        Playing = -1;
        f1->PlaySelection();
        Playing = 0;
        break;
      // Only asks: the flag is raised and nothing is called here.
      case 6: StopRequest = -1; break;
      case 7: f1->PlayAndStop_Click(1); break;
      case 8: f1->RewindBut_Click(); break;
      case 9: {
        ShowPlayPosition = ShowPlayPosition == -1 ? 0 : -1;
        const QImage p = PictureOf(ImgLine[ShowPlayPosition == -1 ? 0 : 1]);
        setPicture(ImgPic[9], p);
        setPicture(Cmd2[9], p);
        break;
      }
      case 10: {
        LoopPlay = LoopPlay == -1 ? 0 : -1;
        const QImage p = PictureOf(ImgLoop[LoopPlay == -1 ? 1 : 2]);
        setPicture(ImgPic[10], p);
        setPicture(Cmd2[10], p);
        break;
      }
      case 11: {
        // Handling the waiting events can close this very window, so isLoaded is tested before any
        // member is touched.
        platform::DoEvents();
        if (!isLoaded()) return;
        // Settled once, before ToolbarDrawMode changes. The later steps all follow toSelect, so
        // the mode, the pictures and the enabled state agree.
        const bool toSelect = ToolbarDrawMode == 1;
        ToolbarDrawMode = toSelect ? 0 : 1;
        const QImage mode = PictureOf(toSelect ? Imgdown : Imgup);
        setPicture(ImgPic[11], mode);
        setPicture(Cmd2[11], mode);
        for (int i = 12; i <= 17; ++i) {
          const auto idx = static_cast<size_t>(i);
          const QImage p = PictureOf(toSelect ? ImgPicy[idx] : ImgPicx[idx]);
          setPicture(Cmd2[idx], p);
          setPicture(ImgPic[idx], p);
          // Enabling the icon is what lets its button come up under the pointer; the button itself
          // stays enabled throughout.
          ImgPic[idx]->setEnabled(toSelect);
        }
        setSelectControlsEnabled(toSelect);
        if (toSelect) {
          platform::DoEvents();
          // Form1 is looked up again, not taken from f1, because the events handled just before
          // may have closed the main window.
          if (Form1::isLoaded()) Form1::instance()->FunctionBut_Click(2);
          platform::DoEvents();
        } else if (Form1::isLoaded()) {
          Form1::instance()->FunctionBut_Click(0);
        }
        break;
      }
      case 12: f1->copyIt(); break;
      case 13: f1->CutBut_Click(); break;
      case 14: f1->PasteBut_Click(); break;
      case 15: f1->PasteIntoBut_Click(); break;
      case 16: f1->InsertColumnBut_Click(); break;
      case 17:
        // The tracks to copy, as a first and a last number. Melody and Percussion both ticked give
        // 0 to 12, Melody alone 0 to 7, Percussion alone 8 to 12. With neither ticked the first is
        // 8 and the last 7, a range with nothing in it.
        DuplicateFirstTrack = Check2 && Check2->Value() == 1 ? 0 : 8;
        DuplicateLastTrack = Check1 && Check1->Value() == 1 ? 12 : 7;
        f1->CopyNotes(DuplicateFirstTrack, DuplicateLastTrack);
        break;
      default: break;
    }
  } catch (const std::exception&) {
  }
}

void Form2::setSelectControlsEnabled(bool on) {
  // Enabling the panel is not enough: in Qt a child that was disabled by itself stays so when its
  // parent is enabled, and the constructor disabled each of these. Text1 and its caption lie on
  // Picture6, outside this panel.
  Picture2->setEnabled(on);
  for (platform::TextBox* t : {Text1, Text3, Text4, Text5}) {
    t->setEnabled(on);
    t->setStyleSheet(boxStyle(on));
  }
  for (platform::Label* l : BoxLabel) l->setEnabled(on);
  for (platform::CheckBox* c : {Check1, Check2}) c->setEnabled(on);
  for (platform::ScrollBar* s : {VScroll2, VScroll3, VScroll4}) s->setEnabled(on);
}

// ---- Switches

void Form2::Check3_Click() {
  const bool one = Check3->Value() == 1;
  CopyOneTrack = one ? -1 : 0;
  Check3->setToolTip(one ? QStringLiteral("Edit Selected Track Only") : QStringLiteral("Edit All Tracks"));
  // Saved at once, while the settings in Form_Unload wait until the toolbar closes.
  platform::saveSetting(platform::keys::CopyonlyOneTrack, platform::boolToSetting(one));
}

void Form2::chkgraphics_Click() { ShowPlayPosition = chkgraphics->Value() == 1 ? -1 : 0; }
void Form2::loopcheck_Click() { LoopPlay = loopcheck->Value() == 1 ? -1 : 0; }

// ---- Parameter boxes

void Form2::Text3_Change() { boxValue(Text3->Text(), DuplicateTotal); }

void Form2::Text4_Change() {
  // Text5 may not exceed Text4, so it is lowered first. With Text4 changed to 20 and Text5 at 28,
  // Text5 is set to "20", its own Change stores 20 in DuplicatePlayable, and then DuplicateCycle
  // gets 20. Raising Text4 again leaves Text5 where it is.
  if (modGeneral::Val(Text4->Text()) < modGeneral::Val(Text5->Text())) Text5->SetText(Text4->Text());
  boxValue(Text4->Text(), DuplicateCycle);
}

void Form2::Text5_Change() {
  // SetText here runs this handler a second time. With Text4 at 28 and 40 typed, the inner run
  // compares 28 with 28, changes nothing and stores 28; the outer run then reads the lowered text
  // and stores 28 again. The strict less-than is what ends it.
  if (modGeneral::Val(Text4->Text()) < modGeneral::Val(Text5->Text())) Text5->SetText(Text4->Text());
  boxValue(Text5->Text(), DuplicatePlayable);
}

// A bar writes the text, and the text's Change sets the variable, so scrolled and typed values
// pass the same checks. The numbers do not run in step: VScroll2 serves Text3, VScroll4 serves
// Text4 and VScroll3 serves Text5.
void Form2::VScroll2_Change() { Text3->SetText(QString::number(VScroll2->Value())); }
void Form2::VScroll4_Change() { Text4->SetText(QString::number(VScroll4->Value())); }
void Form2::VScroll3_Change() { Text5->SetText(QString::number(VScroll3->Value())); }
