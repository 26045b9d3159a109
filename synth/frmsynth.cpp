#include "synth/frmsynth.h"

#include "core/Module1.h"
#include "frame/Modwindow.h"
#include "frame/Skin.h"
#include "platform/MidiOut.h"

#include <QPointer>

frmsynth::frmsynth() : platform::Form(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setWindowTitle(QStringLiteral("Mellora J4 Keyboard"));
  resize(640, 260);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(207, 207, 207));
  setPalette(pal);
  setAutoFillBackground(true);
  Image1 = new platform::ImageBox(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setScaledContents(true);
  Image1->SetPicture(Skin::TitleBackground(QSize(200, 17)));
  Image1->setGeometry(20, 6, width() - 40, 17);
  Image1->setToolTip(QStringLiteral("Move"));
  Image1->setCursor(Qt::SizeAllCursor);
  Image1->MouseDown = [this](int, int, float, float) { Modwindow::DragForm(this); };
  lblTitle = new platform::Label(this);
  lblTitle->SetCaption(QStringLiteral("Keyboard"));
  lblTitle->setText(lblTitle->Caption());
  lblTitle->setStyleSheet(QStringLiteral("color: rgb(128, 255, 255); background: transparent; font-weight: bold;"));
  lblTitle->move(30, 7);
  lblTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
  imgTitleClose = new platform::ImageBox(this);
  imgTitleClose->setObjectName(QStringLiteral("imgTitleClose"));
  imgTitleClose->SetPicture(Skin::TitleButtonPicture(Skin::TitleButton::Close));
  imgTitleClose->setGeometry(width() - 38, 8, 13, 13);
  imgTitleClose->setToolTip(QStringLiteral("Close"));
  imgTitleClose->setCursor(Qt::PointingHandCursor);
  imgTitleClose->Click = [this] { imgTitleClose_Click(); };
}

void frmsynth::Form_Load() { Modwindow::SetRoundRegion(this); }

void frmsynth::Form_Unload(int16_t& Cancel) {
  (void)Cancel;
  hide();
  midiOutReset(Module1::MidiOutHandle);
  Module1::CloseMidiOut();
  // Every other window goes too, the main window included, which ends the program.
  platform::unloadOtherForms(this);
}

void frmsynth::imgTitleClose_Click() { unloadForm(); }
