#include "core/Form1.h"

void Form1::PlayAndStop_Click(int16_t Index) { (void)Index; }
void Form1::RewindBut_Click() {}
