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
// The toolbar's icons, 20 x 20, in the flat style of the main toolbar.
QImage toolIcon(int i) {
  QImage img(20, 20, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so it is cleared before anything is drawn on it.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(40, 60, 90);
  // The numbers are the indexes of Cmd2 and ImgPic; any other number gives a fully transparent
  // picture.
  switch (i) {
    case 1:  // Setup: three sliders
      p.setPen(QPen(ink, 1.5));
      // The tracks stand at x = 4, 10 and 16, and the 4-pixel handles below start 2 pixels to the
      // left of each, so they sit centred on them.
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
      // The stem rises from the right side of the note head, which spans x = 5 to 11.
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
  // No clearing is needed here, because the gradient covers every pixel.
  QImage img(size, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 0, size.height());
  g.setColorAt(0, QColor(0x11, 0x71, 0xC5).lighter(130));
  g.setColorAt(1, QColor(0x11, 0x71, 0xC5).darker(120));
  p.fillRect(img.rect(), g);
  return img;
}
}  // namespace

// Builds the window's edges, grips and title row. The title buttons get only a provisional x here;
// Form_Resize spreads them along the right edge.
void frmsynth::createTitleAndFrame() {
  Modwindow::CreateEdgesAndGrips(
      this, Winedge, Resizer, [this](int16_t i, int b, int sh, float x, float y) { Winedge_MouseDown(i, b, sh, x, y); },
      [this](int16_t i, int b, int sh, float x, float y) { Resizer_MouseDown(i, b, sh, x, y); },
      [this](int16_t i, int b, int sh, float x, float y) { Resizer_MouseUp(i, b, sh, x, y); }, false, 3);
  using namespace platform::rows;
  platform::buildControls(this, {
      image("Image22", {}, {585, 75, 2400, 255}, Image22).tip("Move").stretched(),
      label("lblTitle", {}, {825, 90}, "Mellora  Keyboard  v1.0", lblTitle)
          .font(QFont(QStringLiteral("Arial"), 9, QFont::Bold))
          .fit(),
  });
  // 160 x 17 pixels is the strip's 2400 x 255 twips at 15 twips to the pixel.
  Image22->SetPicture(Skin::TitleBackground(QSize(160, 17)));
  Image22->setCursor(Qt::SizeAllCursor);
  lblTitle->setStyleSheet(QStringLiteral("color: rgb(192, 255, 255); background: transparent;"));
  // Without this the text would take the mouse from the title strip beneath it.
  lblTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto titleImage = [this](const char* name, Skin::TitleButton b) {
    platform::ImageBox* im = platform::NewImageBox(this, QString::fromLatin1(name), Skin::TitleButtonPicture(b));
    // All three land on the same spot at first. Only the height, 120 twips or 8 pixels, is final,
    // since Form_Resize changes x and keeps y.
    im->move(width() - 30, twipsToPixels(120));
    return im;
  };
  imgTitleHelp = titleImage("imgTitleHelp", Skin::TitleButton::Help);
  imgTitleMinimize = titleImage("imgTitleMinimize", Skin::TitleButton::Minimize);
  imgTitleClose = titleImage("imgTitleClose", Skin::TitleButton::Close);
  // This one starts without a picture, so its 13 x 13 size has to be set by hand.
  imgTitleMaxRestore = platform::NewImageBox(this, QStringLiteral("imgTitleMaxRestore"), QImage());
  imgTitleMaxRestore->resize(13, 13);
  imgTitleMaxRestore->move(width() - 50, twipsToPixels(120));
  imgTitleMaximize = platform::NewImageBox(this, QStringLiteral("imgTitleMaximize"), Skin::TitleButtonPicture(Skin::TitleButton::Maximize));
  imgTitleRestore = platform::NewImageBox(this, QStringLiteral("imgTitleRestore"), Skin::TitleButtonPicture(Skin::TitleButton::Restore));
  imgTitleMaximize->hide();
  imgTitleRestore->hide();
  // A pressed button shifts one pixel right and down, and the release takes back the same step.
  // The pointer is captured by value, because the loop variable is gone by the time the handlers
  // run.
  for (platform::ImageBox* im : {imgTitleHelp, imgTitleMinimize, imgTitleClose}) {
    im->MouseDown = [im](int, int, float, float) { im->move(im->x() + 1, im->y() + 1); };
    im->MouseUp = [im](int, int, float, float) { im->move(im->x() - 1, im->y() - 1); };
  }
  imgTitleClose->Click = [this] { imgTitleClose_Click(); };
  imgTitleMinimize->Click = [this] { imgTitleMinimize_Click(); };
  // Qt reports moves without a pressed button only to widgets that track the mouse; mouseMoveEvent
  // depends on them.
  setMouseTracking(true);
}

// Each index gets an icon and a button at the same place. The button starts hidden and the icon is
// what the user sees; a move over the icon brings up the button, which then takes the click, and a
// move over the bare strip hides it again.
void frmsynth::createToolbar() {
  using namespace platform::rows;
  platform::buildControls(this, {
      picture("Picture6", {}, {315, 495, 8370, 540}, Picture6),
      // Wider than its strip by 225 twips, and 10 px taller.
      picture("Frame1", "Picture6", {-120, -75, 8370 + 225, 540 + 150}, Frame1).tracking(),
  });
  Frame1->SetBackColor(static_cast<int32_t>(0xC0C0C0));
  // The strip's own moves are what hide a raised button once the mouse has left it.
  Frame1->MouseMove = [this](int b, int s, float x, float y) { Frame1_MouseMove(b, s, x, y); };
  Frame1->MouseDown = [this](int b, int s, float x, float y) { Frame1_MouseDown(b, s, x, y); };
  // Buttons 1..6 are used; the others stand far off the strip.
  static const int lefts[7] = {0, 345, 810, 2250, 2730, 1755, 1290};
  static const char* tips[7] = {"", "Setup", "Stop", "Help", "Exit", "Recording Toolbar", "Composer"};
  for (int i = 0; i < 14; ++i) {
    const auto idx = static_cast<size_t>(i);
    const bool used = i >= 1 && i <= 6;
    // -45000 twips is 3000 pixels to the left, so the unused controls exist and can be indexed but
    // are not seen.
    const int left = used ? lefts[i] : -45000;
    platform::buildControls(this, {
        button(QStringLiteral("Cmd2(%1)").arg(i), "Frame1", {left, 120, 390, 390}, {}, Cmd2[idx])
            .tip(used ? QString::fromLatin1(tips[i]) : QString()).hidden(),
        image(QStringLiteral("ImgPic(%1)").arg(i), "Frame1", {left, 120, 300, 300}, ImgPic[idx]).stretched().tracking(),
    });
    platform::CommandButton* b = Cmd2[idx];
    b->setCursor(Qt::PointingHandCursor);
    if (used) {
      b->setIcon(QIcon(QPixmap::fromImage(toolIcon(i))));
      b->setIconSize(QSize(20, 20));
    }
    b->Click = [this, i] { Cmd2_Click(static_cast<int16_t>(i)); };
    platform::ImageBox* im = ImgPic[idx];
    im->SetPicture(used ? toolIcon(i) : QImage(20, 20, QImage::Format_ARGB32));
    im->MouseMove = [this, i](int bt, int s, float x, float y) { ImgPic_MouseMove(static_cast<int16_t>(i), bt, s, x, y); };
    im->MouseDown = [this, i](int bt, int s, float x, float y) { ImgPic_MouseDown(static_cast<int16_t>(i), bt, s, x, y); };
    im->MouseUp = [this, i](int bt, int s, float x, float y) { ImgPic_MouseUp(static_cast<int16_t>(i), bt, s, x, y); };
  }
}

// Creates the keyboard frame, its background and the keys with their letter boxes. Nothing has a
// usable place until LayoutKeys has run, which Form_Resize starts once the window is visible.
void frmsynth::createKeyboard() {
  using namespace platform::rows;
  platform::buildControls(this, {
      picture("Picture5", {}, {330, 1050, 8400, 1800}, Picture5).tracking(),
      image("Image1", "Picture5", {0, 0, 8400, 1800}, Image1).tip("Move").stretched(),
      picture("Picture1", "Picture5", {120, 120, 8325, 1560}, Picture1).tracking(),
  });
  Picture5->MouseMove = [this](int b, int s, float x, float y) { Picture5_MouseMove(b, s, x, y); };
  Picture5->MouseDown = [this](int b, int s, float x, float y) { Picture5_MouseDown(b, s, x, y); };
  // 560 x 120 pixels matches the 8400 x 1800 twips of the frame; at other widths the picture is
  // stretched.
  Image1->SetPicture(keyboardBackground(QSize(560, 120)));
  Image1->setCursor(Qt::SizeAllCursor);
  // A background only: the keyboard frame beneath takes its mouse (silencing, dragging).
  Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
  Picture1->MouseMove = [this](int b, int s, float x, float y) { Picture1_MouseMove(b, s, x, y); };
  // The keys and their letter boxes are placed by the key layout.
  for (int i = 0; i < KeyCount; ++i) {
    const auto idx = static_cast<size_t>(i);
    platform::buildControls(this, {
        picture(QStringLiteral("CmdKey(%1)").arg(i), "Picture1", Unplaced, CmdKey[idx]).tracking(),
        textBox(QStringLiteral("NoteX(%1)").arg(i), "Picture1", Unplaced, {}, NoteX[idx]).tracking(),
    });
    platform::PictureBox* k = CmdKey[idx];
    k->MouseDown = [this, i](int b, int s, float x, float y) { CmdKey_MouseDown(static_cast<int16_t>(i), b, s, x, y); };
    k->MouseUp = [this, i](int b, int s, float x, float y) { CmdKey_MouseUp(static_cast<int16_t>(i), b, s, x, y); };
    k->MouseMove = [this, i](int b, int s, float x, float y) { CmdKey_MouseMove(static_cast<int16_t>(i), b, s, x, y); };
    platform::TextBox* t = NoteX[idx];
    t->setAlignment(Qt::AlignCenter);
    t->setFrame(false);
    // Every box takes a single character except number 36, which has no such limit.
    if (i != 36) t->setMaxLength(1);
    t->installEventFilter(this);
    t->Change = [this, i] { NoteX_Change(static_cast<int16_t>(i)); };
    // The letters are locked from the start; LayoutKeys unlocks them only while Check1 is ticked.
    SetBoxEnabled(i, false);
  }
  const QStringList letters = KeyScheme::DesignLetters();
  // DesignLetters must supply at least KeyCount entries, since the list is indexed without a
  // check.
  for (int i = 0; i < KeyCount; ++i) NoteX[static_cast<size_t>(i)]->SetText(letters[i]);
  // Puts the background behind the key panel, its sibling in Picture5.
  Image1->lower();
}

// Builds the tab control and its pages first, then fills them. The tab control is only moved here,
// and gets its size from Form_Resize.
void frmsynth::createLowerPanel() {
  using namespace platform::rows;
  // The tab control's size follows the window's.
  platform::buildControls(this, {
      picture("Picture2", {}, {285, 2880, 8460, 2205}, Picture2).tracking(),
      control(Kind::Tabs, "SSTab1", "Picture2", Unplaced, SSTab1),
      page("Frame4", "SSTab1", "Setup", Frame4),
      page("Frame9", "SSTab1", "Compose", Frame9),
      page("Frame7", "SSTab1", "Sound 1", Frame7),
      page("Frame2", "SSTab1", "Sound  2", Frame2),
  });
  // The lower panel's own background behaves as its background picture: a move over it hides the
  // panic bar's text again.
  Picture2->MouseMove = [this](int b, int s, float x, float y) { Image1_MouseMove(b, s, x, y); };
  SSTab1->move(twipsToPixels(90), twipsToPixels(150));
  SSTab1->setStyleSheet(QStringLiteral(
      "QTabWidget::pane { background: rgb(207, 207, 207); border: 1px solid rgb(120, 120, 120); top: -1px; }"
      "QTabBar::tab { background: rgb(196, 196, 196); border: 1px solid rgb(120, 120, 120); padding: 3px 10px;"
      " margin-right: 1px; }"
      "QTabBar::tab:selected { background: rgb(207, 207, 207); border-bottom-color: rgb(207, 207, 207); }"));
  // Moving over the tab control hides the panic bar's text again.
  SSTab1->setMouseTracking(true);
  // The tab bar is a widget of its own, so it needs its own tracking and event filter besides
  // those of the tab control.
  SSTab1->tabBar()->setMouseTracking(true);
  SSTab1->installEventFilter(this);
  SSTab1->tabBar()->installEventFilter(this);
  for (QWidget* page : {Frame4, Frame9, Frame7, Frame2}) {
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, QColor(207, 207, 207));
    page->setPalette(pal);
    // Without this the page would not paint the window colour set in its palette.
    page->setAutoFillBackground(true);
    page->setMouseTracking(true);
  }
  // 29775 twips is 1985 pixels, far wider than the panel. The panel clips the bar, so it reaches
  // the right edge without being resized with the window.
  platform::buildControls(this, {label("Label4", "Picture2", {0, 0, 29775, 240},
                                       "                 Move curser over this bar to stop sound            Move curser over "
                                       "this bar to stop sound",
                                       Label4)
                                     .tip("Move cursor over Panic Bar to stop sound")
                                     .tracking()});
  Label4->setFont(QFont(QStringLiteral("Britannic Bold"), 8, QFont::Bold));
  // At rest the text has the bar's own colour: it shows only while the mouse silences the keys.
  Label4->setStyleSheet(QStringLiteral("color: rgb(192, 192, 192); background: rgb(192, 192, 192);"));
  Label4->MouseMove = [this](int b, int s, float x, float y) { Label4_MouseMove(b, s, x, y); };
  Label4->MouseDown = [this](int b, int s, float x, float y) { Label4_MouseDown(b, s, x, y); };
  Label4->MouseUp = [this](int b, int s, float x, float y) { Label4_MouseUp(b, s, x, y); };

  // These three put their controls on the pages made above, so they cannot run earlier.
  // createMetronome also needs Frame1, so createToolbar has to come before this whole method.
  createSetupTab();
  createSoundPanel();
  createMetronome();
  // The composer's state shown on its tab, and its hidden lists; the composer places them.
  platform::buildControls(this, {
      label("Label8", "Frame9", Unplaced, "OFF", Label8),
      control(Kind::ListBox, "List1", "Frame9", Unplaced, List1).hidden(),
      control(Kind::ListBox, "List3", "Frame9", Unplaced, List3).hidden(),
      control(Kind::ListBox, "List4", "Frame9", Unplaced, List4).hidden(),
      control(Kind::ListBox, "List5", "Frame9", Unplaced, List5).hidden(),
  });
}

// Check1 is hidden and has no place, but its value is the edit state that LayoutKeys reads for the
// letter boxes.
void frmsynth::createSetupTab() {
  using namespace platform::rows;
  platform::buildControls(this, {
      label("Label3", "Frame4", {90, 90, 2250, 300}, "keyboard.key", Label3),
      button("Command1", "Frame4", {2430, 75, 840, 330}, "Open", Command1).tip("Open .key file"),
      button("Command6", "Frame4", {3330, 75, 840, 330}, "Save", Command6).tip("Save Keyboard setup"),
      button("CmdEd", "Frame4", {4230, 75, 840, 330}, "Edit", CmdEd).tip("Edit Keyboard setup"),
      checkBox("Check1", "Frame4", Unplaced, "Edit", Check1).hidden(),
      label("DeviceCaption", "Frame4", {90, 600, 1050, 300}, "Midi Device"),
      control(Kind::ComboBox, "Combo1", "Frame4", {1200, 570, 3600, 360}, Combo1).tip("Midi Device"),
  });
  Label3->setStyleSheet(QStringLiteral("background: white; border: 1px solid rgb(128, 128, 128); padding-left: 3px;"));
  Command1->Click = [this] { Command1_Click(); };
  Command6->Click = [this] { Command6_Click(); };
  CmdEd->Click = [this] { CmdEd_Click(); };
  Check1->Click = [this] { Check1_Click(); };
  Combo1->Click = [this] { Combo1_Click(); };
}

// Stores the place in twips and sets the widget from it. A negative width keeps the width stored
// before. Neighbouring keys are worked out from the stored values, not from the widgets, so pixel
// rounding does not add up along the keyboard.
void frmsynth::PlaceKey(int i, const KeyPlace& k) {
  const auto idx = static_cast<size_t>(i);
  KeyPlace g = k;
  if (g.width < 0) g.width = KeyGeom[idx].width;
  KeyGeom[idx] = g;
  CmdKey[idx]->setGeometry(twipsToPixels(g.left, g.top, g.width, g.height));
}

// Takes the place of a letter box in twips, with a negative width again meaning the stored one.
// For a black key the rectangle shown differs from the one stored in BoxGeom, because it is fitted
// to the key's widget; PlaceKey must therefore have run for this key first.
void frmsynth::PlaceBox(int i, const KeyPlace& b) {
  const auto idx = static_cast<size_t>(i);
  KeyPlace g = b;
  if (g.width < 0) g.width = BoxGeom[idx].width;
  BoxGeom[idx] = g;
  // Key tops are cut off above the panel; the panel shows from its top edge down.
  QRect r = twipsToPixels(g.left, g.top, g.width, g.height);
  if (isBlackKey(i)) {
    // On screen a black key's letter stays on its key: as wide as the key, ending at its foot.
    const QRect key = CmdKey[idx]->geometry();
    r.setLeft(key.left());
    // setLeft moves only the left edge and so changes the width, which is why the width is set
    // after it.
    r.setWidth(std::max(0, key.width()));
    // With the usual numbers the key covers rows -30 to 49 and the box rows 40 to 55; the box is
    // moved up to end at row 48, which keeps its 16-pixel height.
    if (r.bottom() > key.bottom() - 1) r.moveBottom(key.bottom() - 1);
  }
  NoteX[idx]->setGeometry(r);
}

// Lays the keys out from left to right. The order matters, because each key starts from the stored
// place of the one before it.
void frmsynth::LayoutKeys(float Scale) {
  // Only the widths scale: a black key's 120-twip offset, the tops and the heights stay.
  const float f = Scale - 0.14f;
  // At a Scale of 1 the factor is 0.86, which makes a white key 296.7 twips wide and a black one
  // 180.6.
  const float W = 345 * f, B = 210 * f;
  constexpr float offset = 120;
  // Hidden while the keys move, so that the user does not see them shift one by one.
  Picture1->hide();
  for (int i = 0; i < KeyCount; ++i) {
    const auto idx = static_cast<size_t>(i);
    KeyPlace k;
    if (i == 0) {
      // The first key has no left neighbour, so it is handled before the branches that read
      // KeyGeom[idx - 1].
      k = {0, -15, W, 1800};
    } else if (isBlackKey(i)) {
      // The tops do more than place the keys: OwnColor tells black from white by whether the
      // stored top is above or below -100, so -450 and -15 must stay on their own sides of it.
      k = {KeyGeom[idx - 1].left + offset, -450, B, 1200};
    } else {
      const KeyPlace& p = KeyGeom[idx - 1];
      // Keys overlap by 15 twips, one pixel, so that they share an edge. The neighbour may be
      // black: at a Scale of 1 a white key then starts 120 + 180.6 - 15 = 285.6 twips after the
      // previous white one, against 281.7 when two white keys meet.
      k = {p.left + p.width - 15, -15, W, 1800};
    }
    PlaceKey(i, k);
    PaintKey(i, CmdKey[idx]->BackColor());  // the key's look follows its new size
    const KeyPlace& placed = KeyGeom[idx];
    // A white key's letter sits low on the key and one pixel in from its left edge; a black key's
    // letter is asked for higher up, and PlaceBox then fits it to the key.
    if (isBlackKey(i)) PlaceBox(i, {placed.left, 600, W - 30, 240});
    else PlaceBox(i, {placed.left + 15, 1125, W - 30, 240});
    // Raising in this order puts each key over the one before it, so a black key covers the white
    // key on its left, and each letter box stays above its own key.
    CmdKey[idx]->raise();
    NoteX[idx]->raise();
    // Edit mode survives a layout: the boxes follow the "Edit" box.
    SetBoxEnabled(i, Check1 && Check1->Value() == 1);
    QFont fnt = NoteX[idx]->font();
    fnt.setBold(false);
    NoteX[idx]->setFont(fnt);
  }
  Picture1->show();
  // Pending events run here, after all keys have been placed, so the new layout can be painted
  // before the caller goes on.
  platform::DoEvents();
}

// Fits everything to the window's current size. The order matters: Picture1, Picture2, Image1 and
// the tabs take their sizes from panels resized just before them. A hidden window is left alone.
void frmsynth::Form_Resize() {
  if (!isVisible()) return;
  const int w = width(), h = height();
  Picture6->setGeometry(26, Winedge[0]->height(), std::max(0, w - 51), Picture6->height());
  Frame1->setGeometry(twipsToPixels(-120), twipsToPixels(-75), Picture6->width() + twipsToPixels(225), Frame1->height());
  // The title buttons stand 20 pixels apart, counted from the right edge, and keep their height.
  imgTitleClose->move(w - 30, imgTitleClose->y());
  imgTitleMaxRestore->move(w - 50, imgTitleMaxRestore->y());
  imgTitleMinimize->move(w - 70, imgTitleMinimize->y());
  imgTitleHelp->move(w - 90, imgTitleHelp->y());
  Picture5->resize(std::max(0, w - 50), Picture5->height());
  Picture1->resize(std::max(0, Picture5->width() - 20), Picture1->height());
  // The lower panel takes the height that is left, down to 20 pixels above the window's bottom
  // edge.
  Picture2->resize(Picture5->width(), std::max(0, h - Picture2->y() - 20));
  Image1->resize(Picture5->width(), Image1->height());
  // Pixels become twips here so that the margins can be taken off in twips: a panel 564 pixels
  // wide gives 8460 - 200 = 8260. In a small window the result can be negative, and the tab
  // control then keeps its last size.
  const int tabW = Picture2->width() * 15 - 200, tabH = Picture2->height() * 15 - 400;
  if (tabW >= 0 && tabH >= 0) SSTab1->resize(twipsToPixels(tabW), twipsToPixels(tabH));
  for (QWidget* page : {Frame2, Frame4, Frame7, Frame9})
    page->setMinimumSize(std::max(0, twipsToPixels(tabW - 300)), std::max(0, twipsToPixels(tabH - 500)));
  // The region is cut for one exact size, so it has to be made again after Picture5 is resized.
  platform::setWindowRegion(Picture5, platform::roundRectRegion(Picture5->width(), Picture5->height(), 15));
  // Text14 holds the width at which the scale is 1. Text that yields zero or less skips the
  // layout, which also avoids a division by zero.
  const double design = modGeneral::Val(Text14->Text());
  if (design > 0) LayoutKeys(static_cast<float>(Width() / design));
  // LayoutKeys has just stored its own width for these boxes, so the fixed 210 must come after it.
  // It changes only BoxGeom, since on screen PlaceBox gives a black key's letter the width of its
  // key.
  for (int i = 0; i < KeyCount; ++i) {
    if (!isBlackKey(i)) continue;
    const auto idx = static_cast<size_t>(i);
    KeyPlace b = BoxGeom[idx];
    b.width = 210;
    PlaceBox(i, b);
  }
}

// Centres each icon across its button and sets it a little above the middle. A 20-pixel icon in a
// 26-pixel button moves in by 3 pixels and down by 2.4, cut to whole pixels. Both share the parent
// Frame1, so their coordinates can be mixed. Pairs not yet created are skipped.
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

// Shows the button over the icon under the mouse and hides those with the next lower and higher
// index. These are neighbours by number, not by position: index 2 hides 1 and 3. Any other raised
// button stays until HideToolButtons runs.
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

// Reached when the mouse is on the strip but on no icon or button. It also takes the focus back to
// the window from whichever child had it.
void frmsynth::Frame1_MouseMove(int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  HideToolButtons();
  setFocus();
}

void frmsynth::Frame1_MouseDown(int Button, int Shift, float X, float Y) { Form_MouseDown(Button, Shift, X, Y); }

// The strip, the keyboard frame and the window edges all come here, so each of them drags the
// window. The button code is ignored, so any mouse button starts the drag.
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
  // Screen coordinates are used so that the start and end points can be compared wherever the
  // window or the grip stands.
  GripStartPoint = QCursor::pos();
}

// The window changes size only now, on release, from the two stored points; Index tells
// ResizeByGrip which grip was pulled.
void frmsynth::Resizer_MouseUp(int16_t Index, int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  GripEndPoint = QCursor::pos();
  Modwindow::ResizeByGrip(this, GripStartPoint, GripEndPoint, Index);
}

void frmsynth::imgTitleClose_Click() { unloadForm(); }

void frmsynth::imgTitleMinimize_Click() { showMinimized(); }

void frmsynth::mousePressEvent(QMouseEvent* e) {
  // The button just pressed is merged with those already held, so the code passed on covers them
  // all.
  Form_MouseDown(platform::mouseButtonCode(e->buttons() | e->button()), platform::shiftCode(e->modifiers()),
                 static_cast<float>(e->position().x()), static_cast<float>(e->position().y()));
}

void frmsynth::mouseMoveEvent(QMouseEvent* e) {
  // Qt gives no single button for a move, so only the held ones are passed on.
  Form_MouseMove(platform::mouseButtonCode(e->buttons()), platform::shiftCode(e->modifiers()),
                 static_cast<float>(e->position().x()), static_cast<float>(e->position().y()));
}
