// Every control a window builds carries a name of its own in that window: the control table
// finds a row's parent by it, and tests and the layout checks name controls by it.
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QTabBar>
#include <QWidget>
#include <functional>
#include <map>
#include <tuple>

#include "core/Form1.h"
#include "core/openerF.h"
#include "frame/Form2.h"
#include "frame/Form3.h"
#include "frame/FrmInst.h"
#include "frame/FrmReg.h"
#include "frame/Frmmenu.h"
#include "recorder/Record.h"
#include "recorder/frmLog.h"
#include "synth/frmsynth.h"
#include "tests/testing.h"
#include "wizard/Wiz.h"
#include "wizard/frminfo.h"

namespace {

// Qt's own parts of a composite control (scroll bars of a list, a combo box's popup, a tab
// bar's arrows) are not ours to name.
bool insideQtComposite(const QWidget* w, const QWidget* window) {
  if (w->objectName().startsWith(QLatin1String("qt_"))) return true;
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
    if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QComboBox*>(p) ||
        qobject_cast<const QTabBar*>(p))
      return true;
  return false;
}

QString pathOf(const QWidget* w, const QWidget* window) {
  QString path = QString::fromLatin1(w->metaObject()->className());
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
    path = (p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName()) +
           QLatin1Char('/') + path;
  return path;
}

}  // namespace

class ControlNamesTest : public StudioTest {};

TEST_F(ControlNamesTest, EveryControlHasANameOfItsOwnInItsWindow) {
  const std::pair<const char*, std::function<QWidget*()>> windows[] = {
      {"Form1", [] { return Form1::instance(); }},   {"Form3", [] { return Form3::instance(); }},
      {"FrmInst", [] { return FrmInst::instance(); }}, {"FrmReg", [] { return FrmReg::instance(); }},
      {"Frmmenu", [] { return Frmmenu::instance(); }}, {"Record", [] { return Record::instance(); }},
      {"frmLog", [] { return frmLog::instance(); }},  {"openerF", [] { return openerF::instance(); }},
      {"Form2", [] { return Form2::instance(); }},   {"Wiz", [] { return Wiz::instance(); }},
      {"frminfo", [] { return frminfo::instance(); }}, {"frmsynth", [] { return frmsynth::instance(); }},
  };
  for (const auto& [title, load] : windows) {
    SCOPED_TRACE(title);
    QWidget* window = load();
    ASSERT_NE(window, nullptr);
    std::map<QString, QString> seen;
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (insideQtComposite(w, window)) continue;
      const QString path = pathOf(w, window);
      EXPECT_FALSE(w->objectName().isEmpty()) << "unnamed: " << path.toStdString();
      if (w->objectName().isEmpty()) continue;
      const auto [it, added] = seen.emplace(w->objectName(), path);
      EXPECT_TRUE(added) << w->objectName().toStdString() << " twice: " << it->second.toStdString() << " and "
                         << path.toStdString();
    }
  }
}

// The tutorial's lessons, the toolbar and the keyboard window reach these controls by name;
// the wizard's frames and page pictures are numbered as the lessons number them, not by tab.
TEST_F(ControlNamesTest, NamesLeadToTheControlsTheyName) {
  Wiz* w = Wiz::instance();
  Form2* f2 = Form2::instance();
  frmsynth* ks = frmsynth::instance();
  using L = WizLessons::Lesson;
  const std::tuple<QWidget*, const char*, QWidget*> cases[] = {
      {w, "FrameStep(3)", w->FrameStep[L::Percussion]},
      {w, "FrameStep(8)", w->FrameStep[L::Editing]},
      {w, "FrameStep(2)", w->FrameStep[L::Midi]},
      {w, "FrameStep(4)", w->FrameStep[L::Setup]},
      {w, "Picture5", w->PagePicture[L::Recording]},
      {w, "Picture1(1)", w->PagePicture[L::Midi]},
      {w, "Picture2(1)", w->PagePicture[L::Setup]},
      {w, "Ltit3", w->LessonTitle[L::Percussion]},
      {w, "LP1(3)", w->StepLabel(L::Percussion, 3)},
      {w, "L1R(9)", w->StepLabel(L::Recording, 9)},
      {w, "L1S(7)", w->StepLabel(L::Setup, 7)},
      {w, "Label5", w->HintLabel[L::Percussion]},
      {w, "Label6", w->HintLabel[L::Editing]},
      {f2, "VScroll4", f2->VScroll4},
      {f2, "Check2", f2->Check2},
      {f2, "BoxLabel(2)", f2->BoxLabel[2]},
      {ks, "Frame10", ks->Frame10},
      {ks, "LblTempoPtr", ks->Sliders[frmsynth::SlTempo].thumb},
  };
  for (const auto& [window, name, control] : cases) {
    SCOPED_TRACE(name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(window->findChild<QWidget*>(QString::fromLatin1(name)), control);
  }
  // A frame is no page picture: the Recording page has none.
  EXPECT_EQ(w->FrameStep[L::Recording], nullptr);
  EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("FrameStep(5)")), nullptr);
}
