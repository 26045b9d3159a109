#include "platform/Synth.h"

#include "platform/Audio.h"
#include "platform/Prompts.h"
#include "platform/Settings.h"
#include "platform/SoundLibs.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <mutex>

#include <fluidsynth.h>

namespace platform::synth {
namespace {

const char* const kSoundFontFolder = "/usr/share/sounds/sf2/";
const char* const kSoundFontNames[] = {"default-GM.sf2", "FluidR3_GM.sf2", "TimGM6mb.sf2"};

void renderLocked(float* out, int frames);

class SynthSource : public audio::Source {
 public:
  void render(float* interleavedStereo, int frames) override { renderLocked(interleavedStereo, frames); }
};

struct State {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  std::mutex renderMutex;  // one renderer at a time: the audio thread or a direct render()
  int soundFontId = -1;
  QString soundFontPath;  // loaded, "" when silent
  QString choiceKey;      // the SoundFont choice last acted on, so a failing one is not retried per open
  bool warned = false;
  bool exitHookSet = false;
  SynthSource source;
};

// Never destroyed: shutdown() releases what it holds, at exit or earlier.
State& st() {
  static State* s = new State;
  return *s;
}

void renderLocked(float* out, int frames) {
  State& s = st();
  std::lock_guard<std::mutex> lock(s.renderMutex);
  if (s.synth && frames > 0) fluid_synth_write_float(s.synth, frames, out, 0, 2, out, 1, 2);
}

QString configuredSoundFont() {
  return GetSetting(QStringLiteral("Mellora J4 2.2.2"), QStringLiteral("Settings"), QStringLiteral("SoundFont"),
                    QString())
      .trimmed();
}

void warnOnce(State& s, const QString& configured, const QString& failedFile) {
  if (s.warned) return;
  s.warned = true;
  QString text;
  if (!configured.isEmpty()) {
    text = QStringLiteral("The built-in synthesizer could not load the SoundFont \"%1\", so it stays silent.\n\n"
                          "Check the setting \"SoundFont\", or install a General MIDI SoundFont with:\n"
                          "sudo apt-get install timgm6mb-soundfont")
               .arg(configured);
  } else if (!failedFile.isEmpty()) {
    text = QStringLiteral("The built-in synthesizer could not load the SoundFont \"%1\", so it stays silent.\n\n"
                          "Reinstall a General MIDI SoundFont with:\nsudo apt-get install timgm6mb-soundfont")
               .arg(failedFile);
  } else {
    text = QStringLiteral("The built-in synthesizer found no SoundFont, so it stays silent.\n\n"
                          "It looked for %1.\n\nInstall a General MIDI SoundFont with:\n"
                          "sudo apt-get install timgm6mb-soundfont")
               .arg(soundFontCandidates().join(QStringLiteral(", ")));
  }
  MsgBox(text, vbExclamation, QStringLiteral("Mellora J4"));
}

bool create(State& s) {
  if (s.synth) return true;
  quietSoundLibraries();
  s.settings = new_fluid_settings();
  if (!s.settings) return false;
  fluid_settings_setnum(s.settings, "synth.sample-rate", audio::kSampleRate);
  fluid_settings_setint(s.settings, "synth.threadsafe-api", 1);
  fluid_settings_setint(s.settings, "synth.cpu-cores", 1);
  fluid_synth_t* synth = new_fluid_synth(s.settings);
  if (!synth) {
    delete_fluid_settings(s.settings);
    s.settings = nullptr;
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(s.renderMutex);
    s.synth = synth;
  }
  if (!s.exitHookSet) {
    s.exitHookSet = true;
    std::atexit([] { shutdown(); });
  }
  return true;
}

void unloadSoundFont(State& s) {
  if (s.soundFontId >= 0) {
    fluid_synth_all_sounds_off(s.synth, -1);  // no voice goes on with the old samples
    fluid_synth_sfunload(s.synth, s.soundFontId, 1);
  }
  s.soundFontId = -1;
  s.soundFontPath.clear();
}

// Loads the chosen SoundFont when the choice differs from the one last acted on.
void loadSoundFont(State& s) {
  const QString configured = configuredSoundFont();
  QString found;
  for (const QString& candidate : soundFontCandidates()) {
    const QFileInfo info(candidate);
    if (info.isFile() && info.isReadable()) {
      found = candidate;
      break;
    }
  }
  const QString key = configured + QLatin1Char('\n') + found;
  if (key == s.choiceKey) return;
  s.choiceKey = key;
  unloadSoundFont(s);
  if (found.isEmpty()) {
    warnOnce(s, configured, QString());
    return;
  }
  int id = FLUID_FAILED;
  {
    StderrSilenced quiet;  // the readers of other formats complain on stderr about a broken file
    id = fluid_synth_sfload(s.synth, QFile::encodeName(found).constData(), 1);
  }
  if (id == FLUID_FAILED) {
    warnOnce(s, configured, found);
    return;
  }
  s.soundFontId = id;
  s.soundFontPath = found;
}

}  // namespace

QString deviceName() { return QStringLiteral("Mellora built-in synthesizer"); }

QStringList soundFontCandidates() {
  const QString configured = configuredSoundFont();
  if (!configured.isEmpty()) return {configured};
  QStringList list;
  for (const char* name : kSoundFontNames) list << QString::fromLatin1(kSoundFontFolder) + QLatin1String(name);
  return list;
}

bool prepare() {
  State& s = st();
  if (!create(s)) return false;
  loadSoundFont(s);
  audio::addSource(&s.source);
  return true;
}

bool hasSoundFont() { return st().soundFontId >= 0; }
QString loadedSoundFont() { return st().soundFontPath; }

void send(uint8_t status, uint8_t data1, uint8_t data2) {
  fluid_synth_t* synth = st().synth;
  if (!synth) return;
  const int ch = status & 0x0F;
  switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth, ch, data1); break;
    case 0x90:
      if (data2 == 0) fluid_synth_noteoff(synth, ch, data1);
      else fluid_synth_noteon(synth, ch, data1, data2);
      break;
    case 0xA0: fluid_synth_key_pressure(synth, ch, data1, data2); break;
    case 0xB0: fluid_synth_cc(synth, ch, data1, data2); break;
    case 0xC0: fluid_synth_program_change(synth, ch, data1); break;
    case 0xD0: fluid_synth_channel_pressure(synth, ch, data1); break;
    case 0xE0: fluid_synth_pitch_bend(synth, ch, data1 | (data2 << 7)); break;
    default:
      if (status == 0xFF) fluid_synth_system_reset(synth);
      break;
  }
}

void reset() {
  fluid_synth_t* synth = st().synth;
  if (!synth) return;
  for (int ch = 0; ch < 16; ++ch) {
    fluid_synth_cc(synth, ch, 64, 0);
    fluid_synth_cc(synth, ch, 123, 0);
  }
}

void render(float* interleavedStereo, int frames) {
  if (!st().synth) {
    std::fill(interleavedStereo, interleavedStereo + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
    return;
  }
  renderLocked(interleavedStereo, frames);
}

void shutdown() {
  State& s = st();
  audio::removeSource(&s.source);
  std::lock_guard<std::mutex> lock(s.renderMutex);
  if (s.synth) delete_fluid_synth(s.synth);
  if (s.settings) delete_fluid_settings(s.settings);
  s.synth = nullptr;
  s.settings = nullptr;
  s.soundFontId = -1;
  s.soundFontPath.clear();
  s.choiceKey.clear();
}

void resetSoundFontWarning() { st().warned = false; }

}  // namespace platform::synth
