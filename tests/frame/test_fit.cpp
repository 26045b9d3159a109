// Captions fit their boxes and controls lie inside what holds them, in every composer-side
// window as it opens: the twips layouts only work with the application's fonts.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "frame/Form2.h"
#include "frame/FrmReg.h"
#include "platform/Fonts.h"
#include "tests/frame/setup_fixture.h"

namespace {

QString nameOf(const QWidget* w) {
  QString n = w->objectName();
  if (n.isEmpty()) n = QString::fromLatin1(w->metaObject()->className());
  return n;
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
