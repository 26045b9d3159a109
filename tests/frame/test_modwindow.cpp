// Frame services of the skinned windows: regions, grip resizing, maximize, always-on-top, moves,
// the hiding and restoring of the tool windows, and the main window's title buttons.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "core/Form1.h"
#include "core/Module1.h"
#include "core/openerF.h"
#include "frame/Form3.h"
#include "frame/Modwindow.h"
#include "platform/MidiOut.h"
#include "platform/Settings.h"
#include "platform/Windowing.h"
#include "tests/testing.h"

namespace {

// Stand-ins for tool windows that other areas build; the services find them by name.
class ToolA : public platform::Form, public platform::DefaultInstance<ToolA> {
 public:
  // The object name is the handle the hiding and restoring go by, and the name the raise log
  // reports; the C++ class name plays no part. This one stands for the window behind the
  // EditingToolbar flags.
  ToolA() : platform::Form(nullptr, Qt::Tool | Qt::FramelessWindowHint) { setObjectName(QStringLiteral("Form2")); }
};
class ToolB : public platform::Form, public platform::DefaultInstance<ToolB> {
 public:
  ToolB() : platform::Form(nullptr, Qt::Tool | Qt::FramelessWindowHint) { setObjectName(QStringLiteral("Record")); }
};

// Puts the process-wide state these tests read (move counter, raise log, tool window flags) back
// to a known start before each test, so no count or flag carries over from the test before.
class FrameTest : public StudioTest {
 protected:
  void SetUp() override {
    StudioTest::SetUp();
    platform::midi::installScripted({QStringLiteral("Synth A")});
    platform::resetSystemMoveRequests();
    platform::raiseLog().clear();
    resetFlags();
  }
  void TearDown() override {
    // The base class is torn down first, so whatever it leaves in the global switches is cleared
    // by the resets that follow.
    StudioTest::TearDown();
    platform::setPretendButtonHeld(false);
    platform::resetProgramEnding();
    platform::midi::restoreRealDevices();
    resetFlags();
  }
  // Clears both sets of flags: Shown says a tool window is open, LastActive says which one was
  // active last. The program's true is -1, so 0 means no.
  static void resetFlags() {
    using namespace Module1;
    EditingToolbarShown = SetupToolbarShown = RecorderShown = WizardShown = 0;
    EditingToolbarLastActive = SetupToolbarLastActive = RecorderLastActive = WizardLastActive = 0;
  }
  // Writes the stored frame style. A layout picks it up the next time it runs: the grip test below
  // switches the style of an existing window this way, without building it anew.
  static void setXP(bool on) {
    SaveSetting(Module1::AppName, Module1::Section, QStringLiteral("XPInterface"), platform::boolToSetting(on));
  }
};

TEST_F(FrameTest, RoundedRegionsByWindow) {
  platform::Form other;
  other.resize(200, 100);
  Modwindow::SetRoundRegion(&other);
  Form1* f = Form1::instance();
  f->resize(500, 400);
  Modwindow::SetRoundRegion(f);
  struct Case {
    QWidget* w;
    // openerF gets no SetRoundRegion call here, so its region has to be in place once its instance
    // exists.
    int r;
  } cases[] = {{openerF::instance(), 35}, {f, 25}, {&other, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w->metaObject()->className());
    EXPECT_EQ(Modwindow::CornerRadius(c.w), c.r);
    const QRegion region = platform::windowRegion(c.w);
    const int W = c.w->width(), H = c.w->height();
    EXPECT_EQ(region.boundingRect(), QRect(0, 0, W, H));
    EXPECT_TRUE(region.contains(QPoint(W / 2, 0)));
    EXPECT_TRUE(region.contains(QPoint(0, H / 2)));
    // For r = 35 this is (17, 17), on the inner side of the arc. A straight cut from (35, 0) to
    // (0, 35) would lose it, as 17 + 17 < 35, so the check tells a rounding from a chamfer.
    EXPECT_TRUE(region.contains(QPoint(c.r / 2, c.r / 2)));
    // The corner pixels lie outside the rounding.
    for (const QPoint p : {QPoint(0, 0), QPoint(W - 1, 0), QPoint(0, H - 1), QPoint(W - 1, H - 1)})
      EXPECT_FALSE(region.contains(p)) << p.x() << "," << p.y();
  }
}

TEST_F(FrameTest, GripMovesTheDraggedEdgeAndKeepsTheMinimumSize) {
  const QRect g(100, 100, 400, 300);
  // Lies far from the rectangle on purpose: only the difference between press and release may
  // count, never the cursor's own position.
  const QPoint s(1000, 1000);
  // Grips 0 to 3 are left, right, top and bottom; 4 to 7 are bottom right, bottom left, top right
  // and top left. A corner grip moves its two edges at once and leaves the opposite corner where
  // it was.
  struct Case {
    int grip, dx, dy;
    QRect expected;
  } cases[] = {
      {1, 100, 0, {100, 100, 500, 300}},  // right grip widens
      {0, 100, 0, {200, 100, 300, 300}},  // left grip moves the left edge
      {2, 0, 50, {100, 150, 400, 250}},
      {3, 0, -50, {100, 100, 400, 250}},
      {4, 10, 20, {100, 100, 410, 320}},
      {5, -10, 20, {90, 100, 410, 320}},
      {6, 10, -20, {100, 80, 410, 320}},
      {7, -10, -20, {90, 80, 410, 320}},
      {0, 380, 0, {480, 100, 57, 300}},   // too narrow: 57 px from the new left edge
      {4, -380, -280, {100, 100, 57, 90}},  // 20 x 20 ends at 57 x 90
      {9, 50, 50, {100, 100, 400, 300}},  // no such grip: nothing moves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grip);
    // Grip 0 moved by 380 puts the left edge at 480 and leaves 400 - 380 = 20. The width is then
    // raised to 57 with the new left edge kept, so the right edge goes from 500 to 537.
    const auto r = Modwindow::GripMove(g, s, s + QPoint(c.dx, c.dy), c.grip);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, c.expected);
  }
  // A move past the opposite edge would leave a negative width: refused.
  EXPECT_FALSE(Modwindow::GripMove(g, s, s + QPoint(500, 0), 0).has_value());
}

TEST_F(FrameTest, GripResizeAppliesOnReleaseAndLaysOutTheFrame) {
  setXP(false);
  Form1* f = Form1::instance();
  f->setGeometry(50, 60, 600, 400);
  QCursor::setPos(300, 300);
  // The press only notes the grip and the cursor; the release reads the cursor again and applies
  // the difference in one step.
  f->Resizer_MouseDown(1, 1, 0, 0, 0);
  QCursor::setPos(400, 350);
  EXPECT_EQ(f->width(), 600) << "nothing changes while the mouse moves";
  f->Resizer_MouseUp(1, 1, 0, 0, 0);
  // Without real cursor placement the difference would be wrong, so the geometry checks below
  // would say nothing about the resizing.
  if (QCursor::pos() != QPoint(400, 350)) GTEST_SKIP() << "this platform cannot place the cursor";
  // The cursor went 100 right and 50 down, but grip 1 takes only the horizontal part: 600 + 100 =
  // 700, and the height stays 400.
  EXPECT_EQ(f->geometry(), QRect(50, 60, 700, 400));
  EXPECT_EQ(Modwindow::GripsShown, 1);
  EXPECT_EQ(f->Winedge[7]->x(), 700 - f->Winedge[7]->width()) << "3D style: right edge at W minus its width";
  EXPECT_EQ(f->Resizer[1]->geometry(), QRect(690, 30, f->Resizer[1]->width(), 360));
  EXPECT_TRUE(f->Resizer[1]->isVisibleTo(f));

  setXP(true);
  // Takes the two cursor points directly, so this half does not depend on placing the cursor: 700
  // - 100 = 600.
  Modwindow::ResizeByGrip(f, QPoint(0, 0), QPoint(-100, 0), 1);
  EXPECT_EQ(f->width(), 600);
  EXPECT_EQ(f->Winedge[7]->x(), 600 - 20) << "XP style: right edge at W - 20";
  EXPECT_EQ(f->Winedge[5]->geometry(), QRect(15, 400 - 30, 570, f->Winedge[5]->height()));
  EXPECT_EQ(platform::windowRegion(f).boundingRect(), QRect(0, 0, 600, 400));
}

TEST_F(FrameTest, FrameFollowsAChangeOfSizeTheDesktopMakes) {
  setXP(true);
  Form1* f = Form1::instance();
  f->Show();
  // No grip is involved, so the resize alone must bring the edges and the region along. A region
  // left at the old size would cut off the part of the window that was gained.
  f->resize(640, 480);  // as a tiling key of the desktop would
  QCoreApplication::processEvents();
  EXPECT_EQ(f->Winedge[7]->x(), 640 - 20);
  EXPECT_EQ(f->Winedge[5]->geometry(), QRect(15, 480 - 30, 610, f->Winedge[5]->height()));
  EXPECT_EQ(platform::windowRegion(f).boundingRect(), QRect(0, 0, 640, 480));
}

TEST_F(FrameTest, MaximizeAndRestoreSwapTheButtonPicture) {
  Form1* f = Form1::instance();
  f->setGeometry(40, 50, 500, 350);
  const QRect normal = f->geometry();
  // A move starts only while a button is held. Without this the zero count in the maximized state
  // would hold for the wrong reason.
  platform::setPretendButtonHeld(true);

  QTest::mouseClick(f->imgTitleMaxRestore, Qt::LeftButton);
  EXPECT_TRUE(platform::isMaximized(f));
  EXPECT_EQ(f->geometry(), platform::availableArea(f));
  EXPECT_EQ(f->imgTitleMaxRestore->Picture(), f->imgTitleRestore->Picture());
  EXPECT_EQ(f->imgTitleMaxRestore->toolTip(), QStringLiteral("Maximize"));
  // Maximized: no move, and a grip drag changes nothing.
  f->Winedge[1]->MouseDown(1, 0, 5, 5);
  f->lblTitle->MouseDown(1, 0, 5, 5);
  EXPECT_EQ(platform::systemMoveRequests(), 0);
  Modwindow::ResizeByGrip(f, QPoint(0, 0), QPoint(-300, -300), 4);
  EXPECT_EQ(f->geometry(), platform::availableArea(f));
  // The size from before maximizing must survive the refused drag, because restoring goes back to
  // it.
  EXPECT_EQ(platform::normalGeometry(f), normal);

  f->imgTitleMaxRestore_Click();
  EXPECT_FALSE(platform::isMaximized(f));
  EXPECT_EQ(f->geometry(), normal);
  EXPECT_EQ(f->imgTitleMaxRestore->Picture(), f->imgTitleMaximize->Picture());
  // The same press that was ignored while maximized now starts a move, so the count goes from 0 to
  // 1.
  f->Winedge[1]->MouseDown(1, 0, 5, 5);
  EXPECT_EQ(platform::systemMoveRequests(), 1);
  EXPECT_EQ(f->imgTitleMaxRestore->pos(), QPoint(46, 2)) << "the pressed look is undone on release";
}

TEST_F(FrameTest, MoveStartsOnlyWhileAButtonIsHeld) {
  Form1* f = Form1::instance();
  platform::setPretendButtonHeld(false);
  Modwindow::DragForm(f);
  EXPECT_EQ(platform::systemMoveRequests(), 0);
  platform::setPretendButtonHeld(true);
  const QPoint onLeftEdge(15, f->height() / 2);  // beside the grip
  ASSERT_EQ(f->childAt(onLeftEdge), f->Winedge[3]);
  QTest::mousePress(f->Winedge[3], Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(f->Winedge[3], Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(platform::systemMoveRequests(), 1);
  // The window's own background drags too; a box on it does not.
  const QPoint bare(f->width() / 2, 3);
  // Only a press that reaches the form itself tests its background, so the check is left out where
  // a child covers the point.
  if (!f->childAt(bare)) {
    QTest::mousePress(f, Qt::RightButton, {}, bare);
    EXPECT_EQ(platform::systemMoveRequests(), 2);
  }
}

TEST_F(FrameTest, TopmostKeepsVisibilityAndPlace) {
  platform::Form w;
  w.setGeometry(120, 130, 200, 100);
  w.show();
  // Only -1 means on top; 1 and 0 both mean normal. The order switches the state at every step. Qt
  // hides a window when setWindowFlags changes its flags, so visibility and place are checked each
  // time.
  for (int16_t v : {-1, 1, -1, 0}) {
    SCOPED_TRACE(v);
    Modwindow::SetTopmost(&w, v);
    EXPECT_EQ(platform::isAlwaysOnTop(&w), v == -1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.geometry(), QRect(120, 130, 200, 100));
  }
  platform::Form hidden;
  Modwindow::SetTopmost(&hidden, -1);
  EXPECT_FALSE(hidden.isVisible());
}

TEST_F(FrameTest, ToolWindowsHideAndComeBackWithTheLastActiveInFront) {
  using namespace Module1;
  HideToolWindows();  // nothing open: nothing happens
  RestoreToolWindows();
  EXPECT_TRUE(platform::raiseLog().isEmpty());

  ToolA* editing = ToolA::instance();
  ToolB* recorder = ToolB::instance();
  Form3* setup = Form3::instance();
  editing->show();
  recorder->show();
  setup->hide();
  EditingToolbarShown = RecorderShown = -1;
  SetupToolbarShown = 0;  // closed with its own button
  EditingToolbarLastActive = -1;
  SetupToolbarLastActive = 0;  // the editing toolbar's activation came after the setup toolbar's

  HideToolWindows();
  EXPECT_FALSE(editing->isVisible());
  EXPECT_FALSE(recorder->isVisible());
  EXPECT_EQ(EditingToolbarShown, -1) << "hiding keeps the flags";

  RestoreToolWindows();
  EXPECT_TRUE(editing->isVisible());
  EXPECT_TRUE(recorder->isVisible());
  EXPECT_FALSE(setup->isVisible());
  // Both windows come back, but only the last active one is raised, so the log holds a single
  // name.
  EXPECT_EQ(platform::raiseLog(), QStringList{QStringLiteral("Form2")});
}

TEST_F(FrameTest, ToolWindowSkinAndLayoutWithoutEdgeImages) {
  platform::Form tool;
  tool.resize(300, 120);
  std::vector<platform::ImageBox*> grips;
  for (int i = 0; i < 8; ++i) {
    auto* g = new platform::ImageBox(&tool);
    g->setObjectName(QStringLiteral("Resizer(%1)").arg(i));
    g->resize(6, 6);
    g->hide();
    grips.push_back(g);
  }
  Modwindow::SkinToolWindow(&tool, -1);
  EXPECT_EQ(Modwindow::GripsShown, 1);
  EXPECT_EQ(tool.palette().color(QPalette::Window), QColor(207, 207, 207));
  // Placed from the window's 300 x 120: x = 300 - 5, y = 30, height = 120 - 60. The grip keeps its
  // own width of 6.
  EXPECT_EQ(grips[1]->geometry(), QRect(295, 30, 6, 60));
  // The corner grip keeps its size and ends 5 px inside both edges: 300 - 6 - 5 = 289 and 120 - 6
  // - 5 = 109.
  EXPECT_EQ(grips[4]->geometry(), QRect(289, 109, 6, 6));
  EXPECT_TRUE(grips[0]->isHidden()) << "the skin leaves the grips' visibility alone";
  EXPECT_FALSE(platform::windowRegion(&tool).contains(QPoint(0, 0)));

  // A layout on a window without edge images gives only the grip state and the region.
  platform::Form bare;
  bare.resize(200, 150);
  // GripsShown is shared by all windows and follows the latest layout, so it drops from the 1 set
  // for the other window to 0.
  Modwindow::LayoutEdges3D(&bare, 0);
  EXPECT_EQ(Modwindow::GripsShown, 0);
  EXPECT_EQ(platform::windowRegion(&bare).boundingRect(), QRect(0, 0, 200, 150));
}

}  // namespace
