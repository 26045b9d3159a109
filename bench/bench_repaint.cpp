// Full repaint of the tablet (notes, tableau, ruler) with a dense 13-track score in a 1920 x 1080
// main window, and from the same run a reference that shows this machine's speed: a plain fill
// and copy of a 1920 x 1080 image. The ratio of the two medians compares across machines.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/BenchCommon.h"
#include "core/Form1.h"
#include "core/Module1.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompts.h"
#include "platform/Settings.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  bench::Studio studio(bench::Studio::Clock::Virtual);

  Form1* f = Form1::instance();
  if (!f) return 1;
  using Module1::NoteArray;
  // Every track busy: notes of one to four columns with no rests, chords on every fifth note.
  for (int t = 0; t < 13; ++t) {
    int c = 0, k = t;
    while (c <= Module1::MaxColumn) {
      const int len = 1 + (k % 4);
      const int row = t >= 8 ? 42 + (k % 4) : 40 + (k * 7 + t * 5) % 48;
      for (int j = 0; j < len && c + j <= Module1::MaxColumn; ++j) {
        NoteArray.set(t, c + j, static_cast<int16_t>(j == 0 ? row : row + Module1::HoldOffset));
        if (t < 8) Module1::PolyArray.set(t + 1, c + j, static_cast<int16_t>(k % 5 == 0 ? 1 : 0));
      }
      c += len;
      ++k;
    }
  }
  for (auto& s : Module1::TrackShown) s = -1;
  Module1::CurrentTrack = 3;
  Module1::SelectionStart = 20;
  Module1::SelectionEnd = 60;
  f->StartMark = 10;
  f->resize(1920, 1080);
  f->Form_Resize();
  f->Beatbox->resize(f->Beatbox->width(), 48);

  std::vector<double> ms;
  QElapsedTimer timer;
  for (int i = 0; i < 200; ++i) {
    timer.start();
    f->DrawNoteArray();
    f->DrawBeatArray();
    f->DrawNoteRuler();
    ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(ms.begin(), ms.end());

  // The reference: fill one full-screen image and copy it into another, as a repaint must at least.
  QImage source(1920, 1080, QImage::Format_RGB32), target(1920, 1080, QImage::Format_RGB32);
  std::vector<double> ref;
  for (int i = 0; i < 200; ++i) {
    timer.start();
    source.fill(QColor(207, 207, 207 - (i & 1)));
    {
      QPainter p(&target);
      p.drawImage(0, 0, source);
    }
    ref.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(ref.begin(), ref.end());
  const double median = ms[ms.size() / 2], refMedian = ref[ref.size() / 2];

  std::printf("repaint_median: %.3f ms\n", median);
  std::printf("repaint_max: %.3f ms\n", ms.back());
  std::printf("repaint_reference_median: %.3f ms\n", refMedian);
  std::printf("repaint_ratio: %.2f x\n", refMedian > 0 ? median / refMedian : 0.0);
  Form1::unloadForm();
  platform::destroyPendingNow();
  return 0;
}
