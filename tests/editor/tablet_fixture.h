#pragma once
// A loaded main window with an empty score, the channel colours, and a layout of a known size.
#include "core/Form1.h"
#include "core/Module1.h"
#include "frame/Form3.h"
#include "platform/Controls.h"
#include "platform/Settings.h"
#include "tests/testing.h"

class TabletTest : public StudioTest {
 protected:
  void SetUp() override {
    StudioTest::SetUp();
    f = Form1::instance();
    ASSERT_NE(f, nullptr);
    using platform::RGB;
    const std::array<int32_t, 13> channel{RGB(255, 0, 0),   RGB(0, 0, 255),     RGB(0, 255, 0),   RGB(255, 0, 255),
                                          RGB(0, 255, 255), RGB(255, 128, 0),   RGB(255, 255, 0), RGB(192, 192, 255),
                                          RGB(192, 0, 192), 0,                  RGB(192, 0, 0),   RGB(0, 0, 192),
                                          RGB(192, 192, 0)};
    f->TrackColours = channel;
    Module1::NoteArray.fill(Module1::EmptyCell);
    Module1::InstrumentArray.fill(0);
    Module1::PolyArray.fill(0);
    Module1::TrackShown.fill(0);
    Module1::TrackShown[0] = Module1::TrackShown[1] = -1;
    Module1::CurrentTrack = 0;
    Module1::SelectionStart = Module1::SelectionEnd = -1;
    Module1::BarColumns = 8;
    setLineHeight(8);
    f->StartMark = -100;  // out of view unless a test places it
    f->Busy = 0;
    f->ViewStart = 0;
    f->ViewTop = 42;
    layout(621, 435);
  }

  // The staff height as the setup toolbar keeps it: the variable and its setting.
  static void setLineHeight(int lh) {
    Form3::instance()->Text3->SetText(QString::number(lh));
    Module1::LineHeight = static_cast<int16_t>(lh);
    SaveSetting(Module1::AppName, Module1::Section, QStringLiteral("Line_Height"), QString::number(lh));
  }

  void layout(int w, int h) {
    f->setWindowState(Qt::WindowNoState);
    f->resize(w, h);
    f->Form_Resize();
  }

  // Pixel of a box's persistent image as COLORREF; −1 outside.
  static int32_t at(platform::PictureBox* box, int x, int y) { return box->Point(static_cast<float>(x), static_cast<float>(y)); }
  int32_t tab(int x, int y) const { return at(f->MusicBox, x, y); }
  // Tablet y of a pitch row.
  int rowY(int row) const { return (row - f->ViewTop) * Module1::LineHeight; }
  // A y on the tablet in a view row that is neither a sharp band nor a staff line.
  int plainY() const {
    for (int i = 0; i <= f->ViewRows; ++i) {
      if (Module1::SharpRows[static_cast<size_t>(i)]) continue;
      const int y = i * Module1::LineHeight + 5;
      bool staff = false;
      for (int16_t s : f->StaffLineY) staff = staff || (y >= s - 1 && y <= s + 2);
      if (!staff) return y;
    }
    return 0;
  }

  Form1* f = nullptr;
};

// Expected colours.
namespace colours {
inline constexpr int32_t White = 0x00FFFFFF;
inline constexpr int32_t BandFill = 0x00E7F1F8;
inline constexpr int32_t BandOutline = 0x00E0E0E0;
inline constexpr int32_t Grid = 0x00EDEDED;
inline constexpr int32_t Bar = 0x00FFCC44;
inline constexpr int32_t Black = 0;
inline constexpr int32_t TableauGreen = 0x00C0FFC0;
}  // namespace colours
