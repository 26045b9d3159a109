#include "core/Form1.h"

// The tablet's full repaint; the drawing itself comes with the rendering of the score.
void Form1::DrawNoteArray() { MusicBox->Refresh(); }

void Form1::DrawBeatArray() { Beatbox->Refresh(); }
