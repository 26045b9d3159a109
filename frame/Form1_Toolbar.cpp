// The main toolbar: flat icons that raise a button under the pointer, the dispatch of the
// buttons' commands, button 4's right-click-mode look, the right-click main menu and the help
// launcher.
#include "core/Form1.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QMouseEvent>
#include <cmath>

#include "core/Module1.h"
#include "frame/Form2.h"
#include "frame/Frmmenu.h"
#include "frame/Modwindow.h"
#include "frame/Skin.h"
#include "platform/Clock.h"
#include "platform/ControlTable.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompts.h"
#include "platform/Product.h"
#include "platform/Shell.h"
#include "recorder/Record.h"
#include "synth/ModSynth.h"
#include "wizard/Wiz.h"
#include "wizard/frminfo.h"

namespace {

// Menus of the popup-menu window: 1 main, 3 Help, 4 Setup, 5 right-click mode. Loads the
// window, pops the menu (returns once it has closed and its item has run) and unloads it.
void popMenu(int16_t menu) { Frmmenu::Popup(menu); }

// The tutorial's tip window closes before most toolbar actions; it comes with the wizard.
void closeTipWindow() { frminfo::unloadForm(); }

// Does nothing when Form2 gives no instance; the recorder and wizard commands test theirs in the
// same way.
void showEditingToolbar() {
  if (Form2* f = Form2::instance()) f->Show();
}

// A press on a plain widget (the tablet's frame) passed to a handler.
class PressFilter : public QObject {
 public:
  // The watched widget becomes the filter's QObject parent, so Qt deletes the filter together with
  // it. That is why a caller can create one with new and keep no pointer.
  PressFilter(QWidget* watched, platform::MouseHandler handler) : QObject(watched), handler_(std::move(handler)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // parent() is the widget given to the constructor, so a press on anything else is ignored, as
    // is an empty handler. The press is only observed: the base class's result is returned and the
    // widget still gets the event.
    if (e->type() == QEvent::MouseButtonPress && o == parent() && handler_) {
      auto* m = static_cast<QMouseEvent*>(e);
      handler_(platform::mouseButtonCode(m->button()), platform::shiftCode(m->modifiers()),
               static_cast<float>(m->position().x()), static_cast<float>(m->position().y()));
    }
    return QObject::eventFilter(o, e);
  }

 private:
  platform::MouseHandler handler_;
};

const QString kMenuTip = QStringLiteral("Right click for menu");

constexpr int kButtonTop = 6;

// One grey column beside a white one gives the etched look. The size matches the rows that show
// it: 30 by 420 twips at 15 to the pixel is 2 by 28 pixels.
QImage separator() {
  QImage img(2, 28, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y) {
    img.setPixel(0, y, qRgb(128, 128, 128));
    img.setPixel(1, y, qRgb(255, 255, 255));
  }
  return img;
}

}  // namespace

// Builds the strips first, then the icons and buttons on them, then the hidden stores, because a
// row names its parent and the code after each table uses the pointers that table filled in. The
// icons stay unplaced until CenterToolbarIcons runs, which needs their size and the buttons'
// places.
void Form1::createToolbarControls() {
  toolbMenu->setToolTip(kMenuTip);
  toolbMenu->setMouseTracking(true);
  toolbMenu->MouseMove = [this](int, int, float, float) { HideToolbarButtons(); };
  toolbMenu->MouseDown = [this](int b, int s, float x, float y) { toolbMenu_MouseDown(b, s, x, y); };

  using namespace platform::rows;
  std::array<platform::ImageBox*, 3> lines{};
  platform::buildControls(this, {
      image("Picture11", "toolbMenu", {0, 0, 6450, 600}, Picture11).tip(kMenuTip).tracking(),
      image("Picture8", "toolbMenu", {2505, 0, 840, 600}, Picture8).tracking(),
      image("Picture5", "toolbMenu", {5940, 0, 450, 600}, Picture5).tracking(),
      // Etched lines between the groups 1-4, 5-8, 9 10 11 15 and 12-14.
      image("Separator(0)", "Picture11", {1680, 90, 30, 420}, lines[0]),
      image("Separator(1)", "Picture11", {3360, 90, 30, 420}, lines[1]),
      image("Separator(2)", "Picture11", {5070, 90, 30, 420}, lines[2]),
  });
  platform::ImageBox* strips[3] = {Picture11, Picture8, Picture5};
  // Without this a raised button would stay up after the pointer slid off it onto bare strip,
  // since ImgPic_MouseMove lowers only the two neighbours.
  for (platform::ImageBox* s : strips) s->MouseMove = [this](int, int, float, float) { HideToolbarButtons(); };
  Picture11->MouseDown = [this](int b, int s, float x, float y) { Picture11_MouseDown(b, s, x, y); };
  // Both lie within the span of Picture11 (0 to 6450): Picture8 covers 2505 to 3345 and Picture5
  // covers 5940 to 6390. Raising them keeps buttons 7, 8 and 14, which sit on them, above the wide
  // strip.
  Picture8->raise();
  Picture5->raise();
  for (platform::ImageBox* line : lines) {
    line->SetPicture(separator());
    // Only drawn: a press on it is the strip's (its right press pops the main menu).
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  // Each command is a flat icon with a raised button over it, shown while the pointer is on the
  // icon; left to right as the toolbar shows them. The icons are centred on their buttons at load.
  platform::buildControls(this, {
      image("ImgPic(1)", "Picture11", Unplaced, ImgPic[1]).tip("Clear all notes").tracking(),
      control(Kind::RaisedButton, "Cmd2(1)", "Picture11", {105, 90, 390, 390}, Cmd2[1]).tip("Clear all notes").hidden(),
      image("ImgPic(2)", "Picture11", Unplaced, ImgPic[2]).tip("Open Score File (sng)").tracking(),
      control(Kind::RaisedButton, "Cmd2(2)", "Picture11", {495, 90, 390, 390}, Cmd2[2])
          .tip("Open Score File (sng)").hidden(),
      image("ImgPic(3)", "Picture11", Unplaced, ImgPic[3]).tip("Save as  Score (sng) or MIDI file (mid)").tracking(),
      control(Kind::RaisedButton, "Cmd2(3)", "Picture11", {885, 90, 390, 390}, Cmd2[3])
          .tip("Save as  Score (sng) or MIDI file (mid)").hidden(),
      image("ImgPic(4)", "Picture11", Unplaced, ImgPic[4]).tip("Erase note on right-click").tracking(),
      control(Kind::RaisedButton, "Cmd2(4)", "Picture11", {1275, 90, 390, 390}, Cmd2[4])
          .tip("Erase note on right-click").hidden(),
      image("ImgPic(5)", "Picture11", Unplaced, ImgPic[5]).tip("Return to Start").tracking(),
      control(Kind::RaisedButton, "Cmd2(5)", "Picture11", {1755, 90, 390, 390}, Cmd2[5])
          .tip("Return to Start").hidden(),
      image("ImgPic(6)", "Picture11", Unplaced, ImgPic[6]).tip("Play notes").tracking(),
      control(Kind::RaisedButton, "Cmd2(6)", "Picture11", {2145, 90, 390, 390}, Cmd2[6]).tip("Play notes").hidden(),
      image("ImgPic(7)", "Picture8", Unplaced, ImgPic[7]).tip("Stop").tracking(),
      control(Kind::RaisedButton, "Cmd2(7)", "Picture8", {30, 90, 390, 390}, Cmd2[7]).tip("Stop").hidden(),
      image("ImgPic(8)", "Picture8", Unplaced, ImgPic[8]).tip("Stop all sound").tracking(),
      control(Kind::RaisedButton, "Cmd2(8)", "Picture8", {420, 90, 390, 390}, Cmd2[8]).tip("Stop all sound").hidden(),
      image("ImgPic(9)", "Picture11", Unplaced, ImgPic[9]).tip("Setup Toolbar").tracking(),
      control(Kind::RaisedButton, "Cmd2(9)", "Picture11", {3435, 90, 390, 390}, Cmd2[9]).tip("Setup").hidden(),
      image("ImgPic(10)", "Picture11", Unplaced, ImgPic[10]).tip("Editing Toolbar").tracking(),
      control(Kind::RaisedButton, "Cmd2(10)", "Picture11", {3825, 90, 390, 390}, Cmd2[10])
          .tip("Editing Toolbar").hidden(),
      image("ImgPic(11)", "Picture11", Unplaced, ImgPic[11]).tip("Recording Toolbar").tracking(),
      control(Kind::RaisedButton, "Cmd2(11)", "Picture11", {4230, 90, 390, 390}, Cmd2[11])
          .tip("Recording Toolbar").hidden(),
      image("ImgPic(15)", "Picture11", Unplaced, ImgPic[15]).tip("Keyboard").tracking(),
      control(Kind::RaisedButton, "Cmd2(15)", "Picture11", {4650, 90, 390, 390}, Cmd2[15]).tip("Keyboard").hidden(),
      image("ImgPic(12)", "Picture11", Unplaced, ImgPic[12]).tip("Tutorial ").tracking(),
      control(Kind::RaisedButton, "Cmd2(12)", "Picture11", {5145, 90, 390, 390}, Cmd2[12]).tip("Tutorial ").hidden(),
      image("ImgPic(13)", "Picture11", Unplaced, ImgPic[13]).tip("Help").tracking(),
      control(Kind::RaisedButton, "Cmd2(13)", "Picture11", {5550, 90, 390, 390}, Cmd2[13]).tip("Help").hidden(),
      image("ImgPic(14)", "Picture5", Unplaced, ImgPic[14]).tip("Exit").tracking(),
      control(Kind::RaisedButton, "Cmd2(14)", "Picture5", {30, 90, 390, 390}, Cmd2[14]).tip("Exit").hidden(),
  });
  // Slot 0 is the spare icon and has no row for a button, so the pairs start at 1. i is captured
  // by value, so each handler keeps its own number after the loop ends.
  for (int16_t i = 1; i <= 15; ++i) {
    const auto idx = static_cast<size_t>(i);
    const QImage art = Skin::ToolbarIcon(i);
    platform::ImageBox* icon = ImgPic[idx];
    icon->SetPicture(art);
    icon->resize(art.size());
    icon->MouseMove = [this, i](int bt, int s, float x, float y) { ImgPic_MouseMove(i, bt, s, x, y); };
    icon->MouseDown = [this](int, int, float, float) { HideToolbarButtons(); };
    icon->MouseUp = [this](int, int, float, float) { HideToolbarButtons(); };
    platform::CommandButton* button = Cmd2[idx];
    QPalette pal = button->palette();
    pal.setColor(QPalette::Button, QColor(192, 192, 192));
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    button->setPalette(pal);
    button->setIcon(QPixmap::fromImage(art));
    button->setIconSize(art.size());
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->MouseDown = [this, i](int bt, int s, float x, float y) {
      // Each press starts afresh. A release over 13 leaves 13 here, and if no Click follows to
      // clear it, the mark would otherwise swallow a later Click of the same button.
      Cmd2ReleaseActed = 0;
      Cmd2_MouseDown(i, bt, s, x, y);
    };
    button->MouseUp = [this, i](int bt, int s, float x, float y) { Cmd2_MouseUp(i, bt, s, x, y); };
    // Relies on MouseUp running before Click. For button 13, MouseUp sets the mark to 13, the test
    // here matches, the mark returns to 0 and Cmd2_Click is not run, so the menu opens once.
    button->Click = [this, i] {
      // The release over 13 or 14 already popped the Help menu or ended the program.
      if (Cmd2ReleaseActed == i) {
        Cmd2ReleaseActed = 0;
        return;
      }
      Cmd2_Click(i);
    };
  }
  platform::buildControls(this, {
      // The spare icon outside the strip.
      image("ImgPic(0)", "Picture11", {-600, kButtonTop * 15, 300, 300}, ImgPic[0]),
      // Stores of the right-click mode pictures.
      hiddenImage("Image5", Image5),
      hiddenImage("Image6", Image6),
      hiddenImage("Image11", Image11),
  });
  ImgPic[0]->SetPicture(Skin::ToolbarIcon(13));
  // The argument of each picture is the RightClickMode value for which Check3_Click picks that
  // store: 0 for Image5, 1 for Image6, 2 for Image11.
  Image5->SetPicture(Skin::RightClickModeIcon(0));
  Image6->SetPicture(Skin::RightClickModeIcon(1));
  Image11->SetPicture(Skin::RightClickModeIcon(2));

  // The other pieces over which the pointer lowers a raised button.
  const auto lower = [this](int, int, float, float) { HideToolbarButtons(); };
  for (platform::ImageBox* e : Winedge) {
    e->setMouseTracking(true);
    e->MouseMove = lower;
  }
  lblTitle->setMouseTracking(true);
  lblTitle->MouseMove = lower;
  Image1->setMouseTracking(true);
  Image1->MouseMove = lower;
  if (Picmain)
    new PressFilter(Picmain, [this](int b, int s, float x, float y) { Picmain_MouseDown(b, s, x, y); });
}

// Each icon is centred across its button but placed at 0.4 of the spare height, a little above the
// middle. For a button 26 pixels square at (7, 6) and an icon 20 pixels square, left is 7 + 3 = 10
// and top is 6 + 2.4, which rounds to 8.
void Form1::CenterToolbarIcons() {
  for (size_t i = 0; i < ImgPic.size(); ++i) {
    platform::ImageBox* icon = ImgPic[i];
    platform::CommandButton* b = Cmd2[i];
    if (!icon || !b) continue;
    const double left = b->x() + (b->width() - icon->width()) * 0.5;
    const double top = b->y() + (b->height() - icon->height()) * 0.4;
    icon->move(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)));
  }
}

void Form1::HideToolbarButtons() {
  for (platform::CommandButton* b : Cmd2)
    if (b) b->hide();
}

// Swaps the flat icon for its raised look: the button is shown and lifted over the icon, and from
// then on it receives the pointer. Lowering the neighbours by index covers a quick move along a
// group; the strips and the other pieces handle leaving it.
void Form1::ImgPic_MouseMove(int16_t Index, int, int, float, float) {
  const auto at = [this](int i) -> platform::CommandButton* {
    // Gives null outside the array, so index 0 asking for -1 and the last index asking for one
    // beyond need no special case.
    return i >= 0 && i < static_cast<int>(Cmd2.size()) ? Cmd2[static_cast<size_t>(i)] : nullptr;
  };
  if (platform::CommandButton* b = at(Index)) {
    b->show();
    b->raise();
  }
  if (platform::CommandButton* b = at(Index - 1)) b->hide();
  if (platform::CommandButton* b = at(Index + 1)) b->hide();
}

void Form1::Cmd2_MouseDown(int16_t, int, int, float, float) { closeTipWindow(); }

// 13 and 14 act on the release and set the mark before acting, so that the Click that follows is
// dropped by the lambda in createToolbarControls. For the rest, the release only lowers the button
// and Cmd2_Click does the work.
void Form1::Cmd2_MouseUp(int16_t Index, int, int, float, float) {
  if (Index == 13) {
    Cmd2ReleaseActed = 13;
    popMenu(3);
  } else if (Index == 14) {
    Cmd2ReleaseActed = 14;
    closeTipWindow();
    Command3_Click();
  }
  // For 13 this runs once the menu has closed, since popMenu returns only then.
  if (Index >= 0 && Index < static_cast<int>(Cmd2.size()))
    if (platform::CommandButton* b = Cmd2[static_cast<size_t>(Index)]) b->hide();
}

void Form1::Cmd2_Click(int16_t Index) {
  // A command that comes while Busy is set is dropped, not queued.
  if (Busy != 0) return;
  switch (Index) {
    case 1:
      Beatbox->resize(Beatbox->width(), 12);
      ClearAll();
      Label8_Click(0);
      break;
    case 2:
      Module1::HideToolWindows();
      Command33_Click();
      Module1::RestoreToolWindows();
      break;
    case 3:
      Module1::HideToolWindows();
      mSaveAs_Click();
      Module1::RestoreToolWindows();
      break;
    case 4:
      closeTipWindow();
      popMenu(5);
      break;
    case 5:
      RewindBut_Click();
      break;
    case 6:
      PlayAndStop_Click(0);
      break;
    case 7:
      PlayAndStop_Click(1);
      break;
    case 8:
      Command32_Click();
      break;
    case 9:
      popMenu(4);
      break;
    case 10:
      showEditingToolbar();
      break;
    case 11:
      if (Record* r = Record::instance()) r->Show();
      break;
    case 12:
      if (Wiz* w = Wiz::instance()) w->Show();
      break;
    // Normally the release has answered these two already. The cases serve a Click that arrives
    // without that mark, such as one raised from code.
    case 13:
      closeTipWindow();
      popMenu(3);
      break;
    case 14:
      closeTipWindow();
      Command3_Click();
      break;
    case 15:
      ModSynth::OpenSynthesizer();
      // Leaves by return, so EnableControls below is not run for this command.
      return;
    default:
      break;
  }
  // After the exit the window is on its way out: re-enabling would reload the tool windows.
  if (!isUnloading()) EnableControls();
}

// Makes button 4 show the current mode. RightClickMode chooses a stored picture and a tip, and
// both go to the icon and to the button, since either may be the one on view. For mode 1 that is
// Image6 with "Menu on right-click".
void Form1::Check3_Click() {
  MusicBox->setToolTip(QString());
  Beatbox->setToolTip(QString());
  platform::ImageBox* store = nullptr;
  QString tip;
  switch (Module1::RightClickMode) {
    case 0:
      store = Image5;
      tip = QStringLiteral("Erase note on right-click");
      break;
    case 1:
      store = Image6;
      tip = QStringLiteral("Menu on right-click");
      break;
    case 2:
      store = Image11;
      tip = QStringLiteral("Set Polynotes on right-click");
      break;
    default:
      // A mode outside 0 to 2 leaves button 4 as it is, though the tips of MusicBox and Beatbox
      // have been cleared by then.
      return;
  }
  if (!store || !Cmd2[4] || !ImgPic[4]) return;
  Cmd2[4]->setIcon(QPixmap::fromImage(store->Picture()));
  ImgPic[4]->SetPicture(store->Picture());
  Cmd2[4]->setToolTip(tip);
  ImgPic[4]->setToolTip(tip);
}

// Button code 2 is the right button; other presses do nothing. popMenu returns after the chosen
// item has run, so this handler is still on the stack while that command works.
void Form1::Picture11_MouseDown(int Button, int, float, float) {
  if (Button == 2) popMenu(1);
}

void Form1::toolbMenu_MouseDown(int Button, int, float, float) {
  if (Button == 2) popMenu(1);
}

void Form1::Picmain_MouseDown(int Button, int, float, float) {
  if (Button == 2) popMenu(1);
}

// Help: the program's own help file beside the executable, opened by the desktop's viewer for it.
bool Form1::Cmdhelp_Click() {
  // Changes the working directory of the whole process and does not put it back, so relative paths
  // used later start from the program folder.
  QDir::setCurrent(platform::programFolder());
  const QString helpFile = platform::programFilesFolder() + QStringLiteral("/mellora.chm");
  return Module1::ShowHelpFile(helpFile);
}

namespace Module1 {
// True means the desktop took the file. False means the user has already been told, so a caller
// needs no message of its own.
bool ShowHelpFile(const QString& path) {
  // A help file that is missing, or that nothing on the desktop opens, is told as a help viewer
  // would tell it, rather than on standard error.
  if (platform::shell::openDocument(path)) return true;
  MsgBox(QStringLiteral("The help file \"%1\" could not be opened.").arg(QDir::toNativeSeparators(path)),
                   vbExclamation | vbOKOnly, platform::ProductName);
  return false;
}
}  // namespace Module1
