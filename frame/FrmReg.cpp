#include "frame/FrmReg.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include "core/Module1.h"
#include "frame/Skin.h"
#include "platform/Clock.h"
#include "platform/Shell.h"
#include "platform/Windowing.h"

namespace {
constexpr int kWidth = 430;
constexpr int kHeight = 290;
// 3000 x 330 twips.
constexpr int kButtonW = 200;
constexpr int kButtonH = 22;
constexpr int kButtonTop = 236;
// The press moves a caption by 10 twips, the nearest whole pixel.
const QPoint kPressOffset(1, 1);

platform::ImageBox* image(QWidget* parent, const char* name, const QImage& img, QRect where) {
  auto* b = new platform::ImageBox(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setScaledContents(true);
  b->SetPicture(img);
  b->setGeometry(where);
  return b;
}

platform::Label* caption(QWidget* parent, const QString& text, const QString& style, const QFont& font) {
  auto* l = new platform::Label(parent);
  l->SetCaption(text);
  l->setFont(font);
  l->setStyleSheet(style);
  return l;
}
}  // namespace

QString FrmReg::SupportMail() { return QStringLiteral(MELLORA_SUPPORT_MAIL); }
QString FrmReg::WebAddress() { return QStringLiteral(MELLORA_WEB_ADDRESS); }

FrmReg::FrmReg()
    : platform::Form(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                  Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("FrmReg"));
  setWindowTitle(QStringLiteral("Program Support Options"));
  setFixedSize(kWidth, kHeight);

  image(this, "Image1", Skin::SupportBackground(size()), rect());
  image(this, "Image2", Skin::OpenerIcon(QSize(32, 32)), QRect(12, 10, 32, 32));
  image(this, "Image3", Skin::OpenerPicture(QSize(300, 64)), QRect(64, 8, 300, 64));

  QFont feature(QStringLiteral("Tahoma"));
  feature.setPointSizeF(9);
  feature.setBold(true);
  const QString featureStyle = QStringLiteral("color: rgb(224, 255, 255); background: transparent;");
  const char* features[] = {"Music Composer", "Midi Synthesizer", "Wav Recorder", "MP3 Encoder", "Player", "Midi Keyboard"};
  for (int k = 0; k < 6; ++k) {
    const int x = 40 + (k % 2) * 190;
    const int y = 96 + (k / 2) * 34;
    image(this, "Mark", Skin::SupportMark(QSize(12, 12)), QRect(x, y + 3, 12, 12));
    platform::Label* l = caption(this, QString::fromLatin1(features[k]), featureStyle, feature);
    l->move(x + 20, y);
    l->adjustSize();
  }

  const QImage up = Skin::SupportButton(QSize(kButtonW, kButtonH), false);
  const QImage down = Skin::SupportButton(QSize(kButtonW, kButtonH), true);
  picup = image(this, "picup", up, QRect(0, 0, kButtonW, kButtonH));
  picup->hide();
  picdown = image(this, "picdown", down, QRect(0, 0, kButtonW, kButtonH));
  picdown->hide();

  QFont link(QStringLiteral("Times New Roman"));
  link.setPointSizeF(8.25);
  link.setBold(true);
  // &HFFFFC0 is red C0, green FF, blue FF.
  const QString linkStyle = QStringLiteral("color: rgb(192, 255, 255); background: transparent;");
  const int left = (kWidth - 2 * kButtonW - 10) / 2;
  for (int k : {3, 4}) {
    const QRect where(left + (k - 3) * (kButtonW + 10), kButtonTop, kButtonW, kButtonH);
    RedButton[static_cast<size_t>(k)] = image(this, k == 3 ? "RedButton(3)" : "RedButton(4)", up, where);
    platform::Label* l = caption(this, k == 3 ? QStringLiteral("Support and Information") : QStringLiteral("brenix homepage"),
                                 linkStyle, link);
    l->setObjectName(k == 3 ? QStringLiteral("Label28") : QStringLiteral("Label19"));
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(where);
    l->setCursor(Qt::PointingHandCursor);
    (k == 3 ? Label28 : Label19) = l;
  }
  Label28->setToolTip(QStringLiteral("Send mail to ") + SupportMail());
  Label19->setToolTip(WebAddress());
  Label28->MouseDown = [this](int b, int s, float x, float y) { Label28_MouseDown(b, s, x, y); };
  Label28->MouseUp = [this](int b, int s, float x, float y) { Label28_MouseUp(b, s, x, y); };
  Label28->Click = [this] { Label28_Click(); };
  Label19->MouseDown = [this](int b, int s, float x, float y) { Label19_MouseDown(b, s, x, y); };
  Label19->MouseUp = [this](int b, int s, float x, float y) { Label19_MouseUp(b, s, x, y); };
  Label19->Click = [this] { Label19_Click(); };

  QFont small(QStringLiteral("Small Fonts"));
  small.setPointSizeF(6.75);
  Label3 = caption(this, QStringLiteral("Rev: 121703"), QStringLiteral("color: rgb(0, 0, 128); background: transparent;"),
                   small);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label3->move(kWidth - 70, kHeight - 18);
  Label3->adjustSize();
}

void FrmReg::Form_Load() {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect g = s->geometry();
  move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
}

void FrmReg::Form_Unload(int16_t& Cancel) {
  (void)Cancel;
  if (LinkFollowed == 0) Module1::RestoreToolWindows();
}

void FrmReg::Label28_MouseDown(int, int, float, float) {
  RedButton[3]->SetPicture(picdown->Picture());
  Label28->move(Label28->pos() + kPressOffset);
}

void FrmReg::Label19_MouseDown(int, int, float, float) {
  RedButton[4]->SetPicture(picdown->Picture());
  Label19->move(Label19->pos() + kPressOffset);
}

void FrmReg::Label28_MouseUp(int, int, float, float) {}
void FrmReg::Label19_MouseUp(int, int, float, float) {}

bool FrmReg::beginLink(platform::ImageBox* button, platform::Label* label) {
  // A second click during the pause would follow the link twice.
  if (following_) return false;
  following_ = true;
  button->SetPicture(picup->Picture());
  label->move(label->pos() - kPressOffset);
  platform::pumpFor(3.0);
  following_ = false;
  // Closed meanwhile: its close brought the tool windows back, and the user changed his mind.
  if (isUnloading() || platform::programEnding()) return false;
  LinkFollowed = -1;
  Module1::HideToolWindows();
  hide();
  return true;
}

void FrmReg::Label28_Click() {
  if (!beginLink(RedButton[3], Label28)) return;
  const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  SendMail(SupportMail(), exe + QStringLiteral("; ") + Label3->Caption(),
           QStringLiteral(" Please describe the problem or your question:"), QString());
  unloadForm();
}

void FrmReg::Label19_Click() {
  if (!beginLink(RedButton[4], Label19)) return;
  platform::shell::open(WebAddress());
  unloadForm();
}

FrmReg::MailResult FrmReg::SendMail(const QString& MailAddress, const QString& MailSubject, const QString& MailBody,
                                    const QString& MailAttach) {
  (void)MailAttach;
  platform::shell::open(platform::shell::mailLink(MailAddress, MailSubject, MailBody));
  return {};
}
