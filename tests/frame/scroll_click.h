#pragma once
// A real mouse click on one part of a scroll bar (an arrow or the trough beside the handle),
// found where the style draws it.
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

inline QRect scrollBarPart(const QScrollBar* bar, QStyle::SubControl part) {
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.subControls = QStyle::SC_All;
  opt.activeSubControls = QStyle::SC_None;
  opt.orientation = bar->orientation();
  if (bar->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
  opt.minimum = bar->minimum();
  opt.maximum = bar->maximum();
  opt.sliderPosition = bar->sliderPosition();
  opt.sliderValue = bar->value();
  opt.singleStep = bar->singleStep();
  opt.pageStep = bar->pageStep();
  opt.upsideDown = bar->invertedAppearance();
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
}

inline void clickScrollBarPart(QScrollBar* bar, QStyle::SubControl part) {
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, scrollBarPart(bar, part).center());
}
