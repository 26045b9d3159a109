/*
 * Builds the splash window and runs the program's start from its load handler. The constructor
 * only lays out and paints the controls; Form_Load then makes the checks, prepares the folder and
 * position, and hands over to Mod2. A failed check ends the program before anything is shown.
 */
#include "core/openerF.h"
#include "platform/Product.h"

#include "core/StartUp.h"
#include "frame/Modwindow.h"
#include "frame/Skin.h"
#include "platform/ControlTable.h"
#include "platform/ProgramFolder.h"
#include "platform/Shell.h"
#include "platform/Windowing.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

namespace {
const QString kDarkBlue = QStringLiteral("color: rgb(0, 0, 128); background: transparent;");
}  // namespace

// Not in the task bar: the splash type keeps it out.
openerF::openerF() : platform::Form(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("openerF"));
  // The pictures below are drawn to size(), so the window gets its size first; at 15 twips a pixel
  // this is 410 by 351.
  resize(platform::twipsToPixels(6150), platform::twipsToPixels(5265));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);

  const QString address = QStringLiteral(MELLORA_WEB_ADDRESS);
  const QUrl url(address);
  QFont smallFont(QStringLiteral("Small Fonts"));
  smallFont.setPointSizeF(6.75);
  using namespace platform::rows;
  platform::buildControls(this, {
      image("Image3", {}, {0, 0, 6150, 5265}, Image3).stretched(),
      image("Image5", {}, {1470, 390, 3345, 2085}, Image5).stretched(),
      image("Image4", {}, {1140, 780, 480, 480}, Image4).stretched(),
      label("Label3", {}, {4635, 4800}, "Rev: 121703", Label3).font(smallFont).fit(),
      label("Label20", {}, {2265, 4560, 1665, 255}, url.host().isEmpty() ? address : url.host(), Label20)
          .tip("Browse to brenix homepage"),
  });
  Image3->SetPicture(Skin::OpenerBackground(size()));
  Image5->SetPicture(Skin::OpenerPicture(Image5->size()));
  Image4->SetPicture(Skin::OpenerIcon(Image4->size() * 2));

  Label3->setStyleSheet(kDarkBlue);

  Label20->setStyleSheet(kDarkBlue);
  Label20->setAlignment(Qt::AlignCenter);
  Label20->setCursor(Qt::PointingHandCursor);
  // Centred on its place; widened when the address needs more room.
  const QRect place = Label20->geometry();
  // Widening keeps the centre: a place 111 wide with a hint of 150 becomes 154, starting 77 left
  // of the centre.
  const int w = std::max(place.width(), Label20->sizeHint().width() + 4);
  Label20->setGeometry(place.center().x() - w / 2, place.y(), w, place.height());
  Label20->Click = [this] { Label20_Click(); };
}

void openerF::Form_Load() {
  if (!Mod2::IsSupportedWindows()) {
    // The return matters as much as the call: without it the rest of the start-up would still run.
    platform::endProgram();
    return;
  }
  if (Mod2::AlreadyRunning()) {
    platform::endProgram();
    return;
  }
  setWindowTitle(platform::ProductName);
  QCoreApplication::setApplicationName(platform::ProductName);
  // From here on relative paths resolve against the program folder, so this precedes the loading
  // of the main window.
  QDir::setCurrent(platform::programFolder());
  const QRect screen = platform::screenArea(this);
  // The screen's own origin is added because a second screen need not begin at 0: one at x = 1920,
  // 1920 wide, puts a 410-wide window at 2675.
  move(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 2);
  Image3->setGeometry(0, 0, ScaleWidth(), ScaleHeight());
  Modwindow::SetRoundRegion(this);
  Mod2::ShowSplashAndLoad();
}

void openerF::Label20_Click() { platform::shell::open(QStringLiteral(MELLORA_WEB_ADDRESS)); }
