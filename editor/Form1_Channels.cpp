#include "core/Form1.h"

void Form1::TrackSel_Click() {}
void Form1::Combo1_Click() {}
void Form1::Combo5_Click() {}
