/*
 * Builds the setup window and turns what is done in it into changes of the shared song state in
 * Module1, of the stored settings and of the main window. The constructor creates the controls and
 * connects their handlers, and Form_Load then fills them from the settings, the MIDI device list
 * and the song state kept by the last unload. Most handlers follow one path: check the input,
 * write Module1 or a setting, then call Form1 so that the score or the device follows. Setting a
 * control from code can run the same handler as a click, so the order of assignments matters
 * throughout. Tracks are numbered 0 to 12, with 0 to 7 for melody, 8 and 10 to 12 for percussion,
 * and 9 unused.
 */
#include "frame/Form3.h"

#include "core/Form1.h"
#include "core/Module1.h"
#include "core/modGeneral.h"
#include "frame/FrmInst.h"
#include "frame/Modwindow.h"
#include "frame/Skin.h"
#include "platform/ControlTable.h"
#include "platform/MidiOut.h"
#include "platform/Prompts.h"
#include "platform/SettingKeys.h"
#include "platform/Settings.h"
#include "platform/Windowing.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <cmath>

namespace {

// Height of a tab in pixels; with the pane's edge the pages start 240 twips below the tab control's top.
const int TabRowHeight = 16;

// Style sheets need colours as text: QColor::name gives the form #rrggbb, so RGB(192, 255, 192)
// becomes #c0ffc0.
QString css(int32_t c) { return platform::toQColor(c).name(); }

const int32_t PaleGreen = platform::RGB(192, 255, 192);

// "Devices" as this window reads it: 0 when missing, beyond the ids or no number.
int32_t storedDevice() { return platform::settingInt(platform::keys::Devices, 0).value_or(0); }

// A check box drawn as a push button that stays down while checked.
void buttonStyle(QWidget* w, int32_t back) {
  // The indicator is shrunk to nothing, so the border alone carries the checked state here: outset
  // while up, inset while down.
  w->setStyleSheet(QStringLiteral("QCheckBox, QRadioButton { background: %1; color: black; border: 2px outset #c0c0c0;"
                                  " padding-left: 4px; }"
                                  " QCheckBox:checked, QRadioButton:checked { border: 2px inset #404040; }"
                                  " QCheckBox:disabled, QRadioButton:disabled { color: #808080; }"
                                  " QCheckBox::indicator, QRadioButton::indicator { width: 0px; height: 0px; border: none; image: none; }")
                       .arg(css(back)));
}

void blackGreen(QWidget* w) {
  w->setStyleSheet(QStringLiteral("background: black; color: %1;").arg(css(PaleGreen)));
}

// The dot that marks the selected track's hide box. The ellipse is 8 pixels across in a 9 pixel
// image because the one pixel pen needs the extra room at the right and bottom edges.
QImage markerGlyph() {
  QImage img(9, 9, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0, 0, 128));
  p.setPen(Qt::white);
  p.drawEllipse(0, 0, 8, 8);
  return img;
}

// Channel number the main window shows for a track.
int channelNumber(int track) { return track <= 9 ? track + 1 : track; }

// The leading number of a typed text, rounded half to even; 0 when none (or beyond 16 bits).
int16_t typedNumber(const QString& text) { return modGeneral::ValToInt16(text).value_or(0); }

}  // namespace

// The order is part of the song data: entry n is stored in the score as chord type n + 1 and picks
// row n of ChordIntervals, with type 0 meaning no chord. Moving an entry would change what stored
// types mean.
QStringList Form3::ChordTypeList() {
  return {QStringLiteral("Major (4 note chord: 5C 5E 5G 6C )"),
          QStringLiteral("Minor (4 note chord: 5C 5D#  5G 6C )"),
          QStringLiteral("Major 7th (4 note chord: 5C 5E 5G  5B )"),
          QStringLiteral("Minor 7th (4 note chord: 5C 5D# 5G 5A# )"),
          QStringLiteral("Minor 7th -5 (4 note chord: 5C 5D 5F# 5A# )"),
          QStringLiteral("2 Octave combo (2 notes: 5C 4C )"),
          QStringLiteral("3 Octave combo (3 notes: 5C 4C 6C )")};
}

// Containers are built before the rows that name them as parent, and start values are set before
// the handlers are connected where a handler would act on them. Both orders must survive when
// controls are added.
Form3::Form3() : platform::Form(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Setup"));
  resize(platform::twipsToPixels(DesignWidth), platform::twipsToPixels(DesignHeight));
  // The whole bare surface drags the window, so it shows the move cursor; the close mark and the
  // tab control set the arrow again for themselves.
  setCursor(Qt::SizeAllCursor);
  QFont f = font();
  f.setPointSizeF(7.5);
  setFont(f);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);

  using namespace platform::rows;
  // Places below the tabs are the designer's, measured from the tab control's top, less its tab row.
  const int tabRow = 240;
  platform::buildControls(this, {
      image("Image1", {}, {0, 0, DesignWidth, DesignHeight}, Image1).tip("Move"),
      image("imgTitleClose", {}, {105, 150, 195, 195}, imgTitleClose).tip("Close"),
      hiddenImage("Image3", Image3),
      control(Kind::Tabs, "SSTab1", {}, {405, 240, 6900, 1620}, SSTab1),
      page("SSTab1Page0", "SSTab1", "Channels, Instruments"),
      page("SSTab1Page1", "SSTab1", "Polyphonics"),
      page("SSTab1Page2", "SSTab1", "Setup"),
      // Tab 0: channel buttons, hide boxes and the instrument labels of both groups.
      group("Frame(0)", "SSTab1Page0", {165, 255 - tabRow, 3300, 1275}, "Channels: Melody Group", Frame[0]),
      group("Frame(1)", "SSTab1Page0", {3570, 255 - tabRow, 3180, 1275}, "Channels: Percussion Group", Frame[1]),
  });
  // The background picture covers the whole design area and takes the presses meant for the form,
  // so it has to start the drag itself. Without this, only mousePressEvent and mouseMoveEvent
  // would do so.
  Image1->MouseDown = [this](int, int, float, float) { dragWindow(); };
  imgTitleClose->SetPicture(Skin::ToolWindowCloseGlyph());
  imgTitleClose->setCursor(Qt::ArrowCursor);
  imgTitleClose->Click = [this] { imgTitleClose_Click(); };
  Image3->SetPicture(markerGlyph());
  SSTab1->setCursor(Qt::ArrowCursor);
  // The designer's tab row is 240 twips high: a taller one would push the pages' lower edge,
  // the frames and the volume slider out of the pane.
  SSTab1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { height: %1px; }").arg(TabRowHeight));

  // Left edges in twips, indexed by track. Entry 9 only fills the gap, so that the array index
  // stays equal to the track number; its button and hide box are built but hidden.
  static const int buttonX[13] = {195, 525, 855, 1185, 1515, 1845, 2175, 2505, 405, 405, 735, 1065, 1395};
  static const char* const captions[13] = {"1", "2", "3", "4", "5", "6", "7", "8", "1", "", "2", "3", "4"};
  static const char* const tips[13] = {"Channel 1", "Channel 2", "Channel 3", "Channel 4", "Channel 4",
                                       "Channel 5", "Channel 6", "Channel 7", "Percussion Channel 1", "",
                                       "Percussion Channel 2", "Percussion Channel 3", "Percussion Channel 4"};
  QFont small(QStringLiteral("Sans Serif"));
  small.setPointSizeF(6.75);
  small.setBold(true);
  for (size_t i = 0; i < TrackSel.size(); ++i) {
    const QString frame = i < 8 ? QStringLiteral("Frame(0)") : QStringLiteral("Frame(1)");
    const bool unused = i == 9;
    platform::buildControls(this, {
        option(QStringLiteral("TrackSel(%1)").arg(i), frame, {buttonX[i], 240, i == 5 ? 345 : 330, 300}, captions[i],
               TrackSel[i])
            .tip(tips[i])
            .hidden(unused),
        checkBox(QStringLiteral("TrackHide(%1)").arg(i), frame, {buttonX[i] + 15, 240 + 315, 330, 300}, {},
                 TrackHide[i])
            .tip(i != 1 ? "Hide this channel" : "")
            .disabled()
            .hidden(unused),
    });
    TrackSel[i]->setFont(small);
    TrackSel[i]->setCursor(Qt::UpArrowCursor);
    buttonStyle(TrackSel[i], ChannelColors[i]);
    // The filter takes the mouse events before the button does and turns them into the
    // TrackSel_Mouse calls, with the track as index.
    TrackSel[i]->installEventFilter(this);
    const auto idx = static_cast<int16_t>(i);
    if (i == 0) TrackSel[i]->SetValue(true);  // down at design, before it has a handler
    TrackSel[i]->Click = [this, idx] { TrackSel_Click(idx); };
    // White stands for a shown track; TrackHide_Click turns the box black while the track is
    // hidden. The boxes start disabled, and TrackSel_Click enables them except for the selected
    // track.
    buttonStyle(TrackHide[i], platform::RGB(255, 255, 255));
    TrackHide[i]->Click = [this, idx] { TrackHide_Click(idx); };
  }
  platform::buildControls(this, {
      label("LblInst1", "Frame(0)", {150, 900, 2370, 300}, {}, LblInst1),
      label("LblInst2", "Frame(1)", {165, 900, 2370, 300}, {}, LblInst2),
      button("Command2", "Frame(0)", {150 + 2370 + 60, 900, 435, 300}, "Inst", Command2),
      button("Command3", "Frame(1)", {165 + 2370 + 60, 900, 435, 300}, "Inst", Command3),
      // Tab 1: chord boxes, strum boxes and the chord type list.
      panel("ChordPanel", "SSTab1Page1", {90, 330 - tabRow, 6690, 1170}),
      label("ChannelCaption", "ChordPanel", {60, 60, 1400, 300}, "Channel >"),
      label("StrummingCaption", "ChordPanel", {60, 360, 1400, 300}, "Strumming >"),
      label("ChordCaption", "ChordPanel", {60, 750, 1400, 300}, "Channel Chord >"),
  });
  for (platform::Label* l : {LblInst1, LblInst2}) blackGreen(l);
  LblInst1->DblClick = [this] { LblInst1_DblClick(); };
  LblInst2->DblClick = [this] { LblInst2_DblClick(); };
  Command2->Click = [this] { Command2_Click(); };
  Command3->Click = [this] { Command3_Click(); };
  // Both boxes of a channel share one left edge, so the strum box stands below its chord box: k =
  // 3 puts them at 1500 + 3 * 375 = 2625 twips with the caption 4.
  for (size_t k = 0; k < Ch.size(); ++k) {
    const int left = 1500 + 375 * static_cast<int>(k);
    const QString number = QString::number(k + 1);
    platform::buildControls(this, {
        checkBox(QStringLiteral("Ch(%1)").arg(k), "ChordPanel", {left, 60, 375, 270}, number, Ch[k]),
        checkBox(QStringLiteral("Chkstrum(%1)").arg(k), "ChordPanel", {left, 360, 375, 270}, number, Chkstrum[k]),
    });
    for (platform::CheckBox* b : {Ch[k], Chkstrum[k]}) buttonStyle(b, ChannelColors[k]);
    const auto idx = static_cast<int16_t>(k);
    Ch[k]->Click = [this, idx] { Ch_Click(idx); };
  }
  platform::buildControls(this, {
      control(Kind::ComboBox, "Combo3", "ChordPanel", {1500, 750, 3405, 315}, Combo3),
      // Tab 2: device, staff height, tempo and channel volume.
      panel("SetupPanel", "SSTab1Page2", {75, 285 - tabRow, 6675, 1200}),
      label("DeviceCaption", "SetupPanel", {240, 90, 2000, 255}, "Midi Device"),
      control(Kind::ComboBox, "Combo2", "SetupPanel", {240, 360, 2535, 315}, Combo2),
      label("StaffCaption", "SetupPanel", {2900, 330, 1000, 255}, "Staff Height"),
      textBox("Text3", "SetupPanel", {3120, 600, 420, 300}, {}, Text3),
      control(Kind::VScrollBar, "VScroll1", "SetupPanel", {3540, 600, 195, 300}, VScroll1),
      label("TempoCaption", "SetupPanel", {4000, 90, 1900, 255}, "Tempo     < Slow  |  Fast >"),
      label("TempoLabel", "SetupPanel", {6050, 90, 500, 255}, "100", TempoLabel).tip("Tempo (playing speed)"),
      panel("TempoPanel", "SetupPanel", {4000, 360, 1665, 255}),
      label("Label12", "TempoPanel", {15, 105, 1590, 60}, {}, Label12),
      label("LblTempoPtr", "TempoPanel", Unplaced, {}, LblTempoPtr),
      label("LblTempo", "TempoPanel", {0, 0, 1620, 900}, {}, LblTempo).tip("Note Volume"),
      label("Label15", "SetupPanel", {4000, 690, 1500, 255}, "Channel Volume", Label15),
      label("Label2", "SetupPanel", {5500, 690, 600, 255}, "127", Label2),
      panel("VolumePanel", "SetupPanel", {4000, 930, 645, 270}),
      label("Label13", "VolumePanel", {15, 105, 555, 60}, {}, Label13),
      label("lblVolumePtr", "VolumePanel", Unplaced, {}, lblVolumePtr),
      label("lblVolume", "VolumePanel", {-15, 0, 600, 915}, {}, lblVolume).tip("Note Volume"),
  });
  blackGreen(Combo3);
  Combo3->Click = [this] { Combo3_Click(); };
  Combo2->setPlaceholderText(QStringLiteral("MIDI Mapper"));
  blackGreen(Combo2);
  Combo2->Click = [this] { Combo2_Click(); };
  Text3->setMaxLength(5);
  blackGreen(Text3);
  Text3->Change = [this] { Text3_Change(); };
  Text3->LostFocus = [this] { Text3_LostFocus(); };
  // The up arrow raises the height: the bar runs from 16 at the top to 4 at the bottom.
  VScroll1->SetMin(16);
  // Minimum, maximum and value are set while Change is still empty, so building the bar neither
  // writes the text box nor stores a staff height.
  VScroll1->SetMax(4);
  VScroll1->SetValue(4);
  VScroll1->Change = [this] { VScroll1_Change(); };
  // Every assignment sets the tempo, also one that repeats the caption shown.
  TempoLabel->changeOnEveryAssignment = true;
  TempoLabel->Change = [this] { TempoLabel_Change(); };
  for (platform::Label* bar : {Label12, Label13}) bar->setStyleSheet(QStringLiteral("background: #808080;"));
  for (platform::Label* thumb : {LblTempoPtr, lblVolumePtr})
    thumb->setStyleSheet(QStringLiteral("background: #404040; border-radius: 3px;"));
  for (platform::Label* press : {LblTempo, lblVolume}) press->setCursor(Qt::PointingHandCursor);
  // The mouse handlers sit on the wide press areas and not on the thumbs, so a press anywhere
  // along a slider moves its thumb there.
  LblTempo->MouseDown = [this](int b, int s, float x, float y) { LblTempo_MouseDown(b, s, x, y); };
  LblTempo->MouseMove = [this](int b, int s, float x, float y) { LblTempo_MouseMove(b, s, x, y); };
  LblTempo->MouseUp = [this](int b, int s, float x, float y) { LblTempo_MouseUp(b, s, x, y); };
  lblVolume->MouseDown = [this](int b, int s, float x, float y) { lblVolume_MouseDown(b, s, x, y); };
  lblVolume->MouseMove = [this](int b, int s, float x, float y) { lblVolume_MouseMove(b, s, x, y); };
  lblVolume->MouseUp = [this](int b, int s, float x, float y) { lblVolume_MouseUp(b, s, x, y); };
  // The rows above leave both thumbs unplaced; these calls give them their first geometry from
  // TempoPtrLeft and VolumePtrLeft.
  placeTempoThumb();
  placeVolumeThumb();

  imgTitleClose->raise();
  SSTab1->setCurrentIndex(0);
}

// ---- Window

void Form3::setTopmost(bool on) { Modwindow::SetTopmost(this, on ? -1 : 0); }

// Reached from the background picture as well as from the form's own press and move events.
void Form3::dragWindow() { Modwindow::DragForm(this); }

void Form3::mousePressEvent(QMouseEvent* e) {
  (void)e;
  dragWindow();
}

// A move with the left button still down starts the drag as a press does; moves without it are
// ignored.
void Form3::mouseMoveEvent(QMouseEvent* e) {
  if (e->buttons() & Qt::LeftButton) dragWindow();
}

// Runs in a fixed order: position, device list, chord types, chord and strum boxes, track, tempo,
// instrument names. The boxes come after the chord type so that selecting the type does not act on
// restored check marks.
void Form3::Form_Load() {
  // While this is nonzero, Combo1_Click and Combo5_Click return at once and no instrument choice
  // goes to the main window.
  Loading = -1;
  // A staff height outside 4..16 cannot be shown: the default takes its place.
  if (Module1::LineHeight < 4 || Module1::LineHeight > 16) Module1::LineHeight = 8;
  Text3->SetText(QString::number(Module1::LineHeight));
  Module1::BarColumns = 8;
  {
    // The key's range is what the staff can show; anything else reads as the default.
    Module1::LineHeight = static_cast<int16_t>(platform::settingInt(platform::keys::LineHeight).value_or(8));
    platform::saveSetting(platform::keys::LineHeight, QString::number(Module1::LineHeight));
  }
  {
    int sw = 0, sh = 0;
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
      // Positions are kept in twips, at 15 to the pixel: a screen of 1920 by 1080 pixels counts as
      // 28800 by 16200.
      sw = s->geometry().width() * 15;
      sh = s->geometry().height() * 15;
    }
    // The default place is centred across the screen, with the lower edge 400 twips above the
    // bottom. Left and top fall back to it separately, so one unusable value does not discard the
    // other.
    const int defLeft = sw / 2 - Width() / 2, defTop = sh - Height() - 400;
    Move(platform::settingInt(platform::keys::Form3Left, defLeft).value_or(defLeft),
         platform::settingInt(platform::keys::Form3Top, defTop).value_or(defTop));
  }
  Loading = 0;

  DeviceCount = static_cast<int32_t>(midiOutGetNumDevs());
  Combo2->Clear();
  Combo2->SetText(QStringLiteral("MIDI Mapper"));  // shown as text only: the list is still empty
  Combo2->AddItem(QStringLiteral("MIDI Mapper"));
  // One entry per device, also when its name cannot be read: entry d + 1 must stay device d.
  for (int32_t d = 0; d < DeviceCount; ++d) {
    MidiOutCaps caps;
    midiOutGetDevCaps(d, caps);
    Combo2->AddItem(caps.szPname);
  }
  SavedDevice = storedDevice();
  // Device ids start at -1 for the mapper and list entries at 0, hence the + 1: saved device 1
  // selects entry 2. An id beyond the list selects nothing, and Form_Unload then leaves the stored
  // device as it is.
  if (SavedDevice >= -1 && SavedDevice + 1 < Combo2->ListCount()) Combo2->SetListIndex(SavedDevice + 1);

  // Starting values for the chord intervals; Combo3_Click replaces them with the row of the chosen
  // chord type.
  Module1::ChordInterval1 = 3;
  Module1::ChordInterval2 = 7;
  Module1::ChordInterval3 = 12;
  // A reload takes the song's state back from the unload; the first load starts afresh.
  const SongState song = kept_.value_or(SongState{});
  // The kept state serves this one load; Form_Unload fills it anew.
  kept_.reset();
  Combo3->Clear();
  for (const QString& c : ChordTypeList()) Combo3->AddItem(c);
  Combo3->SetListIndex(song.chordType);  // no chord box is checked yet: no row is rewritten
  // The boxes only show what the score already holds: their handlers would rewrite whole rows.
  for (size_t i = 0; i < Ch.size(); ++i) {
    for (platform::CheckBox* b : {Ch[i], Chkstrum[i]}) {
      // Ch_Click would give all columns of a row the one type now selected in Combo3, and so
      // flatten a row whose chord types differ from column to column. The handler is put back
      // right after the assignment.
      const platform::Handler click = b->Click;
      b->Click = nullptr;
      b->SetValue(b == Ch[i] ? song.chord[i] : song.strum[i]);
      b->Click = click;
    }
  }

  // Takes the same way as a mouse press, with button code 1. Loading must be 0 again by now, or
  // the instrument calls made by TrackSel_Click would be dropped.
  TrackSel_MouseDown(song.track, 1, 0, 0, 0);

  Module1::Tempo = song.tempo;
  TempoLabel->SetCaption(QString::number(song.tempo));

  FrmInst* picker = FrmInst::instance();
  if (picker) {
    const QString melody = picker->LstInstruments->List(Module1::MelodyInstrument);
    if (!melody.isEmpty()) LblInst1->SetCaption(melody);
    // Percussion instruments are numbered from 128 but their list starts at entry 0, so instrument
    // 163 is entry 35. An empty name leaves the caption as it was.
    const QString drum = picker->LstInstruments2->List(Module1::PercussionInstrument - 128);
    if (!drum.isEmpty()) LblInst2->SetCaption(drum);
  }

  Modwindow::SkinToolWindow(this, -1);
  setTopmost(true);
}

// The stored device is read again on each activation, since the setting is shared with other
// windows.
void Form3::Form_Activate() {
  SavedDevice = storedDevice();
  const int entry = SavedDevice + 1;
  if (entry >= 0 && entry < Combo2->ListCount()) {
    // Re-selecting the entry that stands still reopens the device: another window may have
    // changed it meanwhile.
    if (entry == Combo2->ListIndex()) Combo2_Click();
    else Combo2->SetListIndex(entry);
  }
  // Flags use -1 for true. Of the four LastActive flags only the one of this window is left set,
  // so the other three must be cleared together with it.
  Module1::SetupToolbarShown = -1;
  Module1::SetupToolbarLastActive = -1;
  Module1::EditingToolbarLastActive = 0;
  Module1::RecorderLastActive = 0;
  Module1::WizardLastActive = 0;
}

// Losing the focus while still visible does not count as closed; the flag falls only when the
// window has been hidden.
void Form3::Form_Deactivate() {
  if (!isVisible()) Module1::SetupToolbarShown = 0;
}

// Saves two kinds of state: the song's values go to kept_ in memory for the next load, while
// position, device and visibility go to the settings.
void Form3::Form_Unload(int16_t& Cancel) {
  (void)Cancel;
  SongState song;
  song.tempo = Module1::Tempo;
  // A track outside 0 to 12 would be refused by TrackSel_MouseDown at the next load, so track 0 is
  // kept in its place.
  song.track = Module1::CurrentTrack >= 0 && Module1::CurrentTrack <= 12 ? Module1::CurrentTrack : 0;
  song.chordType = Combo3->ListIndex() >= 0 ? Combo3->ListIndex() : 1;
  for (size_t i = 0; i < Ch.size(); ++i) {
    song.chord[i] = Ch[i]->Value();
    song.strum[i] = Chkstrum[i]->Value();
  }
  // With the program ending there is no later load to serve, so nothing is kept.
  if (!platform::programEnding()) kept_ = song;
  Module1::SetupToolbarShown = 0;
  platform::saveSetting(platform::keys::Form3Left, QString::number(Left()));
  platform::saveSetting(platform::keys::Form3Top, QString::number(Top()));
  // The reverse of the load's + 1: entry 0, the mapper, is stored as -1. With nothing selected the
  // old setting stays.
  if (Combo2->ListIndex() >= 0) platform::saveSetting(platform::keys::Devices, QString::number(Combo2->ListIndex() - 1));
  platform::saveSetting(platform::keys::Form3, platform::boolToSetting(isVisible()));
}

// The window is hidden and not unloaded, so its check boxes still answer ChordChecked,
// StrumChecked and trackHidden afterwards.
void Form3::imgTitleClose_Click() {
  Module1::SetupToolbarShown = 0;
  Hide();
}

// ---- Channel buttons

bool Form3::eventFilter(QObject* watched, QEvent* e) {
  const auto type = e->type();
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ||
      type == QEvent::MouseButtonDblClick) {
    for (size_t i = 0; i < TrackSel.size(); ++i) {
      if (watched != TrackSel[i]) continue;
      // TrackHide_Click disables the button of a hidden track. Swallowing its mouse events here
      // keeps such a track from being selected.
      if (!TrackSel[i]->isEnabled()) return true;
      auto* me = static_cast<QMouseEvent*>(e);
      const auto idx = static_cast<int16_t>(i);
      const float x = static_cast<float>(me->position().x()), y = static_cast<float>(me->position().y());
      const int shift = platform::shiftCode(me->modifiers());
      // The second press of a double-click comes as a press and then a double-click event:
      // only the press is a MouseDown.
      if (type == QEvent::MouseButtonDblClick) return true;
      // Press and release pass the button that changed. A Qt move event reports no such button, so
      // the move passes the buttons being held.
      if (type == QEvent::MouseButtonPress)
        TrackSel_MouseDown(idx, platform::mouseButtonCode(me->button()), shift, x, y);
      else if (type == QEvent::MouseButtonRelease)
        TrackSel_MouseUp(idx, platform::mouseButtonCode(me->button()), shift, x, y);
      else
        TrackSel_MouseMove(idx, platform::mouseButtonCode(me->buttons()), shift, x, y);
      // Press and release stop here, which keeps the button's own toggling from working against
      // TrackSel_MouseDown; moves go on to the button.
      return type != QEvent::MouseMove;  // the press itself decides which button is down
    }
  }
  return platform::Form::eventFilter(watched, e);
}

// Keeps the image next to the icon so that TrackHidePicture can hand it back. A null image removes
// the marker.
void Form3::SetTrackHidePicture(int Index, const QImage& picture) {
  if (Index < 0 || Index > 12) return;
  hidePictures_[static_cast<size_t>(Index)] = picture;
  TrackHide[static_cast<size_t>(Index)]->setIcon(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
}

QImage Form3::TrackHidePicture(int Index) const {
  return Index >= 0 && Index <= 12 ? hidePictures_[static_cast<size_t>(Index)] : QImage();
}

// An index outside 0 to 12 or a box not yet built counts as shown, so callers need not check the
// track first.
bool Form3::trackHidden(int t) {
  if (t < 0 || t > 12) return false;
  const platform::CheckBox* box = instance()->TrackHide[static_cast<size_t>(t)];
  return box && box->Value() == 1;
}

// The result is a copy taken at the time of the call, indexed by track; it does not follow later
// clicks.
std::array<bool, 13> Form3::hiddenTracks() {
  std::array<bool, 13> hidden{};
  for (int t = 0; t < 13; ++t) hidden[static_cast<size_t>(t)] = trackHidden(t);
  return hidden;
}

// ---- What the score needs of this window

SetupToolbar& SetupToolbar::get() { return *Form3::instance(); }

bool SetupToolbar::loaded() { return Form3::isLoaded(); }

void SetupToolbar::forgetSongState() { Form3::forgetSongState(); }

// Takes the track counted from 0, whereas the chord row in PolyArray is t + 1. Percussion tracks
// have no chord box and give false.
bool Form3::ChordChecked(int t) {
  return t >= 0 && t < static_cast<int>(Ch.size()) && Ch[static_cast<size_t>(t)] && Ch[static_cast<size_t>(t)]->Value() == 1;
}

bool Form3::StrumChecked(int t) {
  return t >= 0 && t < static_cast<int>(Chkstrum.size()) && Chkstrum[static_cast<size_t>(t)] &&
         Chkstrum[static_cast<size_t>(t)]->Value() == 1;
}

// Types 1 to 7 select entries 0 to 6; type 0, no chord, is ignored. A selection that runs
// Combo3_Click also rewrites the rows of the channels whose chord box is checked.
void Form3::SelectChordType(int16_t type) {
  if (type >= 1 && type <= 7 && Combo3) Combo3->SetListIndex(type - 1);
}

// More than display: the assignment runs TempoLabel_Change, which reads the number back into
// Module1::Tempo.
void Form3::ShowTempo(int16_t tempo) { TempoLabel->SetCaption(QString::number(tempo)); }

// Entry 0 stands for device -1, which Combo2_Click stores before it has the main window open the
// device.
void Form3::SelectMidiMapper() {
  if (Combo2) Combo2->SetListIndex(0);
}

// Returns the window to track 0 with the chord and strum boxes cleared. The track is selected
// first, so the Ch_Click runs that follow find track 0 as the current one.
void Form3::ResetForClear() {
  TrackSel_MouseDown(0, 1, 0, 0, 0);
  SetTrackHidePicture(0, Image3->Picture());
  TrackSel_Click(0);
  for (size_t k = 0; k < 8; ++k) {
    // Unchecking a box runs Ch_Click, which sets the channel's chord row to type 0; a box that is
    // already clear has nothing to undo.
    Ch[k]->SetValue(0);
    Chkstrum[k]->SetValue(0);
  }
  SSTab1->setCurrentIndex(0);
  Module1::Tempo = 100;
  TrackSel[0]->SetValue(true);
}

void Form3::UnhideTrack(int t) {
  if (!isLoaded() || t < 0 || t > 12) return;
  // The box of the selected track is disabled, so it is enabled before its value changes. Clearing
  // the value lets TrackHide_Click enable the track button and redraw the score.
  TrackHide[static_cast<size_t>(t)]->setEnabled(true);
  TrackHide[static_cast<size_t>(t)]->SetValue(0);
}

// Keeps the track from being hidden by disabling its box. The lock lasts until the next
// TrackSel_Click, which enables the boxes of the other tracks again.
void Form3::LockTrackShown(int t) {
  if (isLoaded() && t >= 0 && t <= 12) TrackHide[static_cast<size_t>(t)]->setEnabled(false);
}

void Form3::TrackSel_MouseDown(int16_t Index, int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  if (Index < 0 || Index > 12) return;
  // The buttons lie in two frames, and Qt makes radio buttons exclusive only among those with the
  // same parent. Releasing all thirteen by hand clears the other frame's selection too, and the
  // marker dot moves along with it.
  for (int j = 0; j <= 12; ++j) {
    TrackSel[static_cast<size_t>(j)]->SetValue(false);
    SetTrackHidePicture(j, QImage());
  }
  TrackSel[static_cast<size_t>(Index)]->SetValue(true);
  SetTrackHidePicture(Index, TrackSel[static_cast<size_t>(Index)]->Value() ? Image3->Picture() : QImage());
}

// Completes a selection: the main window is told first, then the instrument of the track's group
// is applied, and then the hide boxes and the shared track state follow.
void Form3::TrackSel_Click(int16_t Index) {
  if (Index < 0 || Index > 12) return;
  Form1::instance()->TrackSel_Click(Index);
  // The call into the main window may have ended with this window unloaded; its controls must not
  // be touched then.
  if (!isLoaded()) return;
  if (Index < 8) Combo1_Click();
  else Combo5_Click();
  for (platform::CheckBox* b : TrackHide) b->setEnabled(true);
  // The selected track cannot be hidden, so its box is the one that stays disabled after the loop.
  TrackHide[static_cast<size_t>(Index)]->setEnabled(false);
  Module1::TrackShown[static_cast<size_t>(Index)] = TrackSel[static_cast<size_t>(Index)]->Value() ? -1 : 0;
  Module1::CurrentTrack = Index;
}

// Passes the release on to the main window's handler, after the press has already settled the
// selection.
void Form3::TrackSel_MouseUp(int16_t Index, int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  Form1::instance()->Label8_Click(Index);
}

void Form3::TrackSel_MouseMove(int16_t Index, int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  if (Index < 0 || Index > 12 || Index == 9) return;
  // The unused index 9 leaves a gap in the percussion numbers: index 8 is percussion channel 1,
  // index 10 is 10 - 8 = 2 and index 12 is 4.
  QString tip = Index < 8 ? QStringLiteral("Channel %1").arg(Index + 1)
                          : QStringLiteral("Percussion Channel %1").arg(Index == 8 ? 1 : Index - 8);
  if (TrackSel[static_cast<size_t>(Index)]->Value()) tip += QStringLiteral(" (Active)");
  TrackSel[static_cast<size_t>(Index)]->setToolTip(tip);
}

// Hiding a track also locks its selection button, and showing it unlocks the button. The score is
// redrawn in both cases because the visible notes change.
void Form3::TrackHide_Click(int16_t Index) {
  if (Index < 0 || Index > 12) return;
  const auto i = static_cast<size_t>(Index);
  if (TrackHide[i]->Value() == 1) {
    TrackSel[i]->setEnabled(false);
    buttonStyle(TrackHide[i], platform::RGB(0, 0, 0));
    SetTrackHidePicture(Index, QImage());
  } else {
    TrackSel[i]->setEnabled(true);
    buttonStyle(TrackHide[i], platform::RGB(255, 255, 255));
  }
  Form1::instance()->DrawNoteArray();
}

// Forwards the melody instrument for tracks 0 to 7; Combo5_Click does the same for the percussion
// tracks.
void Form3::Combo1_Click() {
  if (Loading) return;
  Form1::instance()->Combo1_Click();
}

void Form3::Combo5_Click() {
  if (Loading) return;
  Form1::instance()->Combo5_Click();
}

// ---- Instrument pickers

void Form3::LblInst1_DblClick() {
  // A topmost window would cover the modal picker, so the setting is dropped while the picker is
  // open.
  setTopmost(false);
  FrmInst::instance()->ShowModal();
  // The modal picker runs its own event loop, in which this window can be unloaded; the rest uses
  // its controls.
  if (!isLoaded()) return;
  setTopmost(true);
  // Numbers above 127 belong to percussion. The method leaves before the caption changes, so the
  // label goes on showing the earlier instrument.
  if (Module1::MelodyInstrument > 127) {
    MsgBox(QStringLiteral("This is a percussion instrument"), vbOKOnly);
    return;
  }
  if (Module1::MelodyInstrumentName.isEmpty()) return;
  // A program outside 0..127 would not be a program change.
  if (Module1::MelodyInstrument >= 0) {
    // A MIDI program change: status 192 plus the channel in the low byte, the program in the next.
    // Program 5 on track 2 gives 5 * 256 + 192 + 2 = 1474. Even program 127 on track 12 gives
    // 32716, which still fits 16 signed bits.
    const auto msg = static_cast<int16_t>(Module1::MelodyInstrument * 256 + 192 + Module1::CurrentTrack);
    midiOutShortMsg(Module1::MidiOutHandle, static_cast<uint16_t>(msg));
  }
  LblInst1->SetCaption(Module1::MelodyInstrumentName);
  Form1::instance()->Combo1_Click();
}

// The percussion twin of LblInst1_DblClick: it accepts numbers from 128 up and sends no program
// change itself, leaving the rest to Form1::Combo5_Click.
void Form3::LblInst2_DblClick() {
  setTopmost(false);
  FrmInst::instance()->ShowModal();
  if (!isLoaded()) return;
  setTopmost(true);
  if (Module1::PercussionInstrument < 128) {
    MsgBox(QStringLiteral("This is Not a percussion instrument"), vbOKOnly);
    return;
  }
  if (Module1::PercussionInstrumentName.isEmpty()) return;
  LblInst2->SetCaption(Module1::PercussionInstrumentName);
  Form1::instance()->Combo5_Click();
}

// ---- Chords

void Form3::Ch_Click(int16_t Index) {
  if (Index < 0 || Index > 7) return;
  const auto i = static_cast<size_t>(Index);
  const int32_t paint = ChannelColors[i];
  const bool checked = Ch[i]->Value() == 1;
  // Type 0 means no chord, so list entries are shifted by one: with entry 3, Minor 7th, selected,
  // a checked box stores type 4.
  const int16_t type = checked ? static_cast<int16_t>(Combo3->ListIndex() + 1) : 0;
  // Overwrites the whole row from column 0 through MaxColumn, so types set column by column are
  // lost. Chord rows are numbered from 1, hence Index + 1.
  for (int c = 0; c <= Module1::MaxColumn; ++c) Module1::PolyArray.set(Index + 1, c, type);
  Form1* f1 = Form1::instance();
  // The strip belongs to the current track, so a change on another channel leaves it alone. Cells
  // repeat at 12 units and are filled from 1 to 11, which leaves a gap between them: cell 2 spans
  // 25 to 35. Clearing the box paints them black.
  if (Index == Module1::CurrentTrack && f1->Pic3) {
    platform::PictureBox* strip = f1->Pic3;
    const int last = strip->width() / 15 + 10;
    for (int e = 0; e <= last; ++e)
      strip->Box(static_cast<float>(12 * e + 1), 0, static_cast<float>(12 * e + 11), 16, checked ? paint : 0, true);
  }
  f1->DrawNoteArray();
}

// The intervals must be in place before the loop, because Ch_Click redraws the score. Running it
// for the checked channels gives their rows the newly chosen type.
void Form3::Combo3_Click() {
  const int entry = Combo3->ListIndex();
  if (entry >= 0 && entry < 7) {
    Module1::ChordInterval1 = ChordIntervals[entry][0];
    Module1::ChordInterval2 = ChordIntervals[entry][1];
    Module1::ChordInterval3 = ChordIntervals[entry][2];
  }
  for (int16_t i = 0; i <= 7; ++i)
    if (Ch[static_cast<size_t>(i)]->Value() == 1) Ch_Click(i);
}

// ---- Device

void Form3::Combo2_Click() {
  if (Combo2->ListIndex() < 0) return;  // nothing chosen: nothing to store or open
  // Stored before the main window is called: the argument is 0 for any entry and does not carry
  // the choice.
  platform::saveSetting(platform::keys::Devices, QString::number(Combo2->ListIndex() - 1));
  Form1::instance()->Device_Click(0);
}

// ---- Staff height

void Form3::Text3_Change() {
  const int16_t v = typedNumber(Text3->Text());
  // Only 4..16 can be laid out; anything else waits for the typing to go on (or the box to
  // lose the focus, which puts the height in force back).
  if (v < 4 || v > 16) return;
  Module1::LineHeight = v;
  platform::saveSetting(platform::keys::LineHeight, QString::number(v));
  // Keeps the bar level with the typed number. The bar's handler writes the same number back to
  // the text box, so both end up equal.
  VScroll1->SetValue(v);
  Form1::instance()->Form_Resize();
}

// Replaces a number that was never applied: after typing 30 with a height of 8 in force, the box
// returns to 8.
void Form3::Text3_LostFocus() {
  if (typedNumber(Text3->Text()) != Module1::LineHeight) Text3->SetText(QString::number(Module1::LineHeight));
}

void Form3::VScroll1_Change() { Text3->SetText(QString::number(VScroll1->Value())); }

// ---- Tempo and volume sliders (lengths in twips)

void Form3::TempoLabel_Change() { Module1::Tempo = typedNumber(TempoLabel->Caption()); }

void Form3::placeTempoThumb() {
  LblTempoPtr->setGeometry(platform::Twips{static_cast<int>(TempoPtrLeft), 22, 105, 210}.pixels());
}

void Form3::placeVolumeThumb() {
  lblVolumePtr->setGeometry(platform::Twips{static_cast<int>(VolumePtrLeft), 30, 105, 210}.pixels());
}

// A press is handled as a first move, so the thumb jumps to the mouse at once. The flag must be
// set beforehand, since LblTempo_MouseMove does nothing without it.
void Form3::LblTempo_MouseDown(int Button, int Shift, float X, float Y) {
  tempoPressed_ = true;
  LblTempo_MouseMove(Button, Shift, X, Y);
}

void Form3::LblTempo_MouseMove(int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)Y;
  if (!tempoPressed_) return;
  const double sliderWidth = 1620, thumbWidth = 105;
  // X is in pixels and the slider in twips; half the thumb's width is taken off to centre it under
  // the mouse. X = 54 gives 810 - 52.5 = 757.5.
  double x = X * 15.0 - thumbWidth / 2;
  x = std::clamp(x, 0.0, sliderWidth - thumbWidth);
  TempoPtrLeft = static_cast<float>(x);  // the press area sits at Left 0
  placeTempoThumb();
  // The travel is 1620 - 105 = 1515 twips, rounded to whole percent and multiplied by 4, so the
  // tempo runs from 0 to 400 in steps of 4. Continuing the example, 757.5 is 50 percent and gives
  // 200.
  Module1::Tempo = static_cast<int16_t>(4 * modGeneral::RoundHalfEven(x / (sliderWidth - thumbWidth) * 100));
  TempoLabel->SetCaption(QString::number(Module1::Tempo));
}

void Form3::LblTempo_MouseUp(int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  tempoPressed_ = false;
}

void Form3::lblVolume_MouseDown(int Button, int Shift, float X, float Y) {
  volumePressed_ = true;
  lblVolume_MouseMove(Button, Shift, X, Y);
}

void Form3::lblVolume_MouseMove(int Button, int Shift, float X, float Y) {
  (void)Shift, (void)Y;
  if (!volumePressed_) return;
  const double sliderWidth = 600, thumbWidth = 105, sliderLeft = -15;
  const int track = Module1::CurrentTrack;
  if (track < 0 || track > 12) return;
  int16_t volume = 0;
  // Button 1 sets the volume from the position. With X = 20, x is 300 - 52.5 = 247.5 of 495 twips,
  // and 63.5 is rounded down to 63; 127 is reached only at the right end. Button 2 sets 127
  // wherever it is pressed, and other button codes change nothing.
  if (Button == 1) {
    const double x = std::clamp(X * 15.0 - thumbWidth / 2, 0.0, sliderWidth - thumbWidth);
    VolumePtrLeft = static_cast<float>(sliderLeft + x);
    volume = static_cast<int16_t>(std::floor(x / (sliderWidth - thumbWidth) * 127));
  } else if (Button == 2) {
    VolumePtrLeft = static_cast<float>(sliderWidth - thumbWidth);
    volume = 127;
  } else {
    return;
  }
  placeVolumeThumb();
  // The channel's volume is stored even when its button is not down; the rewriting of the score
  // and the two captions need the button down.
  Module1::ChannelVolume[static_cast<size_t>(track)] = volume;
  if (!TrackSel[static_cast<size_t>(track)]->Value()) return;
  // Replaces the volume of the row from column 0 through MaxColumn, including values that differed
  // between columns. Unlike the chord rows, volume rows use the track number without adding 1.
  for (int c = 0; c <= Module1::MaxColumn; ++c) Module1::VolumeArray.set(track, c, volume);
  Label2->SetCaption(QString::number(volume));
  // Tracks after the unused index 9 are not shifted by one: track 7 shows as 8, track 8 as 9 and
  // track 10 as 10.
  Label15->SetCaption(QStringLiteral("Ch #%1 Volume").arg(channelNumber(track)));
}

// Ends the drag; later moves over the press area leave the volume alone until the next press.
void Form3::lblVolume_MouseUp(int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  volumePressed_ = false;
}
