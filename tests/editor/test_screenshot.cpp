// A picture of the main window with the tutorial's sample 104 on the tablet. Disabled: run it by
// hand through tests/screenshots/main_window.sh, which names the picture file.
#include <QApplication>
#include <QStringList>

#include "platform/Clock.h"
#include "tests/editor/tablet_fixture.h"

namespace {
void fill(int t, const char* cells, int16_t instrument) {
  const QStringList list = QString::fromLatin1(cells).split(QLatin1Char(','));
  for (int c = 0; c < list.size(); ++c) {
    const int16_t v = static_cast<int16_t>(list[c].toInt());
    Module1::NoteArray.set(t, c, v);
    Module1::InstrumentArray.set(t, c, v == -1 ? 0 : instrument);
  }
}
}  // namespace

TEST_F(TabletTest, DISABLED_MainWindowWithSample104) {
  const QString out = qEnvironmentVariable("MELLORA_SCREENSHOT");
  ASSERT_FALSE(out.isEmpty()) << "set MELLORA_SCREENSHOT to the picture's path";
  fill(0, "60,60,60,60,58,58,58,58,60,60,60,60,62,62,62,62,63,63,63,63,60,1060,1060,58,1058,62,1062,63,65,67,1067,"
          "1067,1067,1067,1067,1067,1067", 24);
  fill(1, "63,1063,1063,1063,62,1062,1062,1062,63,1063,1063,1063,65,1065,1065,1065,67,1067,1067,1067,65,1065,1065,"
          "63,1063,67,1067,67,68,70,1070,1070,1070,1070,1070,1070,1070", 24);
  fill(2, "67,1067,1067,1067,65,1065,1065,1065,67,1067,1067,1067,68,1068,1068,1068,70,1070,1070,1070,68,1068,1068,"
          "67,1067,70,1070,72,74,75,1075,1075,1075,1075,1075,1075,1075", 24);
  QString drums;
  for (int i = 0; i < 9; ++i) drums += QStringLiteral("56,-1,-1,55,");
  drums += QStringLiteral("56");
  fill(8, drums.toLatin1().constData(), 128);
  Module1::TrackShown[2] = -1;
  Module1::PolyArray.set(1, 8, 1);  // one chord mark, to show a ring
  Module1::SelectionStart = 24;
  Module1::SelectionEnd = 27;
  f->StartMark = 16;
  f->Beatbox->resize(f->Beatbox->width(), 36);
  f->Show();
  layout(1000, 620);
  f->Beatbox->resize(f->Beatbox->width(), 36);
  f->DrawBeatArray();
  for (int i = 0; i < 20; ++i) platform::DoEvents();
  ASSERT_TRUE(f->grab().save(out));
  // The ruler and the tablet's top left corner, four times enlarged, to read the names.
  const QRect corner(f->PicX->mapTo(f, QPoint(0, 0)), QSize(200, 180));
  ASSERT_TRUE(f->grab(corner).scaled(800, 720).save(out + QStringLiteral(".corner.png")));
}
