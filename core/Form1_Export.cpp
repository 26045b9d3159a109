#include "core/Form1.h"

void Form1::MidiFile() {}
