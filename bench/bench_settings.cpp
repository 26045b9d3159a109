// Settings writes with 10 MB of other keys in the settings file: the cost of a write as the
// program makes it, of the save that follows at the next idle turn (and of a write saved on its
// own, as each write once was), and of opening and unloading the main window with its toolbars
// (each stores its place and choices).
#include <QApplication>
#include <QFile>
#include <cstdio>

#include "bench/BenchCommon.h"
#include "core/Form1.h"
#include "platform/Form.h"
#include "platform/Settings.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  bench::Studio studio(bench::Studio::Clock::Virtual);
  const QString app_ = QStringLiteral("Mellora J4 2.2.2");
  {
    QFile f(platform::settingsFilePath(app_));
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write("[Extra]\n");
    const QByteArray value(1000, '7');
    for (int i = 0; i < 10 * 1024; ++i) f.write("Key" + QByteArray::number(i) + "=" + value + "\n");
  }
  (void)GetSetting(app_, QStringLiteral("Settings"), QStringLiteral("Line_Height"));  // parsed once, as at start

  constexpr int kWrites = 200;
  double t0 = bench::wallSeconds();
  for (int i = 0; i < kWrites; ++i) SaveSetting(app_, QStringLiteral("Settings"), QStringLiteral("Bench %1").arg(i % 20), QString::number(i));
  const double writes = bench::wallSeconds() - t0;
  t0 = bench::wallSeconds();
  QCoreApplication::processEvents();  // the idle turn that saves them
  const double save = bench::wallSeconds() - t0;
  if (!QFile(platform::settingsFilePath(app_)).exists() || platform::settingsFileParses() > 1) return 1;
  // For comparison: a write saved on its own, as a store that writes through pays for each one.
  constexpr int kAlone = 5;
  t0 = bench::wallSeconds();
  for (int i = 0; i < kAlone; ++i) {
    SaveSetting(app_, QStringLiteral("Settings"), QStringLiteral("Alone"), QString::number(i));
    platform::flushSettings();
  }
  const double alone = (bench::wallSeconds() - t0) / kAlone;

  t0 = bench::wallSeconds();
  Form1* f = Form1::instance();
  if (!f) return 1;
  QCoreApplication::processEvents();
  const double open = bench::wallSeconds() - t0;
  t0 = bench::wallSeconds();
  Form1::unloadForm();
  platform::destroyPendingNow();
  QCoreApplication::processEvents();
  platform::flushSettings();
  const double unload = bench::wallSeconds() - t0;

  std::printf("settings_write_10mb: %.4f ms\n", writes / kWrites * 1000);
  std::printf("settings_idle_save_10mb: %.1f ms\n", save * 1000);
  std::printf("settings_write_saved_alone_10mb: %.1f ms\n", alone * 1000);
  std::printf("settings_open_main_window_10mb: %.1f ms\n", open * 1000);
  std::printf("settings_unload_all_windows_10mb: %.1f ms\n", unload * 1000);
  return 0;
}
