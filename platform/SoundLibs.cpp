#include "platform/SoundLibs.h"

#include <cstdio>
#include <initializer_list>

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <fluidsynth.h>
#include <unistd.h>

namespace platform {
namespace {
void alsaQuiet(const char*, int, const char*, int, const char*, ...) {}
void fluidQuiet(int, const char*, void*) {}
}  // namespace

void quietSoundLibraries() {
  static const bool done = [] {
    snd_lib_error_set_handler(alsaQuiet);
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, fluidQuiet, nullptr);
    return true;
  }();
  (void)done;
}

StderrSilenced::StderrSilenced() {
  std::fflush(stderr);
  saved_ = dup(STDERR_FILENO);
  const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_ >= 0 && devnull >= 0) dup2(devnull, STDERR_FILENO);
  if (devnull >= 0) close(devnull);
}

StderrSilenced::~StderrSilenced() {
  std::fflush(stderr);
  if (saved_ >= 0) {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
}

}  // namespace platform
