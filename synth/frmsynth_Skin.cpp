// The keyboard window's look: title row, edges and grips, the toolbar under the mouse, the
// layout that follows the window's size, and the piano keys laid out for each width.
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTabBar>
#include <QTabWidget>
#include <cmath>

#include "core/modGeneral.h"
#include "frame/Modwindow.h"
#include "frame/Skin.h"
#include "platform/Clock.h"
#include "platform/ControlTable.h"
#include "platform/Windowing.h"
#include "synth/KeyScheme.h"
#include "synth/frmsynth.h"

using platform::twipsToPixels;

namespace {
// Scaled key places are no design values: each edge goes to its nearest pixel, so that the keys
// fill their frame as laid out (cut towards zero, the last key would end up to 2 px short).
int keyPixel(float twips) { return static_cast<int>(std::lround(twips / 15.0f)); }

// The toolbar's icons, 20 x 20, in the flat style of the main toolbar.
QImage toolIcon(int i) {
  QImage img(20, 20, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(40, 60, 90);
  switch (i) {
    case 1:  // Setup: three sliders
      p.setPen(QPen(ink, 1.5));
      for (int k = 0; k < 3; ++k) p.drawLine(4 + k * 6, 3, 4 + k * 6, 17);
      p.setBrush(QColor(17, 113, 197));
      p.drawRect(2, 11, 4, 3);
      p.drawRect(8, 5, 4, 3);
      p.drawRect(14, 9, 4, 3);
      break;
    case 2:  // Stop
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(190, 30, 30));
      p.drawRoundedRect(4, 4, 12, 12, 2, 2);
      break;
    case 3:  // Help
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(17, 113, 197));
      p.drawEllipse(2, 2, 16, 16);
      p.setPen(Qt::white);
      p.setFont(QFont(QStringLiteral("Arial"), 10, QFont::Bold));
      p.drawText(QRect(2, 2, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
      break;
    case 4:  // Exit: a cross
      p.setPen(QPen(QColor(160, 20, 20), 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(5, 5, 15, 15);
      p.drawLine(15, 5, 5, 15);
      break;
    case 5:  // Recording Toolbar: a record lamp
      p.setPen(QPen(ink, 1));
      p.setBrush(QColor(220, 40, 40));
      p.drawEllipse(4, 4, 12, 12);
      break;
    case 6: {  // Composer: a note on a staff line
      p.setPen(QPen(ink, 1));
      for (int k = 0; k < 3; ++k) p.drawLine(1, 6 + k * 4, 19, 6 + k * 4);
      p.setBrush(ink);
      p.drawEllipse(QRectF(5, 12, 6, 4.5));
      p.setPen(QPen(ink, 1.5));
      p.drawLine(QPointF(10.5, 14), QPointF(10.5, 2));
      break;
    }
    default:
      break;
  }
  return img;
}

// The keyboard frame's background: a soft vertical shine over the frame's blue.
QImage keyboardBackground(QSize size) {
  QImage img(size, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 0, size.height());
  g.setColorAt(0, QColor(0x11, 0x71, 0xC5).lighter(130));
  g.setColorAt(1, QColor(0x11, 0x71, 0xC5).darker(120));
  p.fillRect(img.rect(), g);
  return img;
}
}  // namespace

void frmsynth::createTitleAndFrame() {
  Modwindow::CreateEdgesAndGrips(
      this, Winedge, Resizer, [this](int16_t i, int b, int sh, float x, float y) { Winedge_MouseDown(i, b, sh, x, y); },
      [this](int16_t i, int b, int sh, float x, float y) { Resizer_MouseDown(i, b, sh, x, y); },
      [this](int16_t i, int b, int sh, float x, float y) { Resizer_MouseUp(i, b, sh, x, y); }, false, 3);
  Image22 = platform::NewImageBox(this, QStringLiteral("Image22"), Skin::TitleBackground(QSize(160, 17)));
  Image22->setGeometry(twipsToPixels(585), twipsToPixels(75), twipsToPixels(2400), twipsToPixels(255));
  Image22->setToolTip(QStringLiteral("Move"));
  Image22->setCursor(Qt::SizeAllCursor);
  lblTitle = new platform::Label(this);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->SetCaption(QStringLiteral("Mellora  Keyboard  v1.0"));
  lblTitle->setText(lblTitle->Caption());
  lblTitle->setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));
  lblTitle->setStyleSheet(QStringLiteral("color: rgb(192, 255, 255); background: transparent;"));
  lblTitle->move(twipsToPixels(825), twipsToPixels(90));
  lblTitle->adjustSize();
  lblTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto titleImage = [this](const char* name, Skin::TitleButton b) {
    platform::ImageBox* im = platform::NewImageBox(this, QString::fromLatin1(name), Skin::TitleButtonPicture(b));
    im->move(width() - 30, twipsToPixels(120));
    return im;
  };
  imgTitleHelp = titleImage("imgTitleHelp", Skin::TitleButton::Help);
  imgTitleMinimize = titleImage("imgTitleMinimize", Skin::TitleButton::Minimize);
  imgTitleClose = titleImage("imgTitleClose", Skin::TitleButton::Close);
  imgTitleMaxRestore = platform::NewImageBox(this, QStringLiteral("imgTitleMaxRestore"), QImage());
  imgTitleMaxRestore->resize(13, 13);
  imgTitleMaxRestore->move(width() - 50, twipsToPixels(120));
  imgTitleMaximize = platform::NewImageBox(this, QStringLiteral("imgTitleMaximize"), Skin::TitleButtonPicture(Skin::TitleButton::Maximize));
  imgTitleRestore = platform::NewImageBox(this, QStringLiteral("imgTitleRestore"), Skin::TitleButtonPicture(Skin::TitleButton::Restore));
  imgTitleMaximize->hide();
  imgTitleRestore->hide();
  for (platform::ImageBox* im : {imgTitleHelp, imgTitleMinimize, imgTitleClose}) {
    im->MouseDown = [im](int, int, float, float) { im->move(im->x() + 1, im->y() + 1); };
    im->MouseUp = [im](int, int, float, float) { im->move(im->x() - 1, im->y() - 1); };
  }
  imgTitleClose->Click = [this] { imgTitleClose_Click(); };
  imgTitleMinimize->Click = [this] { imgTitleMinimize_Click(); };
  setMouseTracking(true);
}

void frmsynth::createToolbar() {
  Picture6 = new platform::PictureBox(this);
  Picture6->setObjectName(QStringLiteral("Picture6"));
  Picture6->setGeometry(twipsToPixels(315), twipsToPixels(495), twipsToPixels(8370), twipsToPixels(540));
  Frame1 = new platform::PictureBox(Picture6);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->SetBackColor(static_cast<int32_t>(0xC0C0C0));
  Frame1->setGeometry(twipsToPixels(-120), twipsToPixels(-75), Picture6->width() + twipsToPixels(225), twipsToPixels(540) + 10);
  Frame1->setMouseTracking(true);
  Frame1->MouseMove = [this](int b, int s, float x, float y) { Frame1_MouseMove(b, s, x, y); };
  Frame1->MouseDown = [this](int b, int s, float x, float y) { Frame1_MouseDown(b, s, x, y); };
  static const int lefts[7] = {0, 345, 810, 2250, 2730, 1755, 1290};
  static const char* tips[7] = {"", "Setup", "Stop", "Help", "Exit", "Recording Toolbar", "Composer"};
  for (int i = 0; i < 14; ++i) {
    const auto idx = static_cast<size_t>(i);
    const bool used = i >= 1 && i <= 6;
    auto* b = new platform::CommandButton(Frame1);
    b->setObjectName(QStringLiteral("Cmd2(%1)").arg(i));
    b->setGeometry(used ? twipsToPixels(lefts[i]) : -3000, twipsToPixels(120), twipsToPixels(390), twipsToPixels(390));
    b->setCursor(Qt::PointingHandCursor);
    if (used) {
      b->setToolTip(QString::fromLatin1(tips[i]));
      b->setIcon(QIcon(QPixmap::fromImage(toolIcon(i))));
      b->setIconSize(QSize(20, 20));
    }
    b->hide();
    b->Click = [this, i] { Cmd2_Click(static_cast<int16_t>(i)); };
    Cmd2[idx] = b;
    auto* im = platform::NewImageBox(Frame1, QStringLiteral("ImgPic(%1)").arg(i), used ? toolIcon(i) : QImage(20, 20, QImage::Format_ARGB32));
    im->resize(20, 20);
    im->move(b->pos());
    im->setMouseTracking(true);
    im->MouseMove = [this, i](int bt, int s, float x, float y) { ImgPic_MouseMove(static_cast<int16_t>(i), bt, s, x, y); };
    im->MouseDown = [this, i](int bt, int s, float x, float y) { ImgPic_MouseDown(static_cast<int16_t>(i), bt, s, x, y); };
    im->MouseUp = [this, i](int bt, int s, float x, float y) { ImgPic_MouseUp(static_cast<int16_t>(i), bt, s, x, y); };
    ImgPic[idx] = im;
  }
}

void frmsynth::createKeyboard() {
  Picture5 = new platform::PictureBox(this);
  Picture5->setObjectName(QStringLiteral("Picture5"));
  Picture5->setGeometry(twipsToPixels(330), twipsToPixels(1050), twipsToPixels(8400), twipsToPixels(1800));
  Picture5->setMouseTracking(true);
  Picture5->MouseMove = [this](int b, int s, float x, float y) { Picture5_MouseMove(b, s, x, y); };
  Picture5->MouseDown = [this](int b, int s, float x, float y) { Picture5_MouseDown(b, s, x, y); };
  Image1 = platform::NewImageBox(Picture5, QStringLiteral("Image1"), keyboardBackground(QSize(560, 120)));
  Image1->setGeometry(0, 0, Picture5->width(), Picture5->height());
  Image1->setToolTip(QStringLiteral("Move"));
  Image1->setCursor(Qt::SizeAllCursor);
  // A background only: the keyboard frame beneath takes its mouse (silencing, dragging).
  Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
  Picture1 = new platform::PictureBox(Picture5);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->setGeometry(twipsToPixels(120), twipsToPixels(120), twipsToPixels(8325), twipsToPixels(1560));
  Picture1->setMouseTracking(true);
  Picture1->MouseMove = [this](int b, int s, float x, float y) { Picture1_MouseMove(b, s, x, y); };
  for (int i = 0; i < KeyCount; ++i) {
    const auto idx = static_cast<size_t>(i);
    auto* k = new platform::PictureBox(Picture1);
    k->setObjectName(QStringLiteral("CmdKey(%1)").arg(i));
    k->MouseDown = [this, i](int b, int s, float x, float y) { CmdKey_MouseDown(static_cast<int16_t>(i), b, s, x, y); };
    k->MouseUp = [this, i](int b, int s, float x, float y) { CmdKey_MouseUp(static_cast<int16_t>(i), b, s, x, y); };
    k->MouseMove = [this, i](int b, int s, float x, float y) { CmdKey_MouseMove(static_cast<int16_t>(i), b, s, x, y); };
    k->setMouseTracking(true);
    CmdKey[idx] = k;
    auto* t = new platform::TextBox(Picture1);
    t->setObjectName(QStringLiteral("NoteX(%1)").arg(i));
    t->setAlignment(Qt::AlignCenter);
    t->setFrame(false);
    if (i != 36) t->setMaxLength(1);
    t->setMouseTracking(true);
    t->installEventFilter(this);
    t->Change = [this, i] { NoteX_Change(static_cast<int16_t>(i)); };
    NoteX[idx] = t;
    SetBoxEnabled(i, false);
  }
  const QStringList letters = KeyScheme::DesignLetters();
  for (int i = 0; i < KeyCount; ++i) NoteX[static_cast<size_t>(i)]->SetText(letters[i]);
  Image1->lower();
}

void frmsynth::createLowerPanel() {
  Picture2 = new platform::PictureBox(this);
  Picture2->setObjectName(QStringLiteral("Picture2"));
  Picture2->setGeometry(twipsToPixels(285), twipsToPixels(2880), twipsToPixels(8460), twipsToPixels(2205));
  // The lower panel's own background behaves as its background picture: a move over it hides the
  // panic bar's text again.
  Picture2->setMouseTracking(true);
  Picture2->MouseMove = [this](int b, int s, float x, float y) { Image1_MouseMove(b, s, x, y); };
  SSTab1 = new QTabWidget(Picture2);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  SSTab1->move(twipsToPixels(90), twipsToPixels(150));
  using platform::Kind;
  platform::buildControls(this, {
      {Kind::Page, "Frame4", "SSTab1", {}, "Setup", {}, Frame4},
      {Kind::Page, "Frame9", "SSTab1", {}, "Compose", {}, Frame9},
      {Kind::Page, "Frame7", "SSTab1", {}, "Sound 1", {}, Frame7},
      {Kind::Page, "Frame2", "SSTab1", {}, "Sound  2", {}, Frame2},
  });
  SSTab1->setStyleSheet(QStringLiteral(
      "QTabWidget::pane { background: rgb(207, 207, 207); border: 1px solid rgb(120, 120, 120); top: -1px; }"
      "QTabBar::tab { background: rgb(196, 196, 196); border: 1px solid rgb(120, 120, 120); padding: 3px 10px;"
      " margin-right: 1px; }"
      "QTabBar::tab:selected { background: rgb(207, 207, 207); border-bottom-color: rgb(207, 207, 207); }"));
  // Moving over the tab control hides the panic bar's text again.
  SSTab1->setMouseTracking(true);
  SSTab1->tabBar()->setMouseTracking(true);
  SSTab1->installEventFilter(this);
  SSTab1->tabBar()->installEventFilter(this);
  for (QWidget* page : {Frame4, Frame9, Frame7, Frame2}) {
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, QColor(207, 207, 207));
    page->setPalette(pal);
    page->setAutoFillBackground(true);
    page->setMouseTracking(true);
  }
  Label4 = new platform::Label(Picture2);
  Label4->setObjectName(QStringLiteral("Label4"));
  Label4->SetCaption(QStringLiteral("                 Move curser over this bar to stop sound            Move curser over "
                                    "this bar to stop sound"));
  Label4->setText(Label4->Caption());
  Label4->setFont(QFont(QStringLiteral("Britannic Bold"), 8, QFont::Bold));
  Label4->setToolTip(QStringLiteral("Move cursor over Panic Bar to stop sound"));
  Label4->setGeometry(0, 0, twipsToPixels(29775), twipsToPixels(240));
  // At rest the text has the bar's own colour: it shows only while the mouse silences the keys.
  Label4->setStyleSheet(QStringLiteral("color: rgb(192, 192, 192); background: rgb(192, 192, 192);"));
  Label4->setMouseTracking(true);
  Label4->MouseMove = [this](int b, int s, float x, float y) { Label4_MouseMove(b, s, x, y); };
  Label4->MouseDown = [this](int b, int s, float x, float y) { Label4_MouseDown(b, s, x, y); };
  Label4->MouseUp = [this](int b, int s, float x, float y) { Label4_MouseUp(b, s, x, y); };

  auto list = [](QWidget* parent, const char* name) {
    auto* l = new platform::ListBox(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->hide();
    return l;
  };
  createSetupTab();
  createSoundPanel();
  createMetronome();
  // The composer's state shown on its tab, and its hidden lists.
  Label8 = new platform::Label(Frame9);
  Label8->setObjectName(QStringLiteral("Label8"));
  Label8->SetCaption(QStringLiteral("OFF"));
  Label8->setText(Label8->Caption());
  Label8->move(310, 6);
  List1 = list(Frame9, "List1");
  List3 = list(Frame9, "List3");
  List4 = list(Frame9, "List4");
  List5 = list(Frame9, "List5");
}

void frmsynth::createSetupTab() {
  Label3 = new platform::Label(Frame4);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label3->SetCaption(QStringLiteral("keyboard.key"));
  Label3->setText(Label3->Caption());
  Label3->setGeometry(6, 6, 150, 20);
  Label3->setStyleSheet(QStringLiteral("background: white; border: 1px solid rgb(128, 128, 128); padding-left: 3px;"));
  auto button = [this](const char* name, const char* cap, const char* tip, int x, std::function<void()> click) {
    auto* b = new platform::CommandButton(Frame4);
    b->setObjectName(QString::fromLatin1(name));
    b->SetCaption(QString::fromLatin1(cap));
    b->setToolTip(QString::fromLatin1(tip));
    b->setGeometry(x, 5, 56, 22);
    b->Click = std::move(click);
    return b;
  };
  Command1 = button("Command1", "Open", "Open .key file", 162, [this] { Command1_Click(); });
  Command6 = button("Command6", "Save", "Save Keyboard setup", 222, [this] { Command6_Click(); });
  CmdEd = button("CmdEd", "Edit", "Edit Keyboard setup", 282, [this] { CmdEd_Click(); });
  Check1 = new platform::CheckBox(Frame4);
  Check1->setObjectName(QStringLiteral("Check1"));
  Check1->setText(QStringLiteral("Edit"));
  Check1->hide();
  Check1->Click = [this] { Check1_Click(); };
  auto* cap = new platform::Label(Frame4);
  cap->SetCaption(QStringLiteral("Midi Device"));
  cap->setText(cap->Caption());
  cap->setGeometry(6, 40, 70, 20);
  Combo1 = new platform::ComboBox(Frame4);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setToolTip(QStringLiteral("Midi Device"));
  Combo1->setGeometry(80, 38, 240, 24);
  Combo1->Click = [this] { Combo1_Click(); };
}

void frmsynth::PlaceKey(int i, const KeyPlace& k) {
  const auto idx = static_cast<size_t>(i);
  KeyPlace g = k;
  if (g.width < 0) g.width = KeyGeom[idx].width;
  KeyGeom[idx] = g;
  CmdKey[idx]->setGeometry(keyPixel(g.left), keyPixel(g.top), std::max(0, keyPixel(g.width)), keyPixel(g.height));
}

void frmsynth::PlaceBox(int i, const KeyPlace& b) {
  const auto idx = static_cast<size_t>(i);
  KeyPlace g = b;
  if (g.width < 0) g.width = BoxGeom[idx].width;
  BoxGeom[idx] = g;
  // Key tops are cut off above the panel; the panel shows from its top edge down.
  QRect r(keyPixel(g.left), keyPixel(g.top), std::max(0, keyPixel(g.width)), keyPixel(g.height));
  if (isBlackKey(i)) {
    // On screen a black key's letter stays on its key: as wide as the key, ending at its foot.
    const QRect key = CmdKey[idx]->geometry();
    r.setLeft(key.left());
    r.setWidth(std::max(0, key.width()));
    if (r.bottom() > key.bottom() - 1) r.moveBottom(key.bottom() - 1);
  }
  NoteX[idx]->setGeometry(r);
}

void frmsynth::LayoutKeys(float Scale) {
  // Only the widths scale: a black key's 120-twip offset, the tops and the heights stay.
  const float f = Scale - 0.14f;
  const float W = 345 * f, B = 210 * f;
  constexpr float offset = 120;
  Picture1->hide();
  for (int i = 0; i < KeyCount; ++i) {
    const auto idx = static_cast<size_t>(i);
    KeyPlace k;
    if (i == 0) {
      k = {0, -15, W, 1800};
    } else if (isBlackKey(i)) {
      k = {KeyGeom[idx - 1].left + offset, -450, B, 1200};
    } else {
      const KeyPlace& p = KeyGeom[idx - 1];
      k = {p.left + p.width - 15, -15, W, 1800};
    }
    PlaceKey(i, k);
    PaintKey(i, CmdKey[idx]->BackColor());  // the key's look follows its new size
    const KeyPlace& placed = KeyGeom[idx];
    if (isBlackKey(i)) PlaceBox(i, {placed.left, 600, W - 30, 240});
    else PlaceBox(i, {placed.left + 15, 1125, W - 30, 240});
    CmdKey[idx]->raise();
    NoteX[idx]->raise();
    // Edit mode survives a layout: the boxes follow the "Edit" box.
    SetBoxEnabled(i, Check1 && Check1->Value() == 1);
    QFont fnt = NoteX[idx]->font();
    fnt.setBold(false);
    NoteX[idx]->setFont(fnt);
  }
  Picture1->show();
  platform::DoEvents();
}

void frmsynth::Form_Resize() {
  if (!isVisible()) return;
  const int w = width(), h = height();
  Picture6->setGeometry(26, Winedge[0]->height(), std::max(0, w - 51), Picture6->height());
  Frame1->setGeometry(twipsToPixels(-120), twipsToPixels(-75), Picture6->width() + twipsToPixels(225), Frame1->height());
  imgTitleClose->move(w - 30, imgTitleClose->y());
  imgTitleMaxRestore->move(w - 50, imgTitleMaxRestore->y());
  imgTitleMinimize->move(w - 70, imgTitleMinimize->y());
  imgTitleHelp->move(w - 90, imgTitleHelp->y());
  Picture5->resize(std::max(0, w - 50), Picture5->height());
  Picture1->resize(std::max(0, Picture5->width() - 20), Picture1->height());
  Picture2->resize(Picture5->width(), std::max(0, h - Picture2->y() - 20));
  Image1->resize(Picture5->width(), Image1->height());
  const int tabW = Picture2->width() * 15 - 200, tabH = Picture2->height() * 15 - 400;
  if (tabW >= 0 && tabH >= 0) SSTab1->resize(twipsToPixels(tabW), twipsToPixels(tabH));
  for (QWidget* page : {Frame2, Frame4, Frame7, Frame9})
    page->setMinimumSize(std::max(0, twipsToPixels(tabW - 300)), std::max(0, twipsToPixels(tabH - 500)));
  platform::setWindowRegion(Picture5, platform::roundRectRegion(Picture5->width(), Picture5->height(), 15));
  const double design = modGeneral::Val(Text14->Text());
  if (design > 0) LayoutKeys(static_cast<float>(Width() / design));
  for (int i = 0; i < KeyCount; ++i) {
    if (!isBlackKey(i)) continue;
    const auto idx = static_cast<size_t>(i);
    KeyPlace b = BoxGeom[idx];
    b.width = 210;
    PlaceBox(i, b);
  }
}

void frmsynth::CentreToolIcons() {
  for (size_t i = 0; i < ImgPic.size(); ++i) {
    if (!ImgPic[i] || !Cmd2[i]) continue;
    const QRect b = Cmd2[i]->geometry();
    ImgPic[i]->move(static_cast<int>(b.x() + (b.width() - ImgPic[i]->width()) * 0.5),
                    static_cast<int>(b.y() + (b.height() - ImgPic[i]->height()) * 0.4));
  }
}

void frmsynth::HideToolButtons() {
  for (int i = 1; i <= 6; ++i) Cmd2[static_cast<size_t>(i)]->hide();
}

void frmsynth::ImgPic_MouseMove(int16_t Index, int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  if (Index < 0 || Index >= static_cast<int>(Cmd2.size())) return;
  Cmd2[static_cast<size_t>(Index)]->show();
  Cmd2[static_cast<size_t>(Index)]->raise();
  if (Index - 1 >= 0) Cmd2[static_cast<size_t>(Index - 1)]->hide();
  if (Index + 1 < static_cast<int>(Cmd2.size())) Cmd2[static_cast<size_t>(Index + 1)]->hide();
}

void frmsynth::ImgPic_MouseDown(int16_t Index, int Button, int Shift, float X, float Y) {
  (void)Index, (void)Button, (void)Shift, (void)X, (void)Y;
  HideToolButtons();
}

void frmsynth::ImgPic_MouseUp(int16_t Index, int Button, int Shift, float X, float Y) {
  ImgPic_MouseDown(Index, Button, Shift, X, Y);
}

void frmsynth::Frame1_MouseMove(int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  HideToolButtons();
  setFocus();
}

void frmsynth::Frame1_MouseDown(int Button, int Shift, float X, float Y) { Form_MouseDown(Button, Shift, X, Y); }

void frmsynth::Form_MouseDown(int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  Modwindow::DragForm(this);
}

void frmsynth::Form_MouseMove(int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  setFocus();
}

void frmsynth::Picture5_MouseDown(int Button, int Shift, float X, float Y) { Form_MouseDown(Button, Shift, X, Y); }

void frmsynth::Picture1_MouseMove(int Button, int Shift, float X, float Y) { Form_MouseMove(Button, Shift, X, Y); }

void frmsynth::Winedge_MouseDown(int16_t Index, int Button, int Shift, float X, float Y) {
  (void)Index;
  Form_MouseDown(Button, Shift, X, Y);
}

void frmsynth::Resizer_MouseDown(int16_t Index, int Button, int Shift, float X, float Y) {
  (void)Index, (void)Button, (void)Shift, (void)X, (void)Y;
  GripStartPoint = QCursor::pos();
}

void frmsynth::Resizer_MouseUp(int16_t Index, int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  GripEndPoint = QCursor::pos();
  Modwindow::ResizeByGrip(this, GripStartPoint, GripEndPoint, Index);
}

void frmsynth::imgTitleClose_Click() { unloadForm(); }

void frmsynth::imgTitleMinimize_Click() { showMinimized(); }

void frmsynth::mousePressEvent(QMouseEvent* e) {
  Form_MouseDown(platform::mouseButtonCode(e->buttons() | e->button()), platform::shiftCode(e->modifiers()),
                 static_cast<float>(e->position().x()), static_cast<float>(e->position().y()));
}

void frmsynth::mouseMoveEvent(QMouseEvent* e) {
  Form_MouseMove(platform::mouseButtonCode(e->buttons()), platform::shiftCode(e->modifiers()),
                 static_cast<float>(e->position().x()), static_cast<float>(e->position().y()));
}
