/*
 * Shows the program's features over a drawn background, with two picture buttons that open a mail
 * or the web page. Each button is an image with a transparent label on top; the label takes the
 * mouse, and its handlers swap the image and shift the caption. Both clicks go through beginLink,
 * which waits, hides the window and tells the caller whether to go on. LinkFollowed carries that
 * outcome to Form_Unload, which decides whether the tool windows come back.
 */
#include "frame/FrmReg.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include "core/Module1.h"
#include "frame/Skin.h"
#include "platform/Clock.h"
#include "platform/ControlTable.h"
#include "platform/Shell.h"
#include "platform/Windowing.h"

namespace {
// Window and link buttons in twips.
constexpr int kWidth = 6450;
constexpr int kHeight = 4350;
constexpr int kButtonW = 3000;
constexpr int kButtonH = 330;
constexpr int kButtonTop = 3540;
// Centres the two buttons with a gap of 150 between them: (6450 - 6000 - 150) / 2 = 150, so the
// second starts at 3300 and ends at 6300, 150 short of the right edge.
constexpr int kButtonLeft = (kWidth - 2 * kButtonW - 150) / 2;
// The press moves a caption by 10 twips, the nearest whole pixel (the twips rule would cut it to none).
const QPoint kPressOffset(1, 1);

QSize pixels(int w, int h) { return {platform::twipsToPixels(w), platform::twipsToPixels(h)}; }

void styleCaption(platform::Label* l, const QString& style, const QFont& font) {
  l->setFont(font);
  l->setStyleSheet(style);
}
}  // namespace

// The address is a macro set by the build. It must expand to a string literal, since
// QStringLiteral accepts nothing else.
QString FrmReg::SupportMail() { return QStringLiteral(MELLORA_SUPPORT_MAIL); }
QString FrmReg::WebAddress() { return QStringLiteral(MELLORA_WEB_ADDRESS); }

FrmReg::FrmReg()
    : platform::Form(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                  Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("FrmReg"));
  setWindowTitle(QStringLiteral("Program Support Options"));
  setFixedSize(pixels(kWidth, kHeight));

  using namespace platform::rows;
  platform::ImageBox *background = nullptr, *icon = nullptr, *title = nullptr;
  // The background is created before the other controls, because later siblings lie above earlier
  // ones in Qt.
  platform::buildControls(this, {
      image("Image1", {}, {0, 0, kWidth, kHeight}, background).stretched(),
      image("Image2", {}, {180, 150, 480, 480}, icon).stretched(),
      image("Image3", {}, {960, 120, 4500, 960}, title).stretched(),
  });
  background->SetPicture(Skin::SupportBackground(size()));
  icon->SetPicture(Skin::OpenerIcon(icon->size()));
  title->SetPicture(Skin::OpenerPicture(title->size()));

  QFont feature(QStringLiteral("Tahoma"));
  feature.setPointSizeF(9);
  feature.setBold(true);
  const QString featureStyle = QStringLiteral("color: rgb(224, 255, 255); background: transparent;");
  const char* features[] = {"Music Composer", "Midi Synthesizer", "Wav Recorder", "MP3 Encoder", "Player", "Midi Keyboard"};
  // Fills two columns row by row: k % 2 picks the column and k / 2 the row. Entry 3 lands at x =
  // 600 + 2850 = 3450 and y = 1440 + 510 = 1950, with its mark 45 twips lower to sit beside the
  // text.
  for (int k = 0; k < 6; ++k) {
    const int x = 600 + (k % 2) * 2850;
    const int y = 1440 + (k / 2) * 510;
    platform::ImageBox* mark = nullptr;
    platform::Label* l = nullptr;
    platform::buildControls(this, {
        image(QStringLiteral("Mark(%1)").arg(k), {}, {x, y + 45, 180, 180}, mark).stretched(),
        label(QStringLiteral("Feature(%1)").arg(k), {}, {x + 300, y}, features[k], l).font(feature).fit(),
    });
    mark->SetPicture(Skin::SupportMark(QSize(12, 12)));
    l->setStyleSheet(featureStyle);
  }

  QFont small(QStringLiteral("Small Fonts"));
  small.setPointSizeF(6.75);
  // picup and picdown stay hidden and only store the two button looks, which the handlers copy
  // into RedButton. Each label has the same rectangle as its button and follows it in the table,
  // so it covers the picture and receives the clicks.
  platform::buildControls(this, {
      image("picup", {}, {0, 0, kButtonW, kButtonH}, picup).stretched().hidden(),
      image("picdown", {}, {0, 0, kButtonW, kButtonH}, picdown).stretched().hidden(),
      image("RedButton(3)", {}, {kButtonLeft, kButtonTop, kButtonW, kButtonH}, RedButton[3]).stretched(),
      label("Label28", {}, {kButtonLeft, kButtonTop, kButtonW, kButtonH}, "Support and Information", Label28)
          .tip(QStringLiteral("Send mail to ") + SupportMail()),
      image("RedButton(4)", {}, {kButtonLeft + kButtonW + 150, kButtonTop, kButtonW, kButtonH}, RedButton[4])
          .stretched(),
      label("Label19", {}, {kButtonLeft + kButtonW + 150, kButtonTop, kButtonW, kButtonH}, "brenix homepage", Label19)
          .tip(WebAddress()),
      label("Label3", {}, {kWidth - 1050, kHeight - 270}, "Rev: 121703", Label3).font(small).fit(),
  });
  const QImage up = Skin::SupportButton(pixels(kButtonW, kButtonH), false);
  picup->SetPicture(up);
  picdown->SetPicture(Skin::SupportButton(pixels(kButtonW, kButtonH), true));
  QFont link(QStringLiteral("Times New Roman"));
  link.setPointSizeF(8.25);
  link.setBold(true);
  // &HFFFFC0 is red C0, green FF, blue FF.
  const QString linkStyle = QStringLiteral("color: rgb(192, 255, 255); background: transparent;");
  // Index 3 belongs to Label28 and index 4 to Label19; the handlers rely on this pairing.
  for (int k : {3, 4}) RedButton[static_cast<size_t>(k)]->SetPicture(up);
  for (platform::Label* l : {Label28, Label19}) {
    styleCaption(l, linkStyle, link);
    l->setAlignment(Qt::AlignCenter);
    l->setCursor(Qt::PointingHandCursor);
  }
  Label28->MouseDown = [this](int b, int s, float x, float y) { Label28_MouseDown(b, s, x, y); };
  Label28->MouseUp = [this](int b, int s, float x, float y) { Label28_MouseUp(b, s, x, y); };
  Label28->Click = [this] { Label28_Click(); };
  Label19->MouseDown = [this](int b, int s, float x, float y) { Label19_MouseDown(b, s, x, y); };
  Label19->MouseUp = [this](int b, int s, float x, float y) { Label19_MouseUp(b, s, x, y); };
  Label19->Click = [this] { Label19_Click(); };

  Label3->setStyleSheet(QStringLiteral("color: rgb(0, 0, 128); background: transparent;"));
}

// Centres the window in pixels on its own screen, or on the primary one if it has none. The
// screen's origin is added for setups with several screens: on one that starts at x = 1920 and is
// 1920 wide, a 430 pixel window goes to 1920 + 745 = 2665.
void FrmReg::Form_Load() {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect g = s->geometry();
  move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
}

void FrmReg::Form_Unload(int16_t& Cancel) {
  (void)Cancel;
  // LinkFollowed is still 0 when the window closes without a link having been followed. After a
  // link the tool windows stay as beginLink left them, hidden.
  if (LinkFollowed == 0) Module1::RestoreToolWindows();
}

// The caption moves with the pressed picture. beginLink takes the same offset off again, so both
// must use kPressOffset or the caption would drift with each click.
void FrmReg::Label28_MouseDown(int, int, float, float) {
  RedButton[3]->SetPicture(picdown->Picture());
  Label28->move(Label28->pos() + kPressOffset);
}

void FrmReg::Label19_MouseDown(int, int, float, float) {
  RedButton[4]->SetPicture(picdown->Picture());
  Label19->move(Label19->pos() + kPressOffset);
}

// Nothing happens on release: the picture and caption are put back by beginLink when the click
// arrives.
void FrmReg::Label28_MouseUp(int, int, float, float) {}
void FrmReg::Label19_MouseUp(int, int, float, float) {}

// Returns true when the caller should open its link and then unload the window. False means that a
// link is already pending, or that the window or the program was closed during the pause.
bool FrmReg::beginLink(platform::ImageBox* button, platform::Label* label) {
  // A second click during the pause would follow the link twice.
  if (following_) return false;
  // One flag serves both buttons, so during the pause a click on the other link is refused too.
  following_ = true;
  button->SetPicture(picup->Picture());
  label->move(label->pos() - kPressOffset);
  // Events are still handled during these three seconds, so the window can be closed or clicked
  // again before the call returns. That is why the flag is set before it and the state is checked
  // after it.
  platform::pumpFor(3.0);
  following_ = false;
  // Closed meanwhile: its close brought the tool windows back, and the user changed his mind.
  if (isUnloading() || platform::programEnding()) return false;
  // Must be set before the caller unloads the window, because Form_Unload reads it to leave the
  // tool windows hidden.
  LinkFollowed = -1;
  Module1::HideToolWindows();
  hide();
  return true;
}

void FrmReg::Label28_Click() {
  if (!beginLink(RedButton[3], Label28)) return;
  // The subject joins the executable's name, without its last extension, to the revision label's
  // text, giving the name followed by "; Rev: 121703".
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

// Hands address, subject and body to the system as a link, so the user's mail program does the
// rest. The attachment is ignored, and the result is a default MailResult that carries no news of
// the mail.
FrmReg::MailResult FrmReg::SendMail(const QString& MailAddress, const QString& MailSubject, const QString& MailBody,
                                    const QString& MailAttach) {
  (void)MailAttach;
  platform::shell::open(platform::shell::mailLink(MailAddress, MailSubject, MailBody));
  return {};
}
