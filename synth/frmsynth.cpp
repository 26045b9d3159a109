#include "synth/frmsynth.h"

#include <QDir>
#include <QTabWidget>
#include <cmath>

#include "core/FileHelpers.h"
#include "core/Form1.h"
#include "core/Module1.h"
#include "core/mStopWatch.h"
#include "core/modGeneral.h"
#include "frame/Modwindow.h"
#include "platform/ControlTable.h"
#include "platform/MidiOut.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingKeys.h"
#include "platform/Settings.h"
#include "platform/Windowing.h"
#include "recorder/Record.h"
#include "synth/ModSynth.h"

namespace {
constexpr int kPanelDeltaPx = 133;    // the lower panel's height, 2000 twips to the nearest pixel

void save(platform::SettingKeyId key, int value) { platform::saveSetting(key, QString::number(value)); }
}  // namespace

frmsynth::frmsynth() : platform::Form(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("frmsynth"));
  setWindowTitle(QStringLiteral("Mellora  Keyboard  v1.0"));
  resize(platform::twipsToPixels(9105), platform::twipsToPixels(5265));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(207, 207, 207));
  setPalette(pal);
  setAutoFillBackground(true);
  createToolbar();
  createKeyboard();
  createLowerPanel();
  createComposer();
  createTitleAndFrame();
}

void frmsynth::Form_Load() {
  // Steps that must succeed: a failure here ends the load and the window is never shown.
  const QString prog = platform::programFolder();
  Module1::SongsFolder = platform::joinPath(prog, QStringLiteral("\\Songs"));
  if (!modGeneral::FolderExists(Module1::SongsFolder) && !QDir().mkpath(Module1::SongsFolder)) {
    LoadFailed = true;
    return;
  }
  // Paths have no short form here; the folder is used as it stands.
  Module1::DefaultFolder = Module1::SongsFolder;
  Module1::OpenFolder = Module1::SongsFolder;
  Module1::SaveFolder = Module1::SongsFolder;
  // Key preview: the window's key handlers see every key first (installed with the window).
  // A stored device that is no number opens the default device.
  MidiDeviceId = static_cast<int32_t>(
      modGeneral::RoundHalfEven(platform::settingNumber(platform::keys::Devices).value_or(-1)));
  openOutputFromSetting();

  // From here on a step that fails is skipped.
  Picture5->SetBackColor(static_cast<int32_t>(0xC57111));
  Picture1->SetBackColor(static_cast<int32_t>(0xC57111));
  Picture2->SetBackColor(platform::RGB(207, 207, 207));
  CentreToolIcons();
  // The load layout: design widths, no scaling; key 43 ends at 8325 twips.
  {
    const float W = 345, B = 210;
    for (int i = 0; i < KeyCount; ++i) {
      KeyPlace k, b;
      if (i == 0) {
        k = {0, -15, W, 1800};
      } else if (isBlackKey(i)) {
        k = {KeyGeom[static_cast<size_t>(i - 1)].left + 120, -450, B, 1200};
      } else {
        const KeyPlace& p = KeyGeom[static_cast<size_t>(i - 1)];
        k = {p.left + p.width - 15, -15, W, 1800};
      }
      if (isBlackKey(i)) b = {k.left, 600, W - 30, 240};
      else b = {k.left + 15, 1125, W - 30, 240};
      PlaceKey(i, k);
      PlaceBox(i, b);
      RestoreKey(i);
      SetBoxEnabled(i, false);
    }
  }
  const KeyPlace& last = KeyGeom[KeyCount - 1];
  const int panelTwips = static_cast<int>(std::lround(last.left + last.width));
  Picture1->resize(platform::twipsToPixels(panelTwips), Picture1->height());
  Picture5->resize(platform::twipsToPixels(panelTwips + 300), Picture5->height());
  FillDeviceList();
  ModSynth::CentreForm(this);
  InitChannelSettings();
  const QString keyfile = platform::settingText(platform::keys::Keyfile);
  if (Module1::FileExists(keyfile) && keyfile.right(4) == QStringLiteral(".key")) OpenKeyScheme(keyfile);
  imgTitleMaxRestore->SetPicture(imgTitleMaximize->Picture());
  StopWatchSlot = mStopWatch::NewWatch();

  const QRect scr = platform::screenArea(this);
  const int sw = scr.width() * 15, sh = scr.height() * 15;
  // Stored geometry outside the screens' area reads as the default.
  if (auto v = platform::settingNumber(platform::keys::FormSWidth, sw - 200.0))
    Move(Left(), Top(), static_cast<int>(std::lround(*v)), Height());
  if (auto v = platform::settingNumber(platform::keys::FormSHeight, sh - 400.0))
    Move(Left(), Top(), Width(), static_cast<int>(std::lround(*v)));
  if (auto v = platform::settingNumber(platform::keys::FormSLeft))
    Move(static_cast<int>(std::lround(*v)), Top());
  if (auto v = platform::settingNumber(platform::keys::FormSTop))
    Move(Left(), static_cast<int>(std::lround(*v)));
  Module1::ShowPlayPosition =
      platform::settingFlag(platform::keys::PlayingPosition, Module1::ShowPlayPosition != 0) ? -1 : 0;
  if (static_cast<float>(0.3 * sw) > static_cast<float>(Width())) {
    Move(500, 500, sw - 1000, sh - 1000);
    save(platform::keys::FormSLeft, Left());
    save(platform::keys::FormSTop, Top());
    save(platform::keys::FormSWidth, Width());
    save(platform::keys::FormSHeight, Height());
  }
  if (auto v = platform::settingNumber(platform::keys::Volume)) {
    // Only a valid data byte goes out as the channel volume.
    NoteVolume = static_cast<int16_t>(std::clamp(modGeneral::RoundHalfEven(*v), 0.0, 127.0));
    midiOutShortMsg(Module1::MidiOutHandle,
                    static_cast<uint32_t>(NoteVolume) * 65536u + 0x07B0u + (static_cast<uint32_t>(ModSynth::SynthChannel) & 0x0Fu));
  }
  Modwindow::LayoutEdges3D(this, -1);
  if (Module1::MelodyInstrumentName.isEmpty()) {
    if (auto v = platform::settingNumber(platform::keys::Intrumentval))
      Module1::MelodyInstrument = static_cast<int16_t>(modGeneral::RoundHalfEven(*v));
    Module1::MelodyInstrumentName = platform::settingText(platform::keys::InstName);
    midiOutShortMsg(Module1::MidiOutHandle, static_cast<uint32_t>(Module1::MelodyInstrument) * 256u + 0xC0u +
                                                (static_cast<uint32_t>(ModSynth::SynthChannel) & 0x0Fu));
    LblInstrument->SetCaption(Module1::MelodyInstrumentName);
    LblInstrument->setText(Module1::MelodyInstrumentName);
  }
  Text14->SetText(QString::number(panelTwips));
  ResetColors();
}

void frmsynth::Form_Unload(int16_t& Cancel) {
  (void)Cancel;
  hide();
  if (LoadFailed) return;
  cMetronome1->StopMetronome();  // no click after the end
  midiOutReset(Module1::MidiOutHandle);
  Module1::CloseMidiOut();
  save(platform::keys::FormSLeft, Left());
  save(platform::keys::FormSTop, Top());
  save(platform::keys::FormSWidth, Width());
  save(platform::keys::FormSHeight, Height());
  // The scheme loaded last, where it was read; with none, the design scheme's name.
  platform::saveSetting(platform::keys::Keyfile,
                        !KeySchemePath.isEmpty() ? KeySchemePath
                                                 : platform::joinPath(platform::programFolder(), QStringLiteral("\\") + Label3->Caption()));
  // Every other window goes too, the main window included, which ends the program.
  platform::unloadOtherForms(this);
}

void frmsynth::Cmd2_Click(int16_t Index) {
  switch (Index) {
    case 1:
      CmdEdit_Click();
      break;
    case 2:
      midiOutReset(Module1::MidiOutHandle);
      break;
    case 6:
      Hide();
      if (Form1* f1 = Form1::instance()) f1->Show();
      break;
    case 5:
      Record::OpenForKeyboard();  // only the keyboard can be recorded from here
      break;
    case 3: {
      const QString prog = platform::programFolder();
      QDir::setCurrent(prog);
      Module1::ShowHelpFile(platform::joinPath(prog, QStringLiteral("\\mellora.chm")));
      break;
    }
    case 4:
      unloadForm();
      platform::endProgram();
      break;
    default:
      break;
  }
}

void frmsynth::CmdEdit_Click() {
  if (!Picture2->isHidden()) {
    Picture2->hide();
    resize(width(), height() - kPanelDeltaPx);
  } else {
    resize(width(), height() + kPanelDeltaPx);
    Picture2->show();
  }
  Modwindow::LayoutEdges3D(this, -1);
  Form_Resize();
}

