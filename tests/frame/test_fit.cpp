// Captions fit their boxes and controls lie inside what holds them, in every composer-side
// window as it opens: the twips layouts only work with the application's fonts.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>

#include "frame/Form2.h"
#include "frame/FrmReg.h"
#include "recorder/Record.h"
#include "synth/frmsynth.h"
#include "wizard/Wiz.h"
#include "platform/Fonts.h"
#include "tests/frame/setup_fixture.h"

namespace {

QString nameOf(const QWidget* w) {
  QString n = w->objectName();
  if (n.isEmpty()) n = QString::fromLatin1(w->metaObject()->className());
  return n;
}

// The name with a label's text, which tells the many unnamed labels apart.
QString shownName(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w); l && !l->text().isEmpty())
    return nameOf(w) + QStringLiteral(" \"%1\"").arg(l->text());
  return nameOf(w);
}

// Texts wider than the room their control gives them, and visible controls that stick out of
// their parent, with the window's own top level as the limit.
QStringList faults(QWidget* window) {
  QStringList out;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
    const QFontMetrics fm(w->font());
    auto cut = [&](const QString& text, int room) {
      if (!text.isEmpty() && fm.horizontalAdvance(text) > room)
        out << QStringLiteral("%1 \"%2\": %3 px in %4").arg(nameOf(w), text).arg(fm.horizontalAdvance(text)).arg(room);
    };
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (!l->wordWrap()) cut(l->text(), l->contentsRect().width());
      // A caption also must not run under a control stacked over its label.
      if (!l->text().isEmpty() && !l->wordWrap() && (l->alignment() & Qt::AlignLeft) && l->parentWidget()) {
        const QRect cr = l->contentsRect();
        const QRect ink(l->x() + cr.x(), l->y() + cr.y() + (cr.height() - fm.height()) / 2,
                        fm.horizontalAdvance(l->text()), fm.height());
        const QObjectList& siblings = l->parentWidget()->children();
        for (qsizetype k = siblings.indexOf(l) + 1; k < siblings.size(); ++k) {
          auto* s = qobject_cast<QWidget*>(siblings[k]);
          if (s && s->isVisibleTo(window) && s->geometry().intersects(ink))
            out << QStringLiteral("%1 \"%2\" under %3").arg(nameOf(w), l->text(), nameOf(s));
        }
      }
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
      auto* b = static_cast<QAbstractButton*>(w);
      if (!b->text().isEmpty() && b->sizeHint().width() > b->width())
        out << QStringLiteral("%1 \"%2\": needs %3 px, has %4").arg(nameOf(w), b->text()).arg(b->sizeHint().width()).arg(b->width());
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      cut(b->text(), b->contentsRect().width());
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      cut(g->title(), g->width() - 8);
    } else if (auto* t = qobject_cast<QTabBar*>(w)) {
      for (int i = 0; i < t->count(); ++i) cut(t->tabText(i), t->tabRect(i).width() - 8);
    }
  }
  return out;
}

QStringList outside(QWidget* root, const std::vector<QWidget*>& larger = {}) {
  QStringList out;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(root) || !w->parentWidget()) continue;
    if (std::find(larger.begin(), larger.end(), w) != larger.end()) continue;
    if (!w->parentWidget()->rect().contains(w->geometry()))
      out << QStringLiteral("%1 in %2").arg(nameOf(w), nameOf(w->parentWidget()));
  }
  return out;
}

// Where a control shows: a label's text (with three pixels of room each side, so that text that
// touches a neighbour counts), a bare container's controls, any other control's box; in its
// parent's coordinates.
QRect shownRect(QWidget* w) {
  if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty() && !l->autoFillBackground() && l->pixmap().isNull()) {
    const QFontMetrics fm(l->font());
    const QRect cr = l->contentsRect();
    const QRect ink = fm.boundingRect(cr, static_cast<int>(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0), l->text());
    return ink.intersected(cr).adjusted(-3, 0, 3, 0).translated(l->pos());
  }
  // An empty label with nothing drawn (a readout before its first value) shows nothing.
  if (auto* l = qobject_cast<QLabel*>(w); l && l->text().isEmpty() && !l->autoFillBackground() && l->pixmap().isNull() &&
                                          !l->styleSheet().contains(QLatin1String("background")) &&
                                          !l->styleSheet().contains(QLatin1String("border")) && l->frameShape() == QFrame::NoFrame)
    return {};
  if (w->metaObject() == &QWidget::staticMetaObject && !w->childrenRect().isEmpty())
    return w->childrenRect().translated(w->pos());
  return w->geometry();
}

// Visible controls that run into a neighbour in the same parent. A control that lies wholly
// within another (a picture, a panel, a frame behind it) is held by it, not in its way.
// `behind`: controls that lie under a neighbour by design; `whole`: controls whose parts overlap
// by design (a slider's groove and thumb).
QStringList overlaps(QWidget* root, const std::vector<QWidget*>& behind = {}, const std::vector<QWidget*>& whole = {}) {
  QStringList out;
  std::vector<QWidget*> parents{root};
  for (QWidget* w : root->findChildren<QWidget*>()) parents.push_back(w);
  for (QWidget* p : parents) {
    if (!p->isVisibleTo(root) && p != root) continue;
    if (std::find(whole.begin(), whole.end(), p) != whole.end()) continue;
    std::vector<QWidget*> kids;
    for (QObject* o : p->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w && !w->isWindow() && w->isVisibleTo(root) && std::find(behind.begin(), behind.end(), w) == behind.end())
        kids.push_back(w);
    }
    for (size_t i = 0; i < kids.size(); ++i)
      for (size_t j = i + 1; j < kids.size(); ++j) {
        const QRect a = shownRect(kids[i]), b = shownRect(kids[j]);
        if (a.isEmpty() || b.isEmpty() || !a.intersects(b)) continue;
        if (kids[i]->geometry().contains(b) || kids[j]->geometry().contains(a)) continue;
        out << QStringLiteral("%1 and %2").arg(shownName(kids[i]), shownName(kids[j]));
      }
  }
  return out;
}

void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace

TEST_F(SetupTest, TheApplicationFontIsTheLayoutSans) {
  EXPECT_EQ(QFontInfo(QApplication::font()).family(), platform::LayoutSans);
  // The windows ask for the fonts by their design names; each resolves to a layout font.
  for (const char* name : {"MS Sans Serif", "Tahoma", "Small Fonts", "Sans Serif", "Arial"})
    EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(name))).family(), platform::LayoutSans) << name;
  EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Times New Roman"))).family(), platform::LayoutSerif);
}

TEST_F(SetupTest, SetupToolbarTabsShowEveryControlWhole) {
  f3->Show();
  for (int tab = 0; tab < 3; ++tab) {
    SCOPED_TRACE(tab);
    f3->SSTab1->setCurrentIndex(tab);
    settle();
    QWidget* page = f3->SSTab1->widget(tab);
    // The designer's places count from the tab control's top, below a tab row of 240 twips.
    EXPECT_EQ(page->mapTo(f3->SSTab1, QPoint(0, 0)).y(), 16);
    EXPECT_EQ(faults(f3), QStringList());
    // The sliders' transparent press areas reach past their panels on purpose.
    EXPECT_EQ(outside(page, {f3->LblTempo, f3->lblVolume}), QStringList());
    EXPECT_TRUE(f3->rect().contains(f3->SSTab1->geometry()));
  }
}

TEST_F(SetupTest, PickerAndEditingToolbarCaptionsFit) {
  FrmInst* picker = FrmInst::instance();
  Form2* f2 = Form2::instance();
  for (QWidget* w : std::initializer_list<QWidget*>{picker, f2, FrmReg::instance()}) {
    SCOPED_TRACE(nameOf(w).toStdString());
    w->show();
    settle();
    EXPECT_EQ(faults(w), QStringList());
    w->hide();
  }
  // Each caption under a number box stands clear of its box.
  const std::pair<QWidget*, QWidget*> under[] = {
      {f2->Text1, f2->BoxLabel[0]}, {f2->Text3, f2->BoxLabel[1]}, {f2->Text4, f2->BoxLabel[2]}, {f2->Text5, f2->BoxLabel[3]}};
  for (const auto& [box, label] : under) EXPECT_GT(label->y(), box->geometry().bottom()) << nameOf(label).toStdString();
}

TEST_F(SetupTest, RulerNamesStayInsideTheirRowsAndTheRuler) {
  f1->show();
  settle();
  for (int16_t height : {int16_t{8}, int16_t{12}}) {
    SCOPED_TRACE(height);
    f3->Text3->SetText(QString::number(height));
    f1->DrawNoteRuler();
    const QFontMetrics fm(f1->PicX->font());
    ASSERT_FALSE(f1->RulerTexts.empty());
    for (size_t i = 0; i < f1->RulerTexts.size(); ++i) {
      const QString& text = f1->RulerTexts[i];
      if (text.trimmed().isEmpty()) continue;
      const int top = static_cast<int>(i) * height;
      const QRect ink = fm.tightBoundingRect(text).translated(0, top + fm.ascent());
      EXPECT_GE(ink.top(), top) << text.toStdString();
      EXPECT_LT(ink.bottom(), top + height) << text.toStdString();
      EXPECT_LE(ink.right(), f1->PicX->width() - 1) << text.toStdString();
    }
  }
}

// The keyboard window's four tabs, the recorder's two and the wizard's seven pages: captions whole,
// controls inside their pages and clear of each other.
TEST_F(SetupTest, ToolWindowTabsShowEveryControlWholeAndApart) {
  frmsynth* synth = frmsynth::instance();
  Record* recorder = Record::instance();
  Wiz* wizard = Wiz::instance();
  for (QWidget* w : std::initializer_list<QWidget*>{synth, recorder, wizard}) {
    auto* show = dynamic_cast<platform::Form*>(w);
    ASSERT_NE(show, nullptr);
    show->Show();
  }
  settle();
  std::vector<QWidget*> sliders;
  for (const auto& sl : synth->Sliders)
    if (sl.groove) sliders.push_back(sl.groove->parentWidget());
  struct Tabs {
    QWidget* window;
    QTabWidget* tabs;
  };
  for (const Tabs& t : {Tabs{synth, synth->SSTab1}, Tabs{recorder, recorder->SSTab1}, Tabs{wizard, wizard->SSTab1}}) {
    for (int tab = 0; tab < t.tabs->count(); ++tab) {
      SCOPED_TRACE(testing::Message() << nameOf(t.window).toStdString() << " tab " << tab);
      t.tabs->setCurrentIndex(tab);
      settle();
      QWidget* page = t.tabs->widget(tab);
      EXPECT_EQ(faults(page), QStringList());
      EXPECT_EQ(overlaps(page, {}, sliders), QStringList());
    }
  }
  for (QWidget* w : std::initializer_list<QWidget*>{wizard, recorder}) w->hide();
}

// The editing toolbar's strips: no control runs into its neighbour or a divider.
TEST_F(SetupTest, EditingToolbarControlsStandApart) {
  Form2* f2 = Form2::instance();
  f2->show();
  settle();
  // The play strip lies over the foot of the edit strip by their places.
  EXPECT_EQ(overlaps(f2, {f2->toolbEdit}), QStringList());
}

// Every lesson page of the wizard, chosen by a click on its tab: each caption shows whole on one
// line in its own box (a step caption that wraps runs into the step above and cuts its words),
// and the title strip stands between the tab rows and the page, its text inside it.
TEST_F(SetupTest, WizardCaptionsShowWholeAndItsTitleStripClearsTheTabs) {
  Wiz* wizard = Wiz::instance();
  wizard->Show();
  settle();
  auto* band = wizard->findChild<QWidget*>(QStringLiteral("TitleBand"));
  ASSERT_NE(band, nullptr);
  const QFontMetrics titleFm(wizard->Label2->font());
  for (int tab = 0; tab < WizLessons::LessonCount; ++tab) {
    SCOPED_TRACE(testing::Message() << "wizard tab " << tab);
    QTest::mouseClick(wizard->TabButton[static_cast<size_t>(tab)], Qt::LeftButton);
    settle();
    ASSERT_EQ(wizard->SSTab1->currentIndex(), tab);
    QWidget* page = wizard->SSTab1->widget(tab);
    int captions = 0;
    for (auto* l : page->findChildren<platform::Label*>()) {
      if (!l->isVisibleTo(wizard) || l->Caption().isEmpty()) continue;
      ++captions;
      EXPECT_EQ(l->text(), l->Caption()) << nameOf(l).toStdString();
      const QFontMetrics fm(l->font());
      const QRect cr = l->contentsRect();
      EXPECT_LE(fm.horizontalAdvance(l->text()), cr.width()) << shownName(l).toStdString();
      EXPECT_LE(fm.height(), cr.height()) << shownName(l).toStdString();
    }
    EXPECT_GE(captions, 7);
    // The strip and its text, where they stand in the window.
    const QRect text(wizard->Label2->pos() + wizard->Label2->contentsRect().topLeft(),
                     QSize(titleFm.horizontalAdvance(wizard->Label2->text()), titleFm.height()));
    EXPECT_TRUE(band->geometry().contains(text)) << "text " << text.y() << "-" << text.bottom() << " in strip "
                                                 << band->y() << "-" << band->geometry().bottom();
    for (QAbstractButton* b : wizard->TabButton) {
      EXPECT_FALSE(b->geometry().intersects(band->geometry())) << b->text().toStdString();
      EXPECT_FALSE(b->geometry().intersects(text)) << b->text().toStdString();
    }
    QWidget* pageTop = tab == WizLessons::Recording ? static_cast<QWidget*>(wizard->PagePicture[static_cast<size_t>(tab)])
                                                    : wizard->FrameStep[static_cast<size_t>(tab)];
    EXPECT_LE(band->geometry().bottom(), pageTop->mapTo(wizard, QPoint(0, 0)).y() - 1);
  }
  wizard->hide();
}
