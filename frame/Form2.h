#pragma once
// The editing toolbar: a floating window with the play and edit commands on seventeen hover
// buttons, the tablet's draw/select switch, the playing-position and loop toggles, the
// edit-one-track switch and the parameters of the spaces and "Duplicate notes" commands.
#include <QHash>
#include <QImage>
#include <array>
#include <cstdint>

#include "platform/Controls.h"
#include "platform/Form.h"

class Form2 : public platform::Form, public platform::DefaultInstance<Form2> {
  Q_OBJECT
 public:
  Form2();
  void Form_Load() override;
  void Form_Unload(int16_t& Cancel) override;
  void Form_Activate() override;
  // Runs before every unload: the tablet goes back to draw mode.
  void Form_QueryUnload(int16_t& Cancel);

  // Command 1..17 as on the buttons; any other index does nothing.
  void Cmd2_Click(int16_t Index);
  void Cmd2_MouseUp(int16_t Index, int Button, int Shift, float X, float Y);
  void ImgPic_MouseMove(int16_t Index, int Button, int Shift, float X, float Y);
  void ImgPic_MouseDown(int16_t Index, int Button, int Shift, float X, float Y);
  void ImgPic_MouseUp(int16_t Index, int Button, int Shift, float X, float Y);
  void HideToolbarButtons();
  void CenterToolbarIcons();

  void Check1_Click() {}
  void Check2_Click() {}
  void Check3_Click();
  void chkgraphics_Click();
  void loopcheck_Click();
  void Text3_Change();
  void Text4_Change();
  void Text5_Change();
  void VScroll2_Change();
  void VScroll3_Change();
  void VScroll4_Change();
  void imgTitleClose_Click();
  void imgTitleClose_MouseDown(int Button, int Shift, float X, float Y);
  void imgTitleClose_MouseUp(int Button, int Shift, float X, float Y);

  int16_t ToolbarDrawMode = 1;  // 1 draw mode, 0 select mode

  // Index 1..17; index 0 is unused.
  std::array<platform::CommandButton*, 18> Cmd2{};
  std::array<platform::ImageBox*, 18> ImgPic{};
  // Hidden picture stores.
  platform::ImageBox* Imgup = nullptr;    // mode button in draw mode
  platform::ImageBox* Imgdown = nullptr;  // mode button in select mode
  std::array<platform::ImageBox*, 18> ImgPicx{};  // 12..17: greyed icons
  std::array<platform::ImageBox*, 18> ImgPicy{};  // 12..17: active icons
  std::array<platform::ImageBox*, 2> ImgLine{};   // 0 playing position shown, 1 not shown
  std::array<platform::ImageBox*, 3> ImgLoop{};   // 1 loop on, 2 loop off

  platform::ImageBox* Image1 = nullptr;  // background
  platform::ImageBox* imgTitleClose = nullptr;
  platform::ImageBox* toolbEdit = nullptr;     // edit strip
  platform::ImageBox* ToolbCompose = nullptr;  // play strip
  platform::ImageBox* Picture6 = nullptr;      // edit buttons' panel
  platform::ImageBox* Picture5 = nullptr;      // play buttons' panel
  platform::ImageBox* Picture2 = nullptr;      // duplicate panel
  platform::TextBox* Text1 = nullptr;          // spaces to insert
  platform::TextBox* Text3 = nullptr;          // total duplicated notes
  platform::TextBox* Text4 = nullptr;          // notes in the duplicated cycle
  platform::TextBox* Text5 = nullptr;          // playable notes in the cycle
  std::array<platform::Label*, 4> BoxLabel{};  // "Spaces", "Notes", "Beats", "Repeat"
  platform::ScrollBar* VScroll2 = nullptr;     // Text3
  platform::ScrollBar* VScroll3 = nullptr;     // Text5
  platform::ScrollBar* VScroll4 = nullptr;     // Text4
  platform::CheckBox* Check1 = nullptr;        // "Percussion"
  platform::CheckBox* Check2 = nullptr;        // "Melody"
  platform::CheckBox* Check3 = nullptr;        // edit the current track only
  platform::CheckBox* chkgraphics = nullptr;   // playing position, set by the recorder
  platform::CheckBox* loopcheck = nullptr;
  std::array<platform::ImageBox*, 8> Resizer{};  // grips without a function

  // The picture a button or its icon shows.
  QImage PictureOf(const QWidget* w) const;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void setPicture(QWidget* w, const QImage& picture);
  void setSelectControlsEnabled(bool on);
  void setNumberText(platform::TextBox* box, void (Form2::*change)(), const QString& text);
  void dragWindow();
  QHash<const QWidget*, QImage> pictures_;
};
