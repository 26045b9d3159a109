// Stand-ins for the keyboard composer's entry points until its own file is part of the build.
#if !__has_include("synth/KeyComposer.h")
#include "synth/frmsynth.h"

void frmsynth::CreateComposerControls() {}
void frmsynth::Text2_Change() {}
void frmsynth::Text11_Change() {}
#endif
