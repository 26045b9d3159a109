#include "core/Form1.h"

#include "core/mStopWatch.h"

Form1::Form1() : platform::Form(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setWindowTitle(QStringLiteral("Mellora J4"));
  MusicBox = new platform::PictureBox(this);
  MusicBox->setObjectName(QStringLiteral("MusicBox"));
  Beatbox = new platform::PictureBox(this);
  Beatbox->setObjectName(QStringLiteral("Beatbox"));
}

void Form1::Form_Load() {
  Module1::DimScoreArrays();
  Module1::BuildNoteNames();
  WatchIndex = mStopWatch::NewWatch();
}

void Form1::Form_Unload(int16_t& Cancel) {
  (void)Cancel;
  ClearNoteArrays();
}

void Form1::Command3_Click() { unloadForm(); }
