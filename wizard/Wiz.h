#pragma once
// The tutorial wizard window: seven lessons of numbered steps that drive the other windows.
// A step shows its tip first (while "Show Tips" is checked), then performs its actions.
#include <QString>
#include <QAbstractButton>
#include <QTabWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/Controls.h"
#include "platform/Form.h"

class Wiz;

namespace WizLessons {

// The lessons by their tab index.
enum Lesson : int { Composition = 0, Polyphonics, Percussion, Editing, Recording, Midi, Setup, LessonCount };

// One step of a lesson.
struct Step {
  QString caption;                   // the step label's text
  QString tip;                       // the tip's parts already joined, line breaks as CR LF
  bool closingAfterLineBreak = false;  // the closing sentence follows a CR LF instead of directly
  std::function<void(Wiz&)> beforeTip;  // a window some steps show beside the tip
  std::function<void(Wiz&)> actions;    // each action is attempted; a failing one is skipped
};

// The steps of a lesson by step-label index. An index without an entry does nothing.
std::map<int16_t, Step>& Steps(Lesson lesson);
// Puts the lessons' own steps back (after a test replaced some).
void RestoreSteps();
// The sentence that ends every tip of the lesson.
QString ClosingSentence(Lesson lesson);

}  // namespace WizLessons

class Wiz : public platform::Form, public platform::DefaultInstance<Wiz> {
  Q_OBJECT
 public:
  static constexpr int DesignWidth = 5100, DesignHeight = 5865;  // twips
  Wiz();
  void Form_Load() override;
  void Form_Unload(int16_t& Cancel) override;
  void Form_Activate() override;

  // Lesson handlers: the index of the clicked step label.
  void L1_Click(int16_t Index);
  void L2_Click(int16_t Index);
  void Lp1_Click(int16_t Index);
  void L1E_Click(int16_t Index);
  void L1R_Click(int16_t Index);
  void L1M_Click(int16_t Index);
  void L1S_Click(int16_t Index);

  void Check1_Click();
  void imgTitleClose_Click();

  // Waits half a second, processing pending window messages.
  void pause1();

  // Step actions the lessons share.
  void LoadSampleScore(int16_t n);
  void ClickTablet(float x, float y, int16_t button);
  void DragTablet(float sx, float sy, float ex, float ey);
  void ClickPercussion(float x, float y);
  // Save with the dialog, the wizard stepping out of the way of the Save dialog meanwhile.
  void SaveWithDialog();

  // Whether a step may go on: the wizard is open and the program is not ending.
  bool Alive() const;
  // Whether a step is running; a step label clicked meanwhile is ignored.
  bool StepRunning() const { return stepRunning_; }
  // The application's wait pointer (hourglass) on or off.
  void SetWaitPointer(bool on);
  // Runs one part of a step; a part that fails is skipped.
  static void Attempt(const std::function<void()>& f);

  // Highlighting of the step labels.
  void HighlightStep(WizLessons::Lesson lesson, int16_t index, bool clearOthers);
  void ClearSteps(WizLessons::Lesson lesson);
  bool IsHighlighted(WizLessons::Lesson lesson, int16_t index) const;

  // The step label arrays by lesson; an index without a label holds nullptr.
  platform::Label* StepLabel(WizLessons::Lesson lesson, int16_t index) const;

  QString MediaFilePath;

  platform::ImageBox* Image1 = nullptr;
  platform::Label* Label2 = nullptr;
  std::array<platform::ImageBox*, 10> Image3{};
  platform::ImageBox* Image2 = nullptr;
  platform::ImageBox* imgTitleClose = nullptr;
  platform::CheckBox* Check1 = nullptr;
  QTabWidget* SSTab1 = nullptr;
  // The tabs' captions in rows of four over the pages (the tab control's own bar is hidden).
  std::array<QAbstractButton*, WizLessons::LessonCount> TabButton{};

  // Per lesson (tab index): its frame (none on the Recording page), page picture, title label.
  std::array<QWidget*, WizLessons::LessonCount> FrameStep{};
  std::array<platform::PictureBox*, WizLessons::LessonCount> PagePicture{};
  std::array<platform::Label*, WizLessons::LessonCount> LessonTitle{};
  std::array<platform::Label*, WizLessons::LessonCount> HintLabel{};
  std::array<std::vector<platform::Label*>, WizLessons::LessonCount> StepLabels;

 private:
  void buildPage(WizLessons::Lesson lesson);
  void runStep(WizLessons::Lesson lesson, int16_t index);
  void loadPosition();
  void placeTabButtons();
  bool stepRunning_ = false;
  bool waitPointer_ = false;
};
