#include "core/Form1.h"

void Form1::CenterToolbarIcons() {}
