#include "core/openerF.h"
#include "platform/Product.h"

#include "core/StartUp.h"
#include "frame/Modwindow.h"
#include "frame/Skin.h"
#include "platform/ProgramFolder.h"
#include "platform/Shell.h"
#include "platform/Windowing.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

namespace {
constexpr int px(int twips) { return twips / 15; }

platform::ImageBox* stretched(QWidget* parent, const QString& name, const QRect& r, const QImage& img) {
  auto* b = new platform::ImageBox(parent);
  b->setObjectName(name);
  b->setScaledContents(true);
  b->setGeometry(r);
  b->SetPicture(img);
  return b;
}

const QString kDarkBlue = QStringLiteral("color: rgb(0, 0, 128); background: transparent;");
}  // namespace

// Not in the task bar: the splash type keeps it out.
openerF::openerF() : platform::Form(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
  resize(px(6150), px(5265));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);
  Image3 = stretched(this, QStringLiteral("Image3"), rect(), Skin::OpenerBackground(size()));
  const QRect big(px(1470), px(390), px(3345), px(2085));
  Image5 = stretched(this, QStringLiteral("Image5"), big, Skin::OpenerPicture(big.size()));
  const QRect small(px(1140), px(780), px(480), px(480));
  Image4 = stretched(this, QStringLiteral("Image4"), small, Skin::OpenerIcon(small.size() * 2));

  Label3 = new platform::Label(this);
  Label3->setObjectName(QStringLiteral("Label3"));
  QFont smallFont(QStringLiteral("Small Fonts"));
  smallFont.setPointSizeF(6.75);
  Label3->setFont(smallFont);
  Label3->setStyleSheet(kDarkBlue);
  Label3->SetCaption(QStringLiteral("Rev: 121703"));
  Label3->setText(Label3->Caption());
  Label3->adjustSize();
  Label3->move(px(4635), px(4800));

  Label20 = new platform::Label(this);
  Label20->setObjectName(QStringLiteral("Label20"));
  const QString address = QStringLiteral(MELLORA_WEB_ADDRESS);
  const QUrl url(address);
  Label20->SetCaption(url.host().isEmpty() ? address : url.host());
  Label20->setText(Label20->Caption());
  Label20->setStyleSheet(kDarkBlue);
  Label20->setAlignment(Qt::AlignCenter);
  Label20->setCursor(Qt::PointingHandCursor);
  Label20->setToolTip(QStringLiteral("Browse to brenix homepage"));
  // Centred on its place; widened when the address needs more room.
  const QRect place(px(2265), px(4560), px(1665), px(255));
  const int w = std::max(place.width(), Label20->sizeHint().width() + 4);
  Label20->setGeometry(place.center().x() - w / 2, place.y(), w, place.height());
  Label20->Click = [this] { Label20_Click(); };
}

void openerF::Form_Load() {
  if (!Mod2::IsSupportedWindows()) {
    platform::endProgram();
    return;
  }
  if (Mod2::AlreadyRunning()) {
    platform::endProgram();
    return;
  }
  setWindowTitle(platform::ProductName);
  QCoreApplication::setApplicationName(platform::ProductName);
  QDir::setCurrent(platform::programFolder());
  const QRect screen = platform::screenArea(this);
  move(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 2);
  Image3->setGeometry(0, 0, ScaleWidth(), ScaleHeight());
  Modwindow::SetRoundRegion(this);
  Mod2::ShowSplashAndLoad();
}

void openerF::Label20_Click() { platform::shell::open(QStringLiteral(MELLORA_WEB_ADDRESS)); }
