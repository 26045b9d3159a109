#include "core/Form1.h"

void Form1::ClearAll() {}
void Form1::mNew_Click() {}
