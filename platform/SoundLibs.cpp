/*
 * Takes over the log output of ALSA, FluidSynth and GLib and passes it to soundLog.
 * quietSoundLibraries installs one callback for each library, and each callback drops its message
 * unless the category's debug level is on.
 */
#include "platform/SoundLibs.h"

#include <cstdarg>
#include <cstdio>
#include <initializer_list>

#include <alsa/asoundlib.h>
#include <fluidsynth.h>
#include <glib.h>

// Only critical messages by default, and the libraries' messages are logged below that.
Q_LOGGING_CATEGORY(soundLog, "mellora.sound", QtCriticalMsg)

namespace platform {
namespace {
void alsaLog(const char* file, int line, const char* function, int err, const char* fmt, ...) {
  if (!soundLog().isDebugEnabled()) return;
  char text[512];
  va_list args;
  va_start(args, fmt);
  // Cuts a message to 511 characters and the terminator.
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  qCDebug(soundLog, "ALSA %s:%d %s: %s (%d)", file ? file : "", line, function ? function : "", text, err);
}

void fluidLog(int level, const char* message, void*) {
  if (!soundLog().isDebugEnabled()) return;
  qCDebug(soundLog, "FluidSynth (%d): %s", level, message ? message : "");
}
// The SoundFont readers under FluidSynth report through GLib's log.
void glibLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  if (!soundLog().isDebugEnabled()) return;
  qCDebug(soundLog, "%s (%d): %s", domain ? domain : "GLib", static_cast<int>(level), message ? message : "");
}
}  // namespace

void quietSoundLibraries() {
  // The initializer of a local static runs once, even with several threads calling, so later calls
  // install nothing again.
  static const bool done = [] {
    snd_lib_error_set_handler(alsaLog);
    // FluidSynth keeps a separate log function for each level; one left out would keep its default
    // output.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, fluidLog, nullptr);
    // GLib calls this only for messages that no handler of their own domain takes.
    g_log_set_default_handler(glibLog, nullptr);
    return true;
  }();
  (void)done;
}

}  // namespace platform
