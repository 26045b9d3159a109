// The control layer: setters raise handlers exactly once on a change and never on an equal value.
#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <optional>
#include <thread>

#include "platform/Clock.h"
#include "platform/ControlTable.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/Windowing.h"
#include "tests/frame/scroll_click.h"
#include "tests/testing.h"

using namespace platform;

// Exercises the control wrappers, the row builder and the default-instance windows as a program
// would use them: it acts through a setter, a click or a window call, then compares handler
// counts, values and geometry. Counters captured by reference in local lambdas record handler
// runs, so each handler must stay within the test that owns its counter. The two form classes keep
// their counters in static members instead, because their windows are created and destroyed behind
// `instance()`. Those statics outlive a test, so tests that check a count reset it first.
class ControlsTest : public StudioTest {};

TEST_F(ControlsTest, ValueSettersRaiseHandlersOnChangeOnly) {
  QWidget parent;
  int fired = 0;
  Label label(&parent);
  TextBox text(&parent);
  CheckBox check(&parent);
  label.Change = [&] { ++fired; };
  text.Change = [&] { ++fired; };
  check.Click = [&] { ++fired; };

  struct Step {
    std::function<void()> act;
    int expected;
  };
  // The steps share the same three controls and run in order, so each expected count depends on
  // the value the step before left. The second "100" expects 0 only because the first already
  // stored it, and "80" then counts as a change again.
  const std::vector<Step> steps = {
      {[&] { label.SetCaption("100"); }, 1},  {[&] { label.SetCaption("100"); }, 0},
      {[&] { label.SetCaption("80"); }, 1},   {[&] { text.SetText("8"); }, 1},
      {[&] { text.SetText("8"); }, 0},        {[&] { check.SetValue(1); }, 1},
      {[&] { check.SetValue(1); }, 0},        {[&] { check.SetValue(0); }, 1},
      {[&] { check.SetValue(7); }, 0},  // not a check box value: refused
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    // Resetting before each step makes `expected` a count for that step alone, so a handler that
    // ran twice would show up as 2.
    fired = 0;
    steps[i].act();
    EXPECT_EQ(fired, steps[i].expected) << "step " << i;
  }
  EXPECT_EQ(label.text(), QString("80"));
  // The refused 7 must leave the 0 of the step before it, as well as keep the handler quiet.
  EXPECT_EQ(check.Value(), 0);

  // This flag lifts the equal-value rule for the label: the caption is already "80", yet assigning
  // it again has to raise Change.
  label.changeOnEveryAssignment = true;
  fired = 0;
  label.SetCaption("80");
  EXPECT_EQ(fired, 1);
}

TEST_F(ControlsTest, UserActionsRaiseTheSameHandlersOnce) {
  QWidget parent;
  parent.resize(300, 200);
  CheckBox check(&parent);
  check.setGeometry(0, 0, 100, 30);
  ComboBox combo(&parent);
  int clicks = 0, comboClicks = 0;
  check.Click = [&] { ++clicks; };
  combo.Click = [&] { ++comboClicks; };
  parent.show();

  // QAbstractButton's `click()` toggles the box and emits `clicked`, as a mouse click would, so
  // this covers the path from the widget's signal to the handler rather than the setter's path.
  check.click();  // as the user's click does
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(check.Value(), 1);

  combo.AddItem("a");
  combo.AddItem("b");
  // The count of 1 below covers the two AddItem calls as well, so adding items must not raise
  // Click. The pick then has to reach ListIndex and Text along with the handler.
  combo.setCurrentIndex(1);  // as the user's pick does
  EXPECT_EQ(comboClicks, 1);
  EXPECT_EQ(combo.ListIndex(), 1);
  EXPECT_EQ(combo.Text(), QString("b"));
}

TEST_F(ControlsTest, FillingAListSelectsNothingAndRunsNothing) {
  ComboBox combo;
  ListBox list;
  int clicks = 0;
  combo.Click = [&] { ++clicks; };
  list.Click = [&] { ++clicks; };
  for (const char* s : {"MIDI Mapper", "Synth", "Port"}) {
    combo.AddItem(s);
    list.AddItem(s);
  }
  // A plain QComboBox makes its first inserted item current by itself. The wrapper has to undo or
  // prevent that without running Click, and both its own index and Qt's must read -1.
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(combo.ListIndex(), -1);
  EXPECT_EQ(combo.currentIndex(), -1);
  EXPECT_EQ(list.ListIndex(), -1);

  // Each list goes from -1 to a real index, which gives one Click apiece and the total of 2. The
  // three calls after the check add none: two repeat the current index, and 3 lies past the last
  // index, 2.
  combo.SetListIndex(2);
  list.SetListIndex(0);
  EXPECT_EQ(clicks, 2);
  combo.SetListIndex(2);
  combo.SetListIndex(3);  // out of range: refused
  list.SetListIndex(0);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(combo.ListIndex(), 2);
  EXPECT_EQ(combo.Text(), QString("Port"));

  // The selection follows its item, not its position: "Port" moves from index 2 to 1 when the item
  // above it goes. Neither this shift nor the Clear below counts as a click, so the total stays 2.
  combo.RemoveItem(0);
  EXPECT_EQ(combo.ListIndex(), 1);
  combo.Clear();
  EXPECT_EQ(combo.ListIndex(), -1);
  EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, OptionButtonsOfOneContainerReleaseEachOther) {
  // The parent widget defines the group: `a` and `b` share one, while `c` sits in another and must
  // keep its value whatever they do.
  QWidget group;
  OptionButton a(&group), b(&group);
  QWidget other;
  OptionButton c(&other);
  std::vector<char> clicked;
  a.Click = [&] { clicked.push_back('a'); };
  b.Click = [&] { clicked.push_back('b'); };
  c.Click = [&] { clicked.push_back('c'); };
  a.SetValue(true);
  c.SetValue(true);
  b.SetValue(true);
  b.SetValue(true);
  // Switching `b` on releases `a` silently, so 'a' appears once, for its own selection. The
  // repeated `b.SetValue(true)` adds nothing.
  EXPECT_EQ(clicked, (std::vector<char>{'a', 'c', 'b'}));
  EXPECT_FALSE(a.Value());
  EXPECT_TRUE(b.Value());
  EXPECT_TRUE(c.Value());
  EXPECT_FALSE(a.isChecked());
}

TEST_F(ControlsTest, ScrollBarRefusesValuesOutsideItsRange) {
  ScrollBar h(Qt::Horizontal);
  int changes = 0;
  h.Change = [&] { ++changes; };
  h.SetMin(0);
  h.SetMax(1000);
  EXPECT_FALSE(h.SetValue(1001));
  EXPECT_FALSE(h.SetValue(-1));
  EXPECT_EQ(h.Value(), 0);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(h.SetValue(1000));
  // The result tells whether the value was accepted, not whether it changed: the second 1000
  // returns true but leaves the change count at 1.
  EXPECT_TRUE(h.SetValue(1000));
  EXPECT_EQ(changes, 1);
  h.SetMax(500);  // shrinking the range pulls the value in, as a change
  EXPECT_EQ(h.Value(), 500);
  EXPECT_EQ(changes, 2);

  // Inverted: the up arrow raises the value.
  ScrollBar v(Qt::Vertical);
  // A Min above Max is a valid range: it spans 4 to 16 with both ends included, so 17 and 3 are
  // the first values refused on either side.
  v.SetMin(16);
  v.SetMax(4);
  EXPECT_TRUE(v.SetValue(4));
  EXPECT_TRUE(v.SetValue(16));
  EXPECT_FALSE(v.SetValue(17));
  EXPECT_FALSE(v.SetValue(3));
  EXPECT_TRUE(v.invertedAppearance());
  EXPECT_EQ(v.Value(), 16);
}

TEST_F(ControlsTest, ArrowsAndTroughOfAnInvertedBarMoveTowardsMinLikeAnOrdinaryBar) {
  struct Case {
    const char* name;
    int min, max;
    QStyle::SubControl part;
    int expected;  // from 8, small change 1, large change 4
  };
  // Start 8 leaves room for a full large change both ways: 8 + 4 = 12 and 8 - 4 = 4, which just
  // reaches the bound. No expected value is therefore the result of clamping.
  const Case cases[] = {
      {"ordinary, top arrow", 4, 16, QStyle::SC_ScrollBarSubLine, 7},
      {"ordinary, bottom arrow", 4, 16, QStyle::SC_ScrollBarAddLine, 9},
      {"inverted, top arrow", 16, 4, QStyle::SC_ScrollBarSubLine, 9},
      {"inverted, bottom arrow", 16, 4, QStyle::SC_ScrollBarAddLine, 7},
      {"inverted, trough above", 16, 4, QStyle::SC_ScrollBarSubPage, 12},
      {"inverted, trough below", 16, 4, QStyle::SC_ScrollBarAddPage, 4},
  };
  for (const Case& c : cases) {
    QWidget window;
    window.resize(60, 300);
    ScrollBar bar(Qt::Vertical, &window);
    bar.setGeometry(10, 10, 16, 260);
    bar.SetMin(c.min);
    bar.SetMax(c.max);
    bar.SetSmallChange(1);
    bar.SetLargeChange(4);
    // The start value is set before Change is assigned, so `changes` holds only what the click
    // causes.
    ASSERT_TRUE(bar.SetValue(8));
    std::vector<int> changes;
    bar.Change = [&] { changes.push_back(bar.Value()); };
    window.show();
    clickScrollBarPart(&bar, c.part);
    EXPECT_EQ(bar.Value(), c.expected) << c.name;
    // Comparing the whole vector checks two things: the handler ran exactly once, and it already
    // saw the new value when it ran.
    EXPECT_EQ(changes, std::vector<int>{c.expected}) << c.name;
  }

  // Keys go the way the arrows go.
  for (const Case& c : {Case{"ordinary, up key", 4, 16, QStyle::SC_None, 7}, Case{"inverted, up key", 16, 4, QStyle::SC_None, 9}}) {
    // No small change is set here, so the expected 7 and 9 also rely on a default step of 1. The
    // case's `part` is not read in this loop, hence SC_None.
    QWidget window;
    ScrollBar bar(Qt::Vertical, &window);
    bar.SetMin(c.min);
    bar.SetMax(c.max);
    ASSERT_TRUE(bar.SetValue(8));
    window.show();
    QTest::keyClick(&bar, Qt::Key_Up);
    EXPECT_EQ(bar.Value(), c.expected) << c.name;
  }
}

TEST_F(ControlsTest, PictureBoxDrawsIntoItsPersistentImage) {
  PictureBox pic;
  // At 40 by 30 the valid pixels run from 0 to 39 across and 0 to 29 down, which is why Point(40,
  // 0) below is already outside.
  pic.resize(40, 30);
  pic.SetBackColor(RGB(255, 255, 255));
  const int32_t red = RGB(255, 0, 0), blue = RGB(0, 0, 255);

  pic.Line(0, 5, 10, 5, red);  // end point left out
  EXPECT_EQ(pic.Point(0, 5), red);
  EXPECT_EQ(pic.Point(9, 5), red);
  EXPECT_EQ(pic.Point(10, 5), RGB(255, 255, 255));

  pic.Box(2, 10, 5, 12, blue, true);  // covers both corners
  EXPECT_EQ(pic.Point(2, 10), blue);
  EXPECT_EQ(pic.Point(5, 12), blue);
  EXPECT_EQ(pic.Point(6, 12), RGB(255, 255, 255));

  pic.FillStyle = 1;  // transparent: outline only
  // The last argument is false here, so the inside depends on FillStyle: 1 leaves pixel (25, 15)
  // white, and the same call with style 0 paints it in FillColor while the outline stays red.
  pic.Box(20, 10, 30, 20, red, false);
  EXPECT_EQ(pic.Point(20, 15), red);
  EXPECT_EQ(pic.Point(30, 15), red);
  EXPECT_EQ(pic.Point(25, 15), RGB(255, 255, 255));
  pic.FillStyle = 0;
  pic.FillColor = blue;
  pic.Box(20, 10, 30, 20, red, false);
  EXPECT_EQ(pic.Point(25, 15), blue);

  // Reading outside the image yields -1 instead of a colour, on the left as well as one column
  // past the right edge.
  EXPECT_EQ(pic.Point(-1, 0), -1);
  EXPECT_EQ(pic.Point(40, 0), -1);
  // Inside the picture this diagonal touches pixels whose x and y are equal, so it leaves (2, 10)
  // blue for the checks after the resize.
  pic.Line(-100, -100, 500, 500, red);  // clipped, never out of bounds

  pic.resize(60, 30);  // what was drawn stays
  EXPECT_EQ(pic.Point(2, 10), blue);
  // Column 55 did not exist before the resize; new area has to come up in the back colour.
  EXPECT_EQ(pic.Point(55, 10), RGB(255, 255, 255));
  pic.Cls();
  EXPECT_EQ(pic.Point(2, 10), RGB(255, 255, 255));
}

// A row that fits its text keeps its left and top and takes the size its text has in its font:
// the row's own, else the one it inherits from its parent when it is built.
TEST_F(ControlsTest, ARowFittedToItsTextTakesItsTextsSizeInItsFont) {
  QFont big(QStringLiteral("Sans Serif"));
  // The sizes 20, 6.75 and the inherited 7.5 differ clearly, so a row measured in the wrong font
  // would miss the reference size.
  big.setPointSize(20);
  QFont small(QStringLiteral("Sans Serif"));
  small.setPointSizeF(6.75);
  const struct {
    const char* name;
    QString caption;
    std::optional<QFont> rowFont;
  } cases[] = {
      {"inherited", QStringLiteral("Beats Per Minute"), std::nullopt},
      {"its own", QStringLiteral("Rev: 121703"), small},
      {"its own, larger", QStringLiteral("Rev: 121703"), big},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    QFont inherited = window.font();
    inherited.setPointSizeF(7.5);
    // The window's font must be set before buildControls, since a row without its own font takes
    // the parent's at that moment.
    window.setFont(inherited);
    using namespace platform::rows;
    Label* fitted = nullptr;
    // `fitted` is filled in when the row is built, not here. The position is given in units of 15
    // to the pixel, so {150, 300} lands at (10, 20).
    Control row = label(QStringLiteral("Fitted"), {}, {150, 300}, c.caption, fitted).fit();
    if (c.rowFont) row.font(*c.rowFont);
    buildControls(&window, {row});
    // The reference is a label sized by Qt itself from the same font and caption, which avoids
    // fixed pixel numbers that would vary with the installed fonts.
    Label reference(&window);
    reference.setFont(c.rowFont.value_or(inherited));
    reference.SetCaption(c.caption);
    reference.adjustSize();
    ASSERT_NE(fitted, nullptr);
    EXPECT_EQ(fitted->pos(), QPoint(10, 20));
    EXPECT_EQ(fitted->size(), reference.size());
    // Guards against both labels agreeing on an empty size.
    EXPECT_GT(fitted->width(), 0);
  }
}

// Each shape makes its kind of control, and the row's modifiers do what they name, nothing more.
TEST_F(ControlsTest, RowShapesAndModifiersBuildWhatTheyName) {
  QWidget window;
  window.resize(300, 200);
  using namespace platform::rows;
  ImageBox *store = nullptr, *icon = nullptr;
  CheckBox* check = nullptr;
  OptionButton* option1 = nullptr;
  QWidget* box = nullptr;
  // A row names its parent by the parent's own name, and `{}` puts it on the window. The modifiers
  // take an optional flag, so `.disabled(false)` must leave the check box enabled while
  // `.disabled()` turns the option off.
  buildControls(&window, {
      hiddenImage(QStringLiteral("Store"), store),
      panel(QStringLiteral("Box"), {}, {150, 150, 1500, 1200}, box).tip(QStringLiteral("Box tip")),
      image(QStringLiteral("Icon"), QStringLiteral("Box"), {15, 30, 300, 450}, icon).stretched().tracking(),
      checkBox(QStringLiteral("Check"), QStringLiteral("Box"), Unplaced, QStringLiteral("On"), check)
          .disabled(false)
          .hidden(true),
      option(QStringLiteral("Option"), {}, {0, 0, 600, 300}, QStringLiteral("One"), option1).disabled(),
  });
  // The pointers start null and are set by the build; stopping here keeps the checks below from
  // dereferencing null.
  ASSERT_TRUE(store && icon && check && option1 && box);
  EXPECT_TRUE(store->isHidden());
  EXPECT_EQ(store->parentWidget(), &window);
  EXPECT_EQ(box->geometry(), QRect(10, 10, 100, 80));
  EXPECT_EQ(box->toolTip(), QStringLiteral("Box tip"));
  EXPECT_EQ(icon->parentWidget(), box);
  // The position is relative to the panel, not the window: {15, 30, 300, 450} divided by 15 gives
  // (1, 2) and 20 by 30.
  EXPECT_EQ(icon->geometry(), QRect(1, 2, 20, 30));
  EXPECT_TRUE(icon->hasScaledContents());
  EXPECT_TRUE(icon->hasMouseTracking());
  // The window is never shown, so `isVisible()` would be false for everything. `isHidden()`
  // reports only an explicit hide, which is what the modifiers control.
  EXPECT_FALSE(icon->isHidden());
  EXPECT_TRUE(icon->toolTip().isEmpty());
  EXPECT_TRUE(check->isEnabled());
  EXPECT_TRUE(check->isHidden());
  EXPECT_EQ(check->text(), QStringLiteral("On"));
  EXPECT_FALSE(option1->isEnabled());
  EXPECT_FALSE(option1->isHidden());
  EXPECT_EQ(option1->objectName(), QStringLiteral("Option"));
}

// A window with a load counter for the default-instance tests.
class ProbeForm : public Form, public DefaultInstance<ProbeForm> {
 public:
  ProbeForm() { caption = new Label(this); }
  void Form_Load() override { ++loads; }
  // Runs for every unload attempt, refused ones included. A nonzero Cancel keeps the window
  // loaded.
  void Form_Unload(int16_t& Cancel) override {
    ++unloads;
    Cancel = refuseUnload;
  }
  Label* caption = nullptr;
  static inline int loads = 0;
  static inline int unloads = 0;
  // Shared by all ProbeForm windows, so a test that sets it must put it back to 0, or later
  // unloads would be refused too.
  static inline int16_t refuseUnload = 0;
};

// A window whose load unloads it again (a load that finds it cannot go on).
class QuitterForm : public Form, public DefaultInstance<QuitterForm> {
 public:
  QuitterForm() { caption = new Label(this); }
  void Form_Load() override {
    ++loads;
    unloadForm();
  }
  Label* caption = nullptr;
  static inline int loads = 0;
};

TEST_F(ControlsTest, DefaultInstanceIsNeverNullAndLoadsNothingOnceTheProgramEnds) {
  QuitterForm::loads = 0;
  // The load handler unloads the window before `instance()` returns, yet the caller still gets a
  // usable object. Show on it must neither display it nor start another load, so the count stays
  // 1.
  QuitterForm* q = QuitterForm::instance();
  ASSERT_NE(q, nullptr);
  q->caption->SetCaption("usable until the handler returns");
  q->Show();
  EXPECT_FALSE(q->isVisible()) << "an unloaded window never shows";
  EXPECT_FALSE(QuitterForm::isLoaded());
  EXPECT_EQ(QuitterForm::loads, 1);

  ProbeForm::loads = 0;
  endProgram();
  ProbeForm* stand = ProbeForm::instance();
  ASSERT_NE(stand, nullptr);
  stand->caption->SetCaption("x");
  EXPECT_EQ(ProbeForm::loads, 0) << "no load runs once the program ends";
  EXPECT_FALSE(ProbeForm::isLoaded());
  stand->Show();
  EXPECT_FALSE(stand->isVisible()) << "a stand-in never shows";
  EXPECT_TRUE(loadedForms().empty());
  EXPECT_EQ(ProbeForm::instance(), stand) << "one stand-in until it is destroyed";
  // A QPointer becomes null when its object is destroyed, so it can prove the destruction without
  // touching freed memory.
  QPointer<ProbeForm> gone(stand);
  destroyPendingNow();
  EXPECT_TRUE(gone.isNull());
  resetProgramEnding();
}

TEST_F(ControlsTest, TouchingAnUnloadedWindowLoadsItOnce) {
  ProbeForm::loads = ProbeForm::unloads = 0;
  EXPECT_FALSE(ProbeForm::isLoaded());
  ProbeForm::instance()->caption->SetCaption("x");
  ProbeForm::instance()->caption->SetCaption("y");
  EXPECT_EQ(ProbeForm::loads, 1);
  EXPECT_TRUE(ProbeForm::isLoaded());
  EXPECT_FALSE(ProbeForm::instance()->isVisible());  // loaded hidden

  // A refused unload still calls Form_Unload. That is why `unloads` reads 2 further down: one
  // refusal and one success.
  ProbeForm::refuseUnload = -1;
  EXPECT_FALSE(ProbeForm::unloadForm());
  EXPECT_TRUE(ProbeForm::isLoaded());
  ProbeForm::refuseUnload = 0;

  QPointer<ProbeForm> first = ProbeForm::instance();
  EXPECT_TRUE(ProbeForm::unloadForm());
  EXPECT_EQ(ProbeForm::unloads, 2);
  EXPECT_FALSE(ProbeForm::isLoaded());
  ProbeForm::instance();  // a fresh window with a fresh load
  EXPECT_EQ(ProbeForm::loads, 2);
  EXPECT_NE(ProbeForm::instance(), first.data());
  // Unloading only detaches the window from its default instance; the object itself goes when
  // pending destructions run, which this call forces.
  destroyPendingNow();
  EXPECT_TRUE(first.isNull());
}

TEST_F(ControlsTest, AWindowUnloadedInsideAPumpingLoopIsDestroyedAfterTheLoop) {
  QPointer<ProbeForm> f = ProbeForm::instance();
  bool stillAliveInLoop = true;
  // The unload happens from an event handled inside a loop that keeps using the window.
  QTimer::singleShot(0, [] { ProbeForm::unloadForm(); });
  for (int i = 0; i < 20; ++i) {
    DoEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Once false this stays false, so a window destroyed in any of the 20 rounds is caught, even
    // though the zero timer may fire in the first one.
    stillAliveInLoop = stillAliveInLoop && !f.isNull();
  }
  EXPECT_TRUE(stillAliveInLoop);
  EXPECT_FALSE(ProbeForm::isLoaded());
  // Back at the top: the deferred destruction runs.
  for (int i = 0; i < 50 && !f.isNull(); ++i) QTest::qWait(10);
  // The wait above gives the event loop up to 50 turns of 10 ms and stops as soon as the window is
  // gone.
  EXPECT_TRUE(f.isNull());
}

TEST_F(ControlsTest, ClosingAWindowUnloadsIt) {
  ProbeForm::unloads = 0;
  ProbeForm::instance()->Show();
  // Qt's own close has to take the same route as `unloadForm()`, with one Form_Unload call.
  ProbeForm::instance()->close();
  EXPECT_EQ(ProbeForm::unloads, 1);
  EXPECT_FALSE(ProbeForm::isLoaded());
}

// The modal loop runs the program's events until its window goes, by hiding or by unloading.
TEST_F(ControlsTest, AModalWindowPumpsEventsUntilItIsHiddenOrUnloaded) {
  struct Case {
    const char* how;
    void (*end)();
    bool loadedAfter;
  } cases[] = {
      {"hidden", [] { ProbeForm::instance()->Hide(); }, true},
      {"unloaded", [] { (void)ProbeForm::unloadForm(); }, false},
  };
  for (const Case& c : cases) {
    // The unloading case may destroy the window before the checks run, so the pointer has to be
    // one that turns null by itself.
    QPointer<ProbeForm> p = ProbeForm::instance();
    bool modalInside = false;
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      // A few turns of other events first: the loop keeps pumping while the window is up.
      if (++ticks < 3) return;
      // Sampled before `c.end()`, because hiding or unloading takes the window out of its modal
      // state.
      modalInside = p && p->isVisible() && QApplication::activeModalWidget() == p;
      tick.stop();
      c.end();
    });
    tick.start(5);
    // Blocks until the third tick ends the window. Had it returned at once, `ticks` would be below
    // 3, since the timer can fire only while events are pumped.
    p->ShowModal();
    EXPECT_EQ(ticks, 3) << c.how;
    EXPECT_TRUE(modalInside) << c.how;
    EXPECT_TRUE(p.isNull() || !p->isVisible()) << c.how;
    EXPECT_EQ(ProbeForm::isLoaded(), c.loadedAfter) << c.how;
    (void)ProbeForm::unloadForm();
    // The hidden case leaves its window loaded, so the unload above and this call make sure the
    // next case starts with a fresh one.
    destroyPendingNow();
  }
}
