/*
 * Shows the tutorial window and performs the steps of its lessons. The constructor builds the
 * frame and one page per lesson from a table; Form_Load restores the stored place and tip setting
 * and renews the samples. A click on a step label passes through its lesson's handler to runStep,
 * which shows the tip if the box is ticked and then runs the step's actions. These get the window
 * and can use its helpers to load a sample or drive the main window's mouse handlers. Waits let
 * other events in, so Alive is asked again before work goes on.
 */
#include "wizard/Wiz.h"

#include <QDir>
#include <QTabBar>
#include <QToolButton>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "core/FileHelpers.h"
#include "core/Form1.h"
#include "core/Module1.h"
#include "core/StartUp.h"
#include "frame/Modwindow.h"
#include "frame/Skin.h"
#include "platform/Clock.h"
#include "platform/ControlTable.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingKeys.h"
#include "platform/Windowing.h"
#include "wizard/MediaFiles.h"
#include "wizard/frminfo.h"

using WizLessons::Lesson;

namespace {

constexpr int32_t kPageColour = 0x00CBEBDA;
constexpr int32_t kTitleColour = 0x00C00000;
constexpr int32_t kHighlight = 0x00C0C0FF;

// Where a step label sits inside its page picture, in twips.
struct LabelPlace {
  int16_t index;
  int left, top;
  int width = 3810;
  int height = 270;
};

// A caption on a page, without a handler.
struct PageCaption {
  const char* name;
  const char* caption;
  int left, top;
};

// Everything that sets one lesson page apart. buildPage turns it into controls; the step captions
// come from WizLessons::Steps instead, matched by the label's index.
struct PageData {
  const char* tabCaption;
  const char* titleName;
  const char* title;
  const char* frame;    // none on the Recording page
  const char* picture;
  const char* steps;    // the step labels' array
  const char* hint;     // none where no other control names the page's hint label
  std::vector<LabelPlace> labels;
  std::vector<PageCaption> captions = {};
};

// The lesson is the index into the table, so the entries must keep the order of the Lesson values.
// On the Recording page 6 and 10 are plain captions, not steps, which leaves a gap in the label
// indices between 5 and 7.
const PageData& page(Lesson l) {
  static const char* const kStopCaption = "(Optional) Click \"Stop\" to end  recording...";
  static const std::array<PageData, WizLessons::LessonCount> pages = {{
      {"Composition", "Ltit1", "Composing a score", "FrameStep(0)", "Picbac1", "L1", nullptr,
       {{0, 135, 345}, {1, 135, 630}, {2, 135, 915}, {3, 135, 1185}, {4, 135, 1470}, {5, 135, 1740}, {6, 135, 2040},
        {7, 135, 2340}}},
      {"Polyphonics", "Ltit2", "Creating Chords", "FrameStep(1)", "Picbac2", "L2", nullptr,
       {{0, 105, 360}, {1, 105, 630}, {2, 105, 900}, {3, 105, 1185, 4095}, {4, 105, 1455, 4095}, {5, 105, 1740},
        {6, 105, 2025}, {7, 105, 2295, 4200}}},
      {"Percussion  ", "Ltit3", "Create a Percussion section", "FrameStep(3)", "Picture3", "LP1", "Label5",
       {{1, 60, 345}, {2, 300, 585}, {3, 330, 840, 3810, 255}, {4, 60, 1110}, {5, 375, 1365},
        {6, 375, 1620, 3810, 255}, {7, 105, 1905}, {8, 315, 2190}, {9, 315, 2460, 3810, 255}, {10, 120, 2745},
        {11, 120, 3030}}},
      {"Editing     ", "Ltit4", "Editing a score", "FrameStep(8)", "Picture4", "L1E", "Label6",
       {{1, 135, 225}, {2, 135, 495}, {3, 345, 735}, {4, 360, 990}, {5, 375, 1230}, {6, 135, 1485}, {7, 315, 1725},
        {8, 345, 1965}, {9, 345, 2220}, {10, 330, 2490}, {11, 345, 2745}, {12, 360, 3015}}},
      {"Recording     ", "Ltit5", "Recording a score", nullptr, "Picture5", "L1R", nullptr,
       {{1, 135, 300}, {2, 135, 570}, {3, 135, 840}, {4, 300, 1080}, {5, 300, 1350}, {7, 135, 1845}, {8, 300, 2085},
        {9, 300, 2355}},
       {{"L1Rx(6)", kStopCaption, 300, 1590}, {"L1Rx(10)", kStopCaption, 300, 2595}}},
      {"Midi       ", "Ltit6", "Create a MIDI file", "FrameStep(2)", "Picture1(1)", "L1M", nullptr,
       {{1, 60, 495}, {2, 60, 765}, {3, 60, 1320}, {4, 60, 1590}, {5, 60, 1875}},
       {{"L1M2", "To play the MID file:", -15, 1050}}},
      {"Setup    ", "Ltit7", "Before you begin...Setup", "FrameStep(4)", "Picture2(1)", "L1S", nullptr,
       {{1, 150, 375}, {2, 150, 660}, {3, 150, 960}, {4, 150, 1245, 4095}, {5, 150, 1530}, {6, 150, 1815},
        {7, 150, 2100}}},
  }};
  return pages[static_cast<size_t>(l)];
}

// The fill flag is the record of a highlight; IsHighlighted reads it back. Null is accepted
// because the label lists have empty slots.
void setHighlight(platform::Label* l, bool on) {
  if (!l) return;
  QPalette pal = l->palette();
  pal.setColor(QPalette::Window, platform::toQColor(kHighlight));
  l->setPalette(pal);
  l->setAutoFillBackground(on);  // opaque only while highlighted
  l->update();
}

// Clears a page's highlights when the watched widget loses the focus.
class FocusOutWatch : public QObject {
 public:
  FocusOutWatch(QObject* parent, std::function<void()> fn) : QObject(parent), fn_(std::move(fn)) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::FocusOut) fn_();
    return QObject::eventFilter(o, e);
  }

 private:
  std::function<void()> fn_;
};

QImage background(QSize size) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.drawImage(0, 0, Skin::TitleBackground(QSize(size.width(), 30)));
  return img;
}

}  // namespace

// Keeps a failing call from ending the step around it: a standard exception is dropped and the
// caller goes on with its next line. Other kinds of exception pass through.
void Wiz::Attempt(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception&) {
  }
}

// Asked where events may have run since the last look: the user can close the window or end the
// program meanwhile. When it is false, the rest of the step is dropped.
bool Wiz::Alive() const { return Wiz::isLoaded() && !isUnloading() && !platform::programEnding(); }

// Passes on changes only, so the platform sees its on and off calls in pairs, though runStep and
// Form_Unload may both switch off.
void Wiz::SetWaitPointer(bool on) {
  if (on == waitPointer_) return;
  waitPointer_ = on;
  platform::setWaitPointer(on);
}

// The order matters: the pages need the tab control, the tab buttons take their captions from the
// finished pages, and the handlers need the controls they are hung on.
Wiz::Wiz() : platform::Form(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Wiz"));
  setWindowTitle(QStringLiteral("Mellora Wizard"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  resize(platform::twipsToPixels(DesignWidth), platform::twipsToPixels(DesignHeight));
  Move(2700, 3765);

  using namespace platform::rows;
  platform::buildControls(this, {image("Image1", {}, {0, 0, DesignWidth, DesignHeight}, Image1).tip("Move")});
  // The icons but the first are spares of the design.
  for (size_t i = 0; i < Image3.size(); ++i) {
    const int left = i == 0 ? 120 : 450 + static_cast<int>(i) * 240;
    platform::buildControls(this, {image(QStringLiteral("Image3(%1)").arg(i), {}, {left, 105, 210, 210}, Image3[i])
                                       .tip(i == 0 ? QStringLiteral("Move") : QString())
                                       .hidden(i != 0)});
  }
  platform::buildControls(this, {
      image("Image2", {}, {4680, 150, 195, 195}, Image2),
      image("imgTitleClose", {}, {4680, 150, 195, 195}, imgTitleClose).tip("Close"),
      control(Kind::Tabs, "SSTab1", {}, {225, 525, 4620, 4860}, SSTab1),
  });
  for (int l = 0; l < WizLessons::LessonCount; ++l) buildPage(static_cast<Lesson>(l));
  // Seven tabs in rows of four; the row of the chosen tab stands next to its page.
  for (int l = 0; l < WizLessons::LessonCount; ++l)
    platform::buildControls(this, {{Kind::ToolButton, QStringLiteral("TabButton(%1)").arg(l), {}, Unplaced,
                                    SSTab1->tabText(l), {}, TabButton[static_cast<size_t>(l)]}});
  // A strip of the title's colour between the tabs and the pages, so the white title reads there.
  QFont lf(QStringLiteral("Tahoma"));
  lf.setPointSizeF(9);
  lf.setBold(true);
  platform::ImageBox* titleBand = nullptr;
  platform::buildControls(this, {
      image("TitleBand", {}, {255, 1005, 4560, 210}, titleBand),
      label("Label2", {}, {2685, 1005}, " Tutorial Wizard", Label2).tip("Move").font(lf).fit(),
      checkBox("Check1", {}, {2025, 5505}, "Show Tips", Check1).fit(),
  });

  auto dragHere = [this](int b, int, float, float) {
    if (b == 1) Modwindow::DragForm(this);
  };
  Image1->SetPicture(background(size()));
  Image1->setCursor(Qt::SizeAllCursor);
  Image1->MouseDown = dragHere;
  for (platform::ImageBox* icon : Image3) {
    icon->SetPicture(Skin::OpenerIcon(QSize(14, 14)));
    icon->MouseDown = dragHere;
  }
  Image2->SetPicture(Skin::ToolWindowCloseGlyph());
  imgTitleClose->SetPicture(Skin::ToolWindowCloseGlyph());
  // While pressed, the glyph sits one pixel right and down of its place at 312, 10, which is 4680,
  // 150 in twips.
  imgTitleClose->MouseDown = [this](int, int, float, float) { imgTitleClose->move(313, 11); };
  imgTitleClose->MouseUp = [this](int, int, float, float) { imgTitleClose->move(312, 10); };
  imgTitleClose->Click = [this] { imgTitleClose_Click(); };
  SSTab1->tabBar()->hide();
  QFont tabFont = font();
  tabFont.setPointSizeF(8);
  for (int l = 0; l < WizLessons::LessonCount; ++l) {
    QAbstractButton* b = TabButton[static_cast<size_t>(l)];
    b->setFont(tabFont);
    b->setCheckable(true);
    b->setAutoExclusive(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral(
        "QToolButton { background: #E4E4E4; border: 1px solid #8C8C8C; border-bottom: none;"
        " border-top-left-radius: 4px; border-top-right-radius: 4px; padding: 0; }"
        "QToolButton:checked { background: #FFFFFF; color: #C00000; }"));
    // A click only changes the page. The signal connected below then arranges the buttons, so a
    // page chosen from code, as in Form_Load, moves them as well.
    connect(b, &QAbstractButton::clicked, this, [this, l] { SSTab1->setCurrentIndex(l); });
  }
  connect(SSTab1, &QTabWidget::currentChanged, this, [this] { placeTabButtons(); });
  placeTabButtons();
  titleBand->SetPicture(Skin::TitleBackground(titleBand->size()));
  titleBand->setCursor(Qt::SizeAllCursor);
  titleBand->MouseDown = dragHere;

  Label2->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  Label2->setCursor(Qt::SizeAllCursor);
  Label2->MouseDown = dragHere;

  // Set before the handler is attached; otherwise this default could be stored over the user's
  // choice.
  Check1->SetValue(1);
  Check1->Click = [this] { Check1_Click(); };

  Label2->raise();
  imgTitleClose->raise();
}

// Lays the seven tabs out in two rows, with the row of the chosen tab next to the page. Each
// button is 308 / 4 = 77 pixels wide, and the rows start at 35 and 51, so they end at 67, where
// the title strip begins.
void Wiz::placeTabButtons() {
  constexpr int kRowHeight = 16, kPerRow = 4;
  const int current = SSTab1->currentIndex();
  // With lesson 1 chosen, row 0 goes down to place 1 and row 1 moves up to place 0; with lesson 5
  // chosen, both rows stay in order.
  const int currentRow = current / kPerRow;
  const int rows = (WizLessons::LessonCount + kPerRow - 1) / kPerRow;
  const int w = SSTab1->width() / kPerRow;
  for (int l = 0; l < WizLessons::LessonCount; ++l) {
    QAbstractButton* b = TabButton[static_cast<size_t>(l)];
    if (!b) continue;
    const int row = l / kPerRow;
    // The chosen row goes to the bottom, the others keep their order above it.
    int place = row == currentRow ? rows - 1 : (row < currentRow ? row : row - 1);
    // A row ends where the next begins; below the last one the title strip starts.
    b->setGeometry(SSTab1->x() + (l % kPerRow) * w, SSTab1->y() + place * kRowHeight, w, kRowHeight);
    b->setChecked(l == current);
    b->raise();
  }
  if (Label2) Label2->raise();
}

// Adds the lesson's tab and fills it from its table entry. The tabs are later chosen by lesson
// number, so the calls must come in lesson order.
void Wiz::buildPage(Lesson l) {
  const PageData& d = page(l);
  const size_t li = static_cast<size_t>(l);
  const QString tab = QStringLiteral("SSTab1Page%1").arg(li);
  // Wiz::page and the picture's name hide two of the shapes here.
  using namespace platform::rows;
  platform::buildControls(this, {platform::rows::page(tab, "SSTab1", QString::fromLatin1(d.tabCaption))});
  // The page's place is 120, 690 in the tab control.
  const platform::Twips place{90, 660, 4215, 4005};
  const QString picture = QString::fromLatin1(d.picture);
  if (l != WizLessons::Recording) {
    const QString frame = QString::fromLatin1(d.frame);
    platform::PictureBox* host = nullptr;
    platform::buildControls(this, {
        platform::rows::picture(frame, tab, place, host).tracking(),
        platform::rows::picture(picture, frame, {0, 0, place.width, place.height}, PagePicture[li]).tracking(),
    });
    host->SetBackColor(kPageColour);
    host->MouseMove = [this, l](int, int, float, float) { ClearSteps(l); };
    FrameStep[li] = host;
  } else {
    // No frame here: the picture sits on a label of the page colour.
    const QString back = picture + QStringLiteral("Back");
    platform::Label* backing = nullptr;
    platform::buildControls(this, {
        label(back, tab, place, {}, backing),
        platform::rows::picture(picture, tab, place, PagePicture[li]).tracking(),
    });
    backing->setAutoFillBackground(true);
    QPalette pal = backing->palette();
    pal.setColor(QPalette::Window, platform::toQColor(kPageColour));
    backing->setPalette(pal);
  }
  platform::PictureBox* pic = PagePicture[li];
  pic->SetBackColor(kPageColour);
  // Lets the picture take the focus by a click, which the focus watch on the Polyphonics page
  // depends on: without focus there is none to lose.
  pic->setFocusPolicy(Qt::ClickFocus);
  pic->MouseMove = [this, l](int, int, float, float) { ClearSteps(l); };
  if (l == WizLessons::Polyphonics) pic->installEventFilter(new FocusOutWatch(pic, [this, l] { ClearSteps(l); }));

  QFont tf(QStringLiteral("MS Sans Serif"));
  tf.setPointSizeF(8.25);
  tf.setBold(true);
  platform::buildControls(this, {label(QString::fromLatin1(d.titleName), picture, {120, 60}, QString::fromLatin1(d.title),
                                       LessonTitle[li])
                                     .tracking()
                                     .font(tf)
                                     .fit()});
  platform::Label* title = LessonTitle[li];
  title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(platform::toQColor(kTitleColour).name()));
  title->MouseMove = [this, l](int, int, float, float) { ClearSteps(l); };

  const std::map<int16_t, WizLessons::Step>& steps = WizLessons::Steps(l);
  std::vector<platform::Label*>& labels = StepLabels[li];
  QFont sf(QStringLiteral("Arial"));
  sf.setPointSizeF(9);
  for (const LabelPlace& p : d.labels) {
    // Slots are found by step index, so the list grows to the highest one and the unused slots
    // stay null: slot 0 on pages that start at 1, slot 6 on the Recording page. It must grow
    // before the control is built, which writes its pointer into the slot.
    if (labels.size() <= static_cast<size_t>(p.index)) labels.resize(static_cast<size_t>(p.index) + 1, nullptr);
    const auto it = steps.find(p.index);
    platform::buildControls(this, {label(QStringLiteral("%1(%2)").arg(QLatin1String(d.steps)).arg(p.index), picture,
                                         {p.left, p.top, p.width, p.height},
                                         it != steps.end() ? it->second.caption : QString(),
                                         labels[static_cast<size_t>(p.index)])
                                       .tip("Click to perform this step")
                                       .tracking()});
    platform::Label* s = labels[static_cast<size_t>(p.index)];
    s->setFont(sf);
    s->setWordWrap(true);
    s->setStyleSheet(QStringLiteral("color: black;"));
    const int16_t k = p.index;
    s->MouseDown = [this, l, k](int, int, float, float) { HighlightStep(l, k, false); };
    s->MouseMove = [this, l, k](int, int, float, float) { HighlightStep(l, k, true); };
    s->Click = [this, l, k] {
      switch (l) {
        case WizLessons::Composition: L1_Click(k); break;
        case WizLessons::Polyphonics: L2_Click(k); break;
        case WizLessons::Percussion: Lp1_Click(k); break;
        case WizLessons::Editing: L1E_Click(k); break;
        case WizLessons::Recording: L1R_Click(k); break;
        case WizLessons::Midi: L1M_Click(k); break;
        default: L1S_Click(k); break;
      }
    };
    setHighlight(s, false);
  }
  // The title stands clear above the first step, also on the page whose steps start high.
  int firstStep = pic->height();
  for (const platform::Label* s : labels)
    if (s) firstStep = std::min(firstStep, s->y());
  // The title sits just above the first step, but between 0 and 4 pixels from the top. On the
  // Editing page the first step is at 225 twips, 15 pixels, so a title 14 pixels high goes to 1;
  // on Composition 23 - 14 = 9 is cut to 4.
  title->move(8, std::clamp(firstStep - title->height(), 0, 4));

  // Captions without handlers.
  for (const PageCaption& c : d.captions) {
    platform::buildControls(
        this, {label(QString::fromLatin1(c.name), picture, {c.left, c.top}, QString::fromLatin1(c.caption)).font(sf).fit()});
  }

  // Only the Percussion and Editing hints clear the steps.
  const bool clears = l == WizLessons::Percussion || l == WizLessons::Editing;
  platform::buildControls(this, {label(d.hint ? QString::fromLatin1(d.hint) : QStringLiteral("HintLabel(%1)").arg(li),
                                       picture, {120, 3675}, "*Click on each step to perform the function", HintLabel[li])
                                     .tracking(clears)
                                     .fit()});
  if (clears) HintLabel[li]->MouseMove = [this, l](int, int, float, float) { ClearSteps(l); };
}

void Wiz::Form_Load() {
  loadPosition();
  Module1::WizardShown = -1;
  // Fresh copies of the main samples on every opening; the others only where missing.
  const QString folder = Module1::MediaFolder();
  // Deleting comes first because extraction leaves existing files alone. If a file cannot be
  // deleted, the old copy stays in use.
  for (int id = 101; id <= 105; ++id) {
    const QString path = platform::joinPath(folder, QString::number(id) + QStringLiteral(".sng"));
    if (Module1::FileExists(path)) (void)Module1::DestroyFile(path);
  }
  Module1::ExtractMediaFiles();
  // A stored text that is no 0 or 1 leaves the box as designed.
  if (const std::optional<double> tips = platform::settingNumber(platform::keys::ShowTips)) Check1->SetValue(*tips != 0 ? 1 : 0);
  SSTab1->setCurrentIndex(WizLessons::Setup);
  Modwindow::SetRoundRegion(this);
  Modwindow::SetTopmost(this, -1);
}

void Wiz::loadPosition() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  const QRect screen = primary ? primary->geometry() : QRect(0, 0, 1024, 768);
  // The centred place in twips, handed on as the default: on the 1024 pixel fallback with a window
  // 340 pixels wide, 1024 * 15 / 2 - 5100 / 2 = 5130.
  const double defLeft = screen.width() * 15.0 / 2 - Width() / 2.0;
  const double defTop = screen.height() * 15.0 / 2 - Height() / 2.0;
  // Only places within the screens' area are taken; a text that is no number keeps the design place.
  const std::optional<double> left = platform::settingNumber(platform::keys::WizLeft, defLeft);
  const std::optional<double> top = platform::settingNumber(platform::keys::WizTop, defTop);
  // The two sides are judged apart: a bad text for one keeps only that side at the design place.
  Move(left ? static_cast<int>(std::lround(*left)) : Left(), top ? static_cast<int>(std::lround(*top)) : Top());
}

// `Cancel` stays untouched, so this handler does not hold up the unloading. The wait pointer is
// switched off here in case a step is cut short.
void Wiz::Form_Unload(int16_t& Cancel) {
  (void)Cancel;
  SetWaitPointer(false);
  platform::saveSetting(platform::keys::WizLeft, QString::number(static_cast<float>(Left())));
  platform::saveSetting(platform::keys::WizTop, QString::number(static_cast<float>(Top())));
  Module1::WizardShown = 0;
}

void Wiz::Form_Activate() {
  Module1::WizardLastActive = -1;
  Module1::EditingToolbarLastActive = 0;
  Module1::SetupToolbarLastActive = 0;
  Module1::RecorderLastActive = 0;
}

void Wiz::Check1_Click() {
  platform::saveSetting(platform::keys::ShowTips, Check1->Value() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
}

void Wiz::imgTitleClose_Click() { Wiz::unloadForm(); }

void Wiz::L1_Click(int16_t Index) { runStep(WizLessons::Composition, Index); }
void Wiz::L2_Click(int16_t Index) { runStep(WizLessons::Polyphonics, Index); }
void Wiz::Lp1_Click(int16_t Index) { runStep(WizLessons::Percussion, Index); }
void Wiz::L1E_Click(int16_t Index) { runStep(WizLessons::Editing, Index); }
void Wiz::L1R_Click(int16_t Index) { runStep(WizLessons::Recording, Index); }
void Wiz::L1M_Click(int16_t Index) { runStep(WizLessons::Midi, Index); }
void Wiz::L1S_Click(int16_t Index) { runStep(WizLessons::Setup, Index); }

// Runs one step from click to end: tip, then actions, both inside Attempt, so a standard exception
// in either still reaches the lines that free the window for the next click.
void Wiz::runStep(Lesson lesson, int16_t index) {
  // A click that arrives while a step runs (from its waits, its tip or its dialogs) is ignored,
  // so steps never interleave.
  if (stepRunning_ || !Alive()) return;
  QDir::setCurrent(platform::programFolder());
  Modwindow::SetTopmost(this, -1);
  const std::map<int16_t, WizLessons::Step>& steps = WizLessons::Steps(lesson);
  const auto it = steps.find(index);
  if (it == steps.end()) return;
  // A copy: the table must not move under a running step.
  const WizLessons::Step step = it->second;
  // Set after the last early return of this function, so that it cannot stay set for an index
  // without a step.
  stepRunning_ = true;

  if (Check1->Value() == 1) {
    Attempt([&] {
      const QString text = step.tip + (step.closingAfterLineBreak ? QStringLiteral("\r\n") : QString()) +
                           WizLessons::ClosingSentence(lesson);
      frminfo* tip = frminfo::instance();
      if (!tip || !frminfo::isLoaded() || !Alive()) return;
      tip->Label1->SetCaption(text);
      const platform::Label* label = StepLabel(lesson, index);
      // With the window at 2700, 3765 and a label 33 pixels down its page, the tip goes to 2200
      // and 3765 + 495 + 1500 = 5760. Without a label the offset is 0.
      const int labelTop = label ? label->y() * 15 : 0;
      tip->Move(Left() - 500, Top() + labelTop + 1500);
      if (step.beforeTip) step.beforeTip(*this);
      // The step's preparation may itself have closed the tip or the window.
      if (frminfo::isLoaded() && !tip->isUnloading() && Alive()) tip->ShowModal();
    });
  }
  // The window can be closed while the tip waits; the step is then dropped.
  if (step.actions && Alive()) Attempt([&] { step.actions(*this); });
  SetWaitPointer(false);
  stepRunning_ = false;
}

void Wiz::pause1() {
  // The steady counter runs on across midnight, so the wait always ends.
  platform::pumpFor(0.5);
}

// Takes the file that is there, and extracts the samples only if it is missing. OpenFile runs in
// Attempt so that the deletion follows even when loading fails with an exception. MediaFilePath
// keeps the name after the file is gone.
void Wiz::LoadSampleScore(int16_t n) {
  MediaFilePath = platform::joinPath(Module1::MediaFolder(), QString::number(n) + QStringLiteral(".sng"));
  if (!Module1::FileExists(MediaFilePath)) Module1::ExtractMediaFiles();
  Attempt([&] {
    if (Form1* f = Form1::instance()) f->OpenFile(MediaFilePath);
  });
  (void)Module1::DestroyFile(MediaFilePath);  // the next load writes it afresh
}

// Presses and releases at one point of the tablet through the main window's own handlers, with
// `button` 1 for left and 2 for right. Events run in between, which can close either window; the
// release is then left out.
void Wiz::ClickTablet(float x, float y, int16_t button) {
  Form1* f = Form1::instance();
  if (!f) return;
  Attempt([&] { f->MusicBox_MouseDown(button, 0, x, y); });
  platform::DoEvents();
  if (!Alive() || !Form1::isLoaded()) return;
  Attempt([&] { f->MusicBox_MouseUp(button, 0, x, y); });
  platform::DoEvents();
}

// A left-button drag: press, a first move on the starting point, half a second of rest, a move to
// the end, release. After each stretch of events both windows are checked again, since `f` may no
// longer be there.
void Wiz::DragTablet(float sx, float sy, float ex, float ey) {
  Form1* f = Form1::instance();
  if (!f) return;
  Attempt([&] { f->MusicBox_MouseDown(1, 0, sx, sy); });
  platform::DoEvents();
  if (!Alive() || !Form1::isLoaded()) return;
  Attempt([&] { f->MusicBox_MouseMove(1, 0, sx, sy); });
  pause1();
  if (!Alive() || !Form1::isLoaded()) return;
  Attempt([&] { f->MusicBox_MouseMove(1, 0, ex, ey); });
  platform::DoEvents();
  if (!Alive() || !Form1::isLoaded()) return;
  Attempt([&] { f->MusicBox_MouseUp(1, 0, ex, ey); });
}

// The same press and release for the percussion box, always with the left button and without a
// last round of events.
void Wiz::ClickPercussion(float x, float y) {
  Form1* f = Form1::instance();
  if (!f) return;
  Attempt([&] { f->Beatbox_MouseDown(1, 0, x, y); });
  platform::DoEvents();
  if (!Alive() || !Form1::isLoaded()) return;
  Attempt([&] { f->Beatbox_MouseUp(1, 0, x, y); });
}

// Takes the window off the topmost layer first, so that it does not cover the file dialog. A
// failed or cancelled save still brings it back, unless the window was closed meanwhile.
void Wiz::SaveWithDialog() {
  Modwindow::SetTopmost(this, 0);
  Attempt([] {
    if (Form1* f = Form1::instance()) (void)f->mSaveAs_Click();
  });
  if (Alive()) Modwindow::SetTopmost(this, -1);
}

// Null for a negative index, one past the end, or an empty slot; callers test for it or pass it to
// setHighlight, which does.
platform::Label* Wiz::StepLabel(Lesson lesson, int16_t index) const {
  const std::vector<platform::Label*>& v = StepLabels[static_cast<size_t>(lesson)];
  if (index < 0 || static_cast<size_t>(index) >= v.size()) return nullptr;
  return v[static_cast<size_t>(index)];
}

// With `clearOthers` false, as on a press, earlier highlights stay; a pointer move passes true, so
// one step at most is lit. An index without a label lights nothing.
void Wiz::HighlightStep(Lesson lesson, int16_t index, bool clearOthers) {
  if (clearOthers)
    for (platform::Label* l : StepLabels[static_cast<size_t>(lesson)])
      if (l && l != StepLabel(lesson, index)) setHighlight(l, false);
  setHighlight(StepLabel(lesson, index), true);
}

void Wiz::ClearSteps(Lesson lesson) {
  for (platform::Label* l : StepLabels[static_cast<size_t>(lesson)]) setHighlight(l, false);
}

bool Wiz::IsHighlighted(Lesson lesson, int16_t index) const {
  const platform::Label* l = StepLabel(lesson, index);
  return l && l->autoFillBackground();
}
