/*
 * Tests the support dialog, from its centred opening to the mail or web request that a click on
 * one of its labels makes. A click waits three seconds of virtual time before the request goes to
 * the shell recorder, and the dialog then unloads. How it ends decides what happens to the tool
 * windows hidden beforehand: after a link they stay hidden, after a plain close they come back.
 * SendMail is also called directly, to prove that its link decodes to the exact subject and body.
 */
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <QUrlQuery>

#include "core/Module1.h"
#include "frame/FrmReg.h"
#include "platform/Clock.h"
#include "platform/Shell.h"
#include "recorder/Record.h"
#include "tests/testing.h"

namespace {
// Sends a left press and release straight to the widget. sendEvent delivers at once, so the call
// returns only after the click's handler, including its pause, has finished. The release carries
// no held buttons, as Qt reports it.
void click(QWidget* w) {
  const QPointF at(5, 5);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &release);
}
}  // namespace

// The dialog as the Help menu opens it: the recorder open, then hidden, then the dialog shown.
class SupportDialogTest : public StudioTest {
 protected:
  void SetUp() override {
    StudioTest::SetUp();
    shell = &platform::shell::installRecorder();
    Record::instance()->Show();
    // The recorder must be shown before this call, since only an open window can be hidden and
    // later brought back by the dialog.
    Module1::HideToolWindows();
    dialog = FrmReg::instance();
    dialog->Show();
  }
  void TearDown() override {
    platform::shell::removeRecorder();
    StudioTest::TearDown();
  }
  platform::shell::Recorder* shell = nullptr;
  FrmReg* dialog = nullptr;
};

TEST_F(SupportDialogTest, OpensCentredWithItsLinks) {
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Program Support Options"));
  // The whole screen counts, not just its free area. Adding topLeft matters on a screen that does
  // not start at 0,0; on one 1920 wide, a dialog 400 wide starts 760 from the left.
  const QRect screen = dialog->screen()->geometry();
  EXPECT_EQ(dialog->pos(), screen.topLeft() + QPoint((screen.width() - dialog->width()) / 2,
                                                     (screen.height() - dialog->height()) / 2));
  EXPECT_EQ(dialog->Label28->Caption(), QStringLiteral("Support and Information"));
  EXPECT_EQ(dialog->Label19->Caption(), QStringLiteral("brenix homepage"));
  EXPECT_EQ(dialog->Label28->toolTip(), QStringLiteral("Send mail to " MELLORA_SUPPORT_MAIL));
  EXPECT_EQ(dialog->Label19->toolTip(), QStringLiteral(MELLORA_WEB_ADDRESS));
  EXPECT_EQ(dialog->Label3->Caption(), QStringLiteral("Rev: 121703"));
}

TEST_F(SupportDialogTest, PressLooksPressedAndTheClickUndoesIt) {
  // Taken before the press, because the pressed look moves the label by one pixel each way.
  const QPoint rest = dialog->Label19->pos();
  const QPointF at(5, 5);
  QMouseEvent press(QEvent::MouseButtonPress, at, dialog->Label19->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(dialog->Label19, &press);
  EXPECT_EQ(dialog->RedButton[4]->Picture(), dialog->picdown->Picture());
  EXPECT_EQ(dialog->Label19->pos(), rest + QPoint(1, 1));
  // Only the pressed link's button changes its picture; button 3 must keep the raised one.
  EXPECT_EQ(dialog->RedButton[3]->Picture(), dialog->picup->Picture());
  // Released outside: no link; the look stays pressed until a click.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-50, -50), dialog->Label19->mapToGlobal(QPointF(-50, -50)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(dialog->Label19, &release);
  EXPECT_TRUE(shell->requests.isEmpty());
  EXPECT_TRUE(FrmReg::isLoaded());
}

TEST_F(SupportDialogTest, LinksOpenAfterThePauseAndLeaveTheToolWindowsHidden) {
  // The mail subject begins with the program's own file name, so the expected link is built from
  // the running test's name.
  const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  struct Case {
    bool mail;
    QString request;
  };
  const Case cases[] = {
      {true, QStringLiteral("mailto:" MELLORA_SUPPORT_MAIL "?subject=") + exe +
                 QStringLiteral("%3B%20Rev%3A%20121703&body=%20Please%20describe%20the%20problem%20or%20your%20question%3A")},
      {false, QStringLiteral(MELLORA_WEB_ADDRESS)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mail);
    // The first link unloads the dialog, so the second case needs a new one.
    if (!FrmReg::isLoaded()) {
      dialog = FrmReg::instance();
      dialog->Show();
    }
    shell->requests.clear();
    // Reopened from the main toolbar while the dialog is up: the link hides it again.
    Record::instance()->Show();
    // Seen during the pause: the dialog is still up and nothing has been opened yet.
    bool upDuringPause = false;
    // Starts at -1, so a callback that never ran cannot pass for zero requests.
    int requestsDuringPause = -1;
    const double start = platform::virtualclock::now();
    // Scheduled before the click, which does not return until the pause is over. At 2.9 of the 3
    // seconds the link must still be waiting.
    platform::virtualclock::at(start + 2.9, [&] {
      upDuringPause = FrmReg::isLoaded() && FrmReg::instance()->isVisible();
      requestsDuringPause = static_cast<int>(shell->requests.size());
    });
    click(c.mail ? dialog->Label28 : dialog->Label19);
    EXPECT_TRUE(upDuringPause);
    EXPECT_EQ(requestsDuringPause, 0);
    EXPECT_GE(platform::virtualclock::now() - start, 3.0);
    EXPECT_EQ(shell->requests, QStringList{c.request});
    EXPECT_FALSE(FrmReg::isLoaded());
    // The recorder was shown again just before the click, so following the link must hide it a
    // second time.
    EXPECT_FALSE(Record::instance()->isVisible());
  }
}

TEST_F(SupportDialogTest, ClosingWithoutALinkBringsTheToolWindowsBack) {
  EXPECT_FALSE(Record::instance()->isVisible());
  // No link was followed, so closing has to restore the recorder that SetUp hid.
  dialog->close();
  EXPECT_FALSE(FrmReg::isLoaded());
  EXPECT_TRUE(Record::instance()->isVisible());
  EXPECT_TRUE(shell->requests.isEmpty());
}

TEST_F(SupportDialogTest, ClosedDuringThePauseFollowsNoLink) {
  // Closes the dialog one second into the pause. The click's handler is still waiting then, and
  // must notice that the dialog is gone and drop the request.
  platform::virtualclock::at(platform::virtualclock::now() + 1.0, [] { FrmReg::instance()->close(); });
  click(dialog->Label28);
  EXPECT_TRUE(shell->requests.isEmpty());
  EXPECT_FALSE(FrmReg::isLoaded());
  EXPECT_TRUE(Record::instance()->isVisible());
}

// GoogleTest skips names that start with DISABLED_ unless disabled tests are asked for; even then
// a target folder must be set.
TEST_F(SupportDialogTest, DISABLED_SupportDialogScreen) {
  const QString dirName = qEnvironmentVariable("MELLORA_SCREENSHOT_DIR");
  if (dirName.isEmpty()) GTEST_SKIP() << "MELLORA_SCREENSHOT_DIR not set";
  // Lets pending layout and paint events run before the picture is taken.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(dialog->grab().save(dirName + QStringLiteral("/support_dialog.png")));
}

// A program name with "&", "#" or blanks, and any body, arrive whole in the mail program.
TEST_F(SupportDialogTest, MailSubjectAndBodyArriveAsWritten) {
  // Unencoded, "&" would start a new field and "#" a fragment. The "%20" in the last subject is
  // plain text and must not come back as a blank.
  const QString subjects[] = {QStringLiteral("Songs & Sounds; Rev: 121703"), QStringLiteral("Studio #2; Rev: 1"),
                              QStringLiteral("a?b=c+d%20e; Rev: \u00e9")};
  for (const QString& subject : subjects) {
    SCOPED_TRACE(subject.toStdString());
    shell->requests.clear();
    dialog->SendMail(QStringLiteral(MELLORA_SUPPORT_MAIL), subject, QStringLiteral(" line one\nline & two"), QString());
    ASSERT_EQ(shell->requests.size(), 1);
    const QString link = shell->requests.front();
    EXPECT_FALSE(link.contains(QLatin1Char(' ')));
    // Strict mode rejects a malformed link, where the tolerant default would repair it and hide
    // the mistake.
    const QUrl url(link, QUrl::StrictMode);
    ASSERT_TRUE(url.isValid()) << url.errorString().toStdString();
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral(MELLORA_SUPPORT_MAIL));
    EXPECT_TRUE(url.fragment().isEmpty());
    const QUrlQuery query(url);
    // Fully decoded, so the comparison is with the text as passed to SendMail and not with its
    // escaped form.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral(" line one\nline & two"));
  }
}
