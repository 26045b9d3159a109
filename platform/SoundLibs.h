#pragma once
// The sound libraries' own diagnostics (ALSA, FluidSynth, PortAudio, mpg123, RtMidi) go to the
// logging category "mellora.sound", which is off by default: on machines without a sound card or
// sequencer they would print on every device look-up, and a broken SoundFont is reported to the
// user by the program itself. Turn them on with QT_LOGGING_RULES="mellora.sound.debug=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(soundLog)

namespace platform {

// Routes ALSA's and FluidSynth's log handlers into the category. Safe to call often.
void quietSoundLibraries();

}  // namespace platform
