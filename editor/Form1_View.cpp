#include "core/Form1.h"

void Form1::Form_Resize() {}
void Form1::DrawNoteRuler() {}
