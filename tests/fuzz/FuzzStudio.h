#pragma once
// The studio a fuzz target drives windows in, made once per process: an offscreen application,
// settings and program folders in a temporary folder, scripted prompts and MIDI devices, the
// virtual clock and the null sink, as the tests have them.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/MidiOut.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompts.h"
#include "platform/Settings.h"
#include "platform/Windowing.h"

namespace fuzz {

struct Studio {
  Studio() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
    QDir(dir.path()).mkpath(QStringLiteral("settings"));
    QDir(dir.path()).mkpath(QStringLiteral("program"));
    QDir(dir.path()).mkpath(QStringLiteral("run"));
    platform::setSettingsFolder(dir.path() + QStringLiteral("/settings"));
    platform::setProgramFolder(dir.path() + QStringLiteral("/program"));
    platform::setRuntimeFolder(dir.path() + QStringLiteral("/run"));
    prompts = &platform::installScriptedPrompts();
    platform::virtualclock::enable(true);
    platform::audio::forceNullSink(true);
    platform::midi::installScripted({QStringLiteral("Synth"), QStringLiteral("Port 1")});
  }
  // Writes the input as a file in the studio's folder.
  QString write(const QString& name, const uint8_t* data, size_t size) const {
    const QString path = dir.path() + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
  }
  QApplication* app = nullptr;  // lives as long as the process
  QTemporaryDir dir;
  platform::ScriptedPrompts* prompts = nullptr;
};

}  // namespace fuzz
