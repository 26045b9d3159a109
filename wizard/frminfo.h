#pragma once
// The tutorial's tip window: a borderless tooltip-coloured note that shows a step's explanation
// modally. Closing it by its text or close image unloads it; a click on its background only hides
// it, so the next tip comes up without the load wait.
#include <QFrame>
#include <QPoint>
#include <cstdint>

#include "platform/Controls.h"
#include "platform/Form.h"

class frminfo : public platform::Form, public platform::DefaultInstance<frminfo> {
  Q_OBJECT
 public:
  frminfo();
  void Form_Load() override;

  void Label1_Change();
  void Label1_Click();
  void Label1_DblClick();
  void imgTitleClose_Click();
  void Form_Click();

  platform::Label* Label1 = nullptr;
  platform::ImageBox* imgTitleClose = nullptr;
  QFrame* Shape1 = nullptr;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  // A press on the text or the background becomes a drag once the pointer travels; otherwise
  // the release is a click.
  void pressAt(QPoint global);
  bool dragStarted(QPoint global);
  QPoint pressPoint_;
  bool pressed_ = false;
  bool dragged_ = false;
};
