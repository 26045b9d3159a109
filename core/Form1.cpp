#include "core/Form1.h"
#include "platform/Product.h"

#include "core/StartUp.h"
#include "core/modGeneral.h"
#include "core/mStopWatch.h"
#include "core/openerF.h"
#include "core/SetupToolbar.h"
#include "frame/Modwindow.h"
#include "platform/Clock.h"
#include "platform/MidiOut.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingKeys.h"
#include "platform/Settings.h"
#include "platform/Windowing.h"

#include <QDir>
#include <QPointer>

namespace {
// A missing key gives the default; a stored text that does not convert keeps the current value.
int settingInt(platform::SettingKeyId key, int current, std::optional<double> def = std::nullopt) {
  return platform::settingInt(key, def).value_or(current);
}
using platform::saveSetting;
using platform::settingFlag;
}  // namespace

// Shown in the task bar, so a minimized borderless window can always be brought back.
Form1::Form1() : platform::Form(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setWindowTitle(platform::ProductShortName);
  createTabletControls();
  createChannelLabels();
  createFrameControls();
  createMouseHandlers();
}

void Form1::Form_Load() {
  // 1.
  QDir::setCurrent(platform::programFolder());
  Busy = -1;
  SetupToolbar::forgetSongState();
  // 2.
  Module1::MelodyInstrument = static_cast<int16_t>(settingInt(platform::keys::Intrumentval, Module1::MelodyInstrument));
  Module1::PercussionInstrument = static_cast<int16_t>(settingInt(platform::keys::Intrumentval2, Module1::PercussionInstrument));
  Module1::CopyOneTrack = settingFlag(platform::keys::CopyonlyOneTrack, Module1::CopyOneTrack != 0) ? -1 : 0;
  // 3.
  Module1::MaxColumn = 1000;
  if (HScroll1) HScroll1->SetMax(Module1::MaxColumn);
  Module1::BarColumns = 8;
  // 4.
  Module1::LineHeight = static_cast<int16_t>(settingInt(platform::keys::LineHeight, Module1::LineHeight));
  // 5.
  Module1::DimScoreArrays();
  LastCell.fill(-1);
  LastInstrument.fill(-1);
  TrackInstrument.fill(0);
  DrumTrack.fill(0);
  DrumNote.fill(0);
  // 6., 7.
  TracksUsed = 1;
  ChordTracksUsed = 0;
  ClearAll();
  // 8., 9. The folder's short form is the folder itself here.
  Module1::SongsFolder = platform::joinPath(platform::programFolder(), QStringLiteral("\\Songs"));
  if (!modGeneral::FolderExists(Module1::SongsFolder) && !QDir().mkpath(Module1::SongsFolder)) Module1::SongsFolder.clear();
  Module1::DefaultFolder = Module1::OpenFolder = Module1::SaveFolder = Module1::SongsFolder;
  // 10., 11.
  NoteTrack = 0;
  for (int t = 0; t <= 11; ++t) Module1::ChannelVolume[static_cast<size_t>(t)] = 127;
  Module1::ChordInterval1 = 3;
  Module1::ChordInterval2 = 7;
  Module1::ChordInterval3 = 12;
  // 12.
  TrackSel_Click(0);
  // 13.
  ViewColumns = 39;
  ViewStart = 0;
  ViewEnd = 39;
  ViewTop = 42;
  ViewRows = Module1::LineHeight;
  ViewBottom = static_cast<int16_t>(42 + Module1::LineHeight);
  HScrollOffset = static_cast<int16_t>((39 + 1) / 2);
  VScrollOffset = static_cast<int16_t>((Module1::LineHeight + 1) / 2);
  StartMark = 0;
  Module1::SelectionStart = Module1::SelectionEnd = -1;
  BarLabelOffset = 40;
  Module1::Tempo = 100;
  Module1::CurrentTrack = 0;
  // 14. Reading the setup toolbar loads it, hidden.
  SetupToolbar& setup = SetupToolbar::get();
  for (int t = 0; t < Module1::TrackCount; ++t) TrackColours[static_cast<size_t>(t)] = setup.TrackColour(t);
  CurrentColour = TrackColours[0];
  PaleColours = PaleColourTable;
  // 15., 16.
  Module1::BuildNoteNames();
  DrawNoteRuler();
  // 17.
  Beatbox->setGeometry(MusicBox->x(), Beatbox->y(), MusicBox->width(), Beatbox->height());
  // 18., 19., 20.
  Module1::ShowPlayPosition = -1;
  WatchIndex = mStopWatch::NewWatch();
  CenterToolbarIcons();
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(207, 207, 207));
  setPalette(pal);
  setAutoFillBackground(true);
  // 21. A stored text that is not a truth value gives the "3D stylized" pictures.
  if (settingFlag(platform::keys::XPInterface, false)) {
    for (size_t i = 0; i < Winedge.size(); ++i) {
      Winedge[i]->SetPicture(Image2[i]->Picture());
      Winedge[i]->resize(20, 32);
    }
    TitleBarHeight = 33;
  } else {
    TitleBarHeight = 23;
  }
  // 22., 23., 24.
  Device_Click(0);
  Combo1_Click();
  Combo5_Click();
  Module1::TrackShown[0] = Module1::TrackShown[1] = -1;
  // 25.
  openerF::unloadForm();
  platform::DoEvents();
  // 26., 27. A stored number that does not convert leaves that side as it is; one beyond the
  // screens' area reads as the default.
  const QRect screen = platform::screenArea(this);
  const int screenW = screen.width() * 15, screenH = screen.height() * 15;
  Move(settingInt(platform::keys::Form1Left, Left()), settingInt(platform::keys::Form1Top, Top()),
       settingInt(platform::keys::Form1Width, Width(), screenW - 200),
       settingInt(platform::keys::Form1Height, Height(), screenH - 400));
  Module1::ShowPlayPosition = settingFlag(platform::keys::PlayingPosition, Module1::ShowPlayPosition != 0) ? -1 : 0;
  // 28. A window too narrow to work in comes back at a usable size at once.
  if (0.3 * screenW > Width()) {
    Move(500, 500, screenW - 1001, screenH - 1001);
    saveSetting(platform::keys::Form1Left, QString::number(Left()));
    saveSetting(platform::keys::Form1Top, QString::number(Top()));
    saveSetting(platform::keys::Form1Width, QString::number(Width()));
    saveSetting(platform::keys::Form1Height, QString::number(Height()));
  }
  // 29.
  Beatbox->setVisible(settingFlag(platform::keys::Percussion, !Beatbox->isHidden()));
  // 30., 31., 32.
  LayoutTitleBar();
  Modwindow::LayoutEdges3D(this, -1);
  platform::setWaitPointer(false);
  Show();
  // 33., 34.
  if (settingFlag(platform::keys::Form3, true)) SetupToolbar::get().ShowToolbar();
  Busy = 0;
}

void Form1::Form_Unload(int16_t& Cancel) {
  (void)Cancel;
  // The program ends from here on: no window loads again, not even for a loop that is still
  // running under this one and touches another window before it sees the stop.
  platform::endProgram();
  // Loops running under this window (a play, a strum, a wait) stop at their next test.
  Module1::Playing = 0;
  Module1::StopRequest = 0;
  Module1::CloseMidiOut();
  ClearNoteArrays();
  // The normal place of the window, also when it is maximized or minimized.
  const QRect g = platform::normalGeometry(this);
  saveSetting(platform::keys::Form1Left, QString::number(g.x() * 15));
  saveSetting(platform::keys::Form1Top, QString::number(g.y() * 15));
  saveSetting(platform::keys::Form1Width, QString::number(g.width() * 15));
  saveSetting(platform::keys::Form1Height, QString::number(g.height() * 15));
  saveSetting(platform::keys::Percussion, platform::boolToSetting(!Beatbox->isHidden()));
  Module1::DeleteMediaFiles();
  hide();
  // Every other window, in load order; each one's unload stores its own settings.
  platform::unloadOtherForms(this);
  platform::endProgram();
}

void Form1::Command3_Click() {
  midiOutClose(Module1::MidiOutHandle);
  unloadForm();
  platform::endProgram();
}
