#include "core/Form1.h"

void Form1::Form_Activate() {}
void Form1::Device_Click(int16_t Index) { (void)Index; }
void Form1::Command32_Click() {}
