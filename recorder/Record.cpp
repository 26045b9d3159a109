/*
 * Builds and runs the Sound Recorder, a borderless tool window whose controls come from tables of
 * rows and whose handlers are attached after the design values are set. Form_Load restores the
 * stored position and preferences. Form_Unload is its counterpart: it first rescues a capture
 * still held, then signals running loops through flags, closes the media and stores the settings.
 * Media commands go through modMultimedia by alias, "capture" for the take and "audiomp3" for the
 * player. Messages pass through SetStatus to Erbox and through AppendLog to log_. The flags in
 * Module1 are shared with other windows and hold -1 for true and 0 for false.
 */
#include "recorder/Record.h"

#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTime>

#include "core/Module1.h"
#include "core/modGeneral.h"
#include "frame/Modwindow.h"
#include "frame/Skin.h"
#include "platform/ControlTable.h"
#include "platform/Prompts.h"
#include "platform/ProgramFolder.h"
#include "platform/Mci.h"
#include "platform/Product.h"
#include "platform/SettingKeys.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/Windowing.h"
#include "recorder/frmLog.h"
#include "recorder/modMultimedia.h"

namespace {


// The order matters: cbxFormat_Click stores the position in this list, not the text, so a new
// format belongs at the end. Form_Load also picks entries by index, the first four and then the
// fifth.
const QStringList kFormats = {
    QStringLiteral("44.100Hz, 8bit Mono, 43k/sec"),    QStringLiteral("44.100Hz, 8bit Stereo, 86k/sec"),
    QStringLiteral("44.100Hz, 16bit Mono, 86k/sec"),   QStringLiteral("44.100Hz, 16bit Stereo, 172k/sec"),
    QStringLiteral("48.000Hz, 16bit Stereo, 192k/sec"),
};
// Combo3 stores the position in this list under MP3Quality, so reordering would change what a
// stored number selects: 1 is "Normal", 8 is "CD".
const QStringList kQualityPresets = {
    QStringLiteral("Low"),  QStringLiteral("Normal"), QStringLiteral("High"), QStringLiteral("Voice"),
    QStringLiteral("Phone"), QStringLiteral("Radio"), QStringLiteral("Tape"), QStringLiteral("Hifi"),
    QStringLiteral("CD"),   QStringLiteral("Studio"),
};
// Stored by position as well, not by rate: a stored 8 selects "128". Inserting a rate in the
// middle would shift the stored choices after it.
const QStringList kBitrates = {
    QStringLiteral("32"),  QStringLiteral("40"),  QStringLiteral("48"),  QStringLiteral("56"),  QStringLiteral("64"),
    QStringLiteral("80"),  QStringLiteral("96"),  QStringLiteral("112"), QStringLiteral("128"), QStringLiteral("160"),
    QStringLiteral("192"), QStringLiteral("224"), QStringLiteral("256"), QStringLiteral("320"),
};

// ---- pictures

QImage background(QSize size) {
  // A new QImage holds undefined pixels; the fillRect below covers the whole picture, so no
  // separate clearing is needed.
  QImage img(size, QImage::Format_RGB32);
  QPainter p(&img);
  // The stops at 0.12 and 0.13 lie so close together that the gradient shows an edge there: a dark
  // band on top, a light body below. At a height of 300 pixels the change falls between rows 36
  // and 39.
  QLinearGradient g(0, 0, 0, size.height());
  g.setColorAt(0, QColor(0x3a, 0x6e, 0x7a));
  g.setColorAt(0.12, QColor(0x1f, 0x4f, 0x5a));
  g.setColorAt(0.13, QColor(0xd8, 0xe2, 0xe4));
  g.setColorAt(1, QColor(0xb4, 0xc6, 0xca));
  p.fillRect(img.rect(), g);
  return img;
}

// Transport glyphs: 0 open, 1 play, 2 pause, 3 stop, 4 save.
QImage transportPicture(int i, int side, bool large) {
  // Shapes are given as fractions of the side, so the same drawing serves the 20 pixel button
  // icons and the 16 pixel hover images. The image must be filled with transparent before
  // painting, because QImage leaves its pixels undefined.
  QImage img(side, side, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink = large ? QColor(0x10, 0x40, 0x50) : QColor(0x20, 0x30, 0x38);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  const double s = side;
  switch (i) {
    case 0: {  // folder
      QPainterPath path;
      path.moveTo(s * 0.1, s * 0.3);
      path.lineTo(s * 0.4, s * 0.3);
      path.lineTo(s * 0.5, s * 0.4);
      path.lineTo(s * 0.9, s * 0.4);
      path.lineTo(s * 0.9, s * 0.8);
      path.lineTo(s * 0.1, s * 0.8);
      path.closeSubpath();
      p.setBrush(QColor(0xd8, 0xa8, 0x30));
      // The folder is the one glyph with an outline; the others are drawn with the NoPen set
      // above.
      p.setPen(ink);
      p.drawPath(path);
      break;
    }
    case 1: {
      // With a side of 20 the corners are (6, 4), (16, 10) and (6, 16), a triangle pointing right.
      const QPointF tri[3] = {{s * 0.3, s * 0.2}, {s * 0.8, s * 0.5}, {s * 0.3, s * 0.8}};
      p.drawPolygon(tri, 3);
      break;
    }
    case 2:
      // The two bars mirror each other about the middle: with a side of 20 they run from 5 to 8.6
      // and from 11.4 to 15.
      p.drawRect(QRectF(s * 0.25, s * 0.2, s * 0.18, s * 0.6));
      p.drawRect(QRectF(s * 0.57, s * 0.2, s * 0.18, s * 0.6));
      break;
    case 3: p.drawRect(QRectF(s * 0.25, s * 0.25, s * 0.5, s * 0.5)); break;
    // Index 4 lands here, and so would an index outside the list; the white rectangles are the
    // disk's shutter and label.
    default:  // disk
      p.drawRect(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(s * 0.3, s * 0.15, s * 0.4, s * 0.25));
      p.drawRect(QRectF(s * 0.25, s * 0.55, s * 0.5, s * 0.3));
      break;
  }
  return img;
}

// The AP in the pattern makes Qt use the 12-hour clock, so 15:04:05 reads "3:04:05 PM".
QString timeOfDay() { return QTime::currentTime().toString(QStringLiteral("h:mm:ss AP")); }

}  // namespace

// The order of the steps counts. Controls are built parent before child, since rows name their
// parent by object name; pictures and design values follow; the handlers come last. The frameless
// hint removes the system's title bar, so the window supplies its own close glyph and is dragged
// by its surfaces.
Record::Record() : platform::Form(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Record"));
  setWindowTitle(QStringLiteral("Sound Recorder"));
  resize(platform::twipsToPixels(DesignWidth), platform::twipsToPixels(DesignHeight));
  QFont f(QStringLiteral("Arial"));
  f.setPointSizeF(8.25);
  setFont(f);
  setCursor(Qt::SizeAllCursor);

  using namespace platform::rows;
  const char* const Tab0 = "SSTab1Page0";
  const char* const Tab1 = "SSTab1Page1";
  // Positions and sizes in the rows are twips, relative to the named parent. CmdrecordSNG and
  // CmdStopRecording share one rectangle and Stop starts hidden, so code that shows one of them
  // has to hide the other.
  platform::buildControls(this, {
      image("Image1", {}, {0, 0, DesignWidth, DesignHeight}, Image1).tip("Move").stretched(),
      image("Image2", {}, {90, 60, 240, 240}, Image2),
      image("imgTitleClose", {}, {DesignWidth - 300, 90, 195, 195}, imgTitleClose).tip("Close"),
      control(Kind::Tabs, "SSTab1", {}, {90, 330, DesignWidth - 180, DesignHeight - 390}, SSTab1),
      page(Tab0, "SSTab1", "Record/Play"),
      page(Tab1, "SSTab1", "Preferences"),

      // "Record/Play"
      frame("Frame4", Tab0, {60, 60, 2100, 1320}, "Recording Source:", Frame4),
      option("Optsourcesng", "Frame4", {120, 270, 1860, 300}, "Notes (SNG)", Optsourcesng)
          .tip("Record from SNG file or notes"),
      option("Optsourcemid", "Frame4", {120, 600, 1860, 300}, "Files (MID)", Optsourcemid).tip("Record from MID file"),
      option("Optsourcekeyboard", "Frame4", {120, 930, 1860, 300}, "Keyboard", Optsourcekeyboard)
          .tip("Record from MID file").disabled(),
      frame("Frame2", Tab0, {2250, 60, 2100, 1320}, "Recording Controls", Frame2),
      button("CmdrecordSNG", "Frame2", {120, 270, 1860, 450}, "Start Recording", CmdrecordSNG)
          .tip("Start Recording WAV File"),
      button("CmdStopRecording", "Frame2", {120, 270, 1860, 450}, "Stop Recording", CmdStopRecording)
          .tip("Stop Recording").hidden(),
      button("Command20", "Frame2", {120, 780, 1860, 450}, "Encode File", Command20)
          .tip("Start Encoding from WAV file"),
      picture("Picture7", Tab0, {4440, 60, 2250, 1320}, Picture7).tracking(),
      picture("Picture1", "Picture7", {60, 60, 2130, 510}, Picture1).tracking(),
  });
  // The order must match the glyph numbers of transportPicture, because the loop below uses one
  // index for the tip, the picture, the button and the icon.
  static const char* const tips[5] = {"Open File", "Play", "Pause", "Stop", "Save File As"};
  // Buttons are 390 twips wide and start every 420, which leaves 30 between them: button 2 starts
  // at 30 + 2 * 420 = 870. The icons are all made at 0, 0 and stay there until
  // CenterTransportIcons runs in Form_Load.
  for (int i = 0; i < 5; ++i) {
    const auto k = static_cast<size_t>(i);
    platform::buildControls(this, {
        button(QStringLiteral("Cmd2(%1)").arg(i), "Picture1", {30 + i * 420, 60, 390, 390}, {}, Cmd2[k])
            .tip(tips[i]).hidden(),
        image(QStringLiteral("ImgR(%1)").arg(i), "Picture1", {0, 0, 240, 240}, ImgR[k]).tracking(),
    });
    Cmd2[k]->setIcon(QIcon(QPixmap::fromImage(transportPicture(i, 20, true))));
    Cmd2[k]->setIconSize(QSize(20, 20));
    ImgR[k]->SetPicture(transportPicture(i, 16, false));
  }
  for (auto* b : Cmd2) b->raise();  // a shown button covers its icon
  // InputPath is the one helper here that is not hidden: it lies 150 twips below the form's bottom
  // edge and so stays out of sight. Form_Unload reads from it where a held take is to be saved.
  platform::buildControls(this, {
      picture("Picture5", "Picture7", {60, 600, 2130, 690}, Picture5),
      label("lblTime", "Picture5", {60, 0, 2010, 225}, ":", lblTime).tip("Time"),
      label("lblmode", "Picture5", {60, 225, 900, 225}, {}, lblmode),
      label("lblbitrate", "Picture5", {60, 450, 450, 225}, {}, lblbitrate),
      label("kbpsLabel", "Picture5", {540, 450, 450, 225}, "kbps"),
      label("lblKhz", "Picture5", {1140, 450, 360, 225}, {}, lblKhz),
      label("kHzLabel", "Picture5", {1530, 450, 450, 225}, "kHz"),
      control(Kind::Frame, "Frame3", Tab0, {60, 1410, 6630, 1350}, Frame3).tracking(),
      textBox("Text6", "Frame3", {90, 60, 6450, 300}, {}, Text6),
      picture("P2", "Frame3", {90, 390, 6450, 270}, P2).tip("Progress Bar").tracking(),
      label("L2", "P2", {0, 0, 15, 270}, {}, L2),
      label("Status", "P2", {0, 0, 6450, 270}, {}, Status).tip("Progress Indicator"),
      label("Label8", "P2", {60, 0, 1500, 270}, {}, Label8),
      label("Erbox", "Frame3", {90, 690, 6450, 630}, {}, Erbox),

      // "Preferences"
      checkBox("Check2", Tab1, {120, 120, 2250, 300}, "Auto-Encode to MP3", Check2).tip("Encode to MP3 automatically"),
      checkBox("Check3", Tab1, {120, 480, 2250, 300}, "Delete WAV file", Check3)
          .tip("Delete WAV file on completion of encoding"),
      checkBox("Check4", Tab1, {120, 840, 2250, 300}, "Show Note position", Check4).tip("Show playing position"),
      label("FormatLabel", Tab1, {2550, 90, 3000, 210}, "WAV Recording Format"),
      control(Kind::ComboBox, "cbxFormat", Tab1, {2550, 300, 3960, 330}, cbxFormat).tip("Select WAV recording format"),
      label("BitrateLabel", Tab1, {2550, 690, 3000, 210}, "MP3 Bitrate"),
      control(Kind::ComboBox, "Combo4", Tab1, {2550, 900, 1425, 330}, Combo4).tip("MP3 Bitrate selector"),
      label("QualityLabel", Tab1, {4125, 690, 3000, 210}, "MP3 Quality"),
      control(Kind::ComboBox, "Combo3", Tab1, {4125, 900, 1425, 330}, Combo3).tip("MP3 Quality Selector"),
      group("MixerFrame", Tab1, {120, 1440, 3150, 900}, "Adjust System  Recording Settings"),
      button("Command1", "MixerFrame", {150, 330, 1800, 420}, "Volume Control", Command1)
          .tip("Show system sound mixer"),
      group("LogFrame", Tab1, {3390, 1440, 3150, 900}, "View Recording Log"),
      button("CmdLog", "LogFrame", {150, 330, 1800, 420}, "Show Log", CmdLog).tip("Show Recording Log"),

      // hidden helpers
      control(Kind::TextArea, "Text2", {}, Unplaced, Text2).hidden(),
      picture("picMP3", {}, Unplaced, picMP3).hidden(),
      textBox("OutPutPath", {}, Unplaced, "TEMP.MP3", OutPutPath).hidden(),
      textBox("InputPath", {}, {120, DesignHeight + 150, 3000, 300}, "TEMP.WAV", InputPath),
  });
  // Drawn at the form's size in pixels, so the resize() above has to come first.
  Image1->SetPicture(background(size()));
  Image2->SetPicture(Skin::OpenerIcon(QSize(16, 16)));
  imgTitleClose->SetPicture(Skin::ToolWindowCloseGlyph());
  imgTitleClose->setCursor(Qt::ArrowCursor);
  SSTab1->setCursor(Qt::ArrowCursor);
  Optsourcesng->SetValue(true);
  Text6->setCursor(Qt::IBeamCursor);
  L2->setAutoFillBackground(true);
  L2->setStyleSheet(QStringLiteral("background-color: #8080ff;"));
  Status->setAlignment(Qt::AlignCenter);
  Erbox->setWordWrap(true);
  Erbox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Ticked by design; Form_Load changes it only when ShowNotePosition holds a number.
  Check4->SetValue(1);

  // Grips: placed by the skin, no handlers.
  Resizer = Modwindow::CreateToolWindowGrips(this);
  // The close glyph and the icon are raised after the grips are made, so that no grip lies over
  // them and takes their clicks.
  imgTitleClose->raise();
  Image2->raise();

  // Handlers last, so that the design values above ran none.
  imgTitleClose->Click = [this] { imgTitleClose_Click(); };
  imgTitleClose->MouseDown = [this](int b, int s, float x, float y) { imgTitleClose_MouseDown(b, s, x, y); };
  imgTitleClose->MouseUp = [this](int b, int s, float x, float y) { imgTitleClose_MouseUp(b, s, x, y); };
  Image1->MouseDown = [this](int b, int s, float x, float y) { Image1_MouseDown(b, s, x, y); };
  Frame2->MouseDown = [this](int b, int s, float x, float y) { Frame2_MouseDown(b, s, x, y); };
  Frame3->MouseDown = [this](int b, int s, float x, float y) { Frame3_MouseDown(b, s, x, y); };
  Frame4->MouseDown = [this](int b, int s, float x, float y) { Frame4_MouseDown(b, s, x, y); };
  Frame3->MouseMove = [this](int b, int s, float x, float y) { Frame3_MouseMove(b, s, x, y); };
  Picture1->MouseMove = [this](int b, int s, float x, float y) { Picture1_MouseMove(b, s, x, y); };
  Picture7->MouseMove = [this](int b, int s, float x, float y) { Picture7_MouseMove(b, s, x, y); };
  P2->MouseMove = [this](int b, int s, float x, float y) { P2_MouseMove(b, s, x, y); };
  // i is captured by value, which gives each handler its own index; a reference would dangle once
  // the loop is over.
  for (int16_t i = 0; i < 5; ++i) {
    auto* im = ImgR[static_cast<size_t>(i)];
    im->MouseMove = [this, i](int b, int s, float x, float y) { ImgR_MouseMove(i, b, s, x, y); };
    im->MouseDown = [this, i](int b, int s, float x, float y) { ImgR_MouseDown(i, b, s, x, y); };
    im->MouseUp = [this, i](int b, int s, float x, float y) { ImgR_MouseUp(i, b, s, x, y); };
    im->Click = [this, i] { ImgR_Click(i); };
    auto* b2 = Cmd2[static_cast<size_t>(i)];
    b2->MouseUp = [this, i](int b, int s, float x, float y) { Cmd2_MouseUp(i, b, s, x, y); };
    b2->Click = [this, i] { Cmd2_Click(i); };
  }
  cbxFormat->Click = [this] { cbxFormat_Click(); };
  Combo3->Click = [this] { Combo3_Click(); };
  Combo4->Click = [this] { Combo4_Click(); };
  Check2->Click = [this] { Check2_Click(); };
  CmdLog->Click = [this] { CmdLog_Click(); };
  Command1->Click = [this] { Command1_Click(); };
  CmdrecordSNG->Click = [this] { CmdrecordSNG_Click(); };
  CmdStopRecording->Click = [this] { CmdStopRecording_Click(); };
  Command20->Click = [this] { Command20_Click(); };
}

// ---- Load, activation, unload

void Record::Form_Load() {
  modMultimedia::CloseAllMedia();
  // The handler captures nothing and asks for the window at the time of the call. A failure
  // reported after the window was unloaded is dropped rather than sent to a form that is gone.
  platform::mci::setCaptureFailedHandler([](const QString& reason, double seconds) {
    if (Record::isLoaded()) Record::instance()->CaptureFailed(reason, seconds);
  });

  // The screen is measured in pixels and the form in twips, at 15 twips to the pixel. On a screen
  // of 1920 x 1080 a form of 7200 x 3600 twips gets left (28800 - 7200) / 2 = 10800 and top 16200
  // - 3600 - 400 = 12200, centred and 400 twips above the bottom edge.
  const QRect screen = platform::screenArea(this);
  const double defLeft = (screen.width() * 15.0 - Width()) / 2;
  const double defTop = screen.height() * 15.0 - Height() - 400;
  Move(static_cast<int>(defLeft), static_cast<int>(defTop));
  // A stored position outside the screens' area reads as the default.
  if (const auto left = platform::settingNumber(platform::keys::RecordLeft, defLeft)) Move(static_cast<int>(*left), Top());
  // Left and top are restored separately, each Move keeping the other coordinate, so one missing
  // value does not discard the other.
  if (const auto top = platform::settingNumber(platform::keys::RecordTop, defTop)) Move(Left(), static_cast<int>(*top));

  CenterTransportIcons();
  Module1::RecorderShown = -1;

  for (int i = 0; i < 4; ++i) cbxFormat->AddItem(kFormats[i]);
  // Index 3, 44.100Hz 16bit Stereo, is the choice the window opens with.
  cbxFormat->SetListIndex(3);
  cbxFormat->AddItem(kFormats[4]);

  // The entry is compared first, so nothing is written when it already names this driver.
  if (modMultimedia::ReadMciEntry(QStringLiteral("MPEGVideo")) != QLatin1String("mciqtz.drv"))
    modMultimedia::WriteMciEntry(QStringLiteral("MPEGVideo"), QStringLiteral("mciqtz.drv"));

  Modwindow::SkinToolWindow(this, -1);
  Modwindow::SetTopmost(this, -1);

  // The lists have to be filled before listFrom runs below, because an index is accepted only when
  // the list already holds that entry.
  for (const QString& q : kQualityPresets) Combo3->AddItem(q);
  for (const QString& b : kBitrates) Combo4->AddItem(b);

  // A stored value that is not a number leaves the box as designed.
  auto checkFrom = [](platform::CheckBox* box, platform::SettingKeyId key) {
    if (const auto v = platform::settingNumber(key)) box->SetValue(static_cast<int>(*v));
  };
  checkFrom(Check2, platform::keys::Autoencode);
  checkFrom(Check3, platform::keys::DeleteWAV);
  checkFrom(Check4, platform::keys::ShowNotePosition);
  // An index outside the list is refused: no selection.
  auto listFrom = [](platform::ComboBox* list, platform::SettingKeyId key) {
    if (const auto v = platform::settingNumber(key)) list->SetListIndex(static_cast<int>(*v));
  };
  listFrom(Combo4, platform::keys::MP3Bitrate);
  listFrom(Combo3, platform::keys::MP3Quality);

  // Relative names are resolved against the current folder, so the default TEMP.WAV in InputPath
  // now means a file in the program folder.
  QDir::setCurrent(platform::programFolder());
  // The three folders start out the same. When SongsFolder does not exist they keep the values
  // they had.
  if (modGeneral::FolderExists(Module1::SongsFolder)) {
    Module1::DefaultFolder = Module1::SongsFolder;
    Module1::OpenFolder = Module1::SongsFolder;
    Module1::SaveFolder = Module1::SongsFolder;
  }
}

// Sets the recorder's flag and clears the other three, so that of these four windows just this one
// counts as last active.
void Record::Form_Activate() {
  Module1::RecorderLastActive = -1;
  Module1::EditingToolbarLastActive = 0;
  Module1::SetupToolbarLastActive = 0;
  Module1::WizardLastActive = 0;
}

// Works in two stages. The first deals with a held capture and may still refuse the close by
// setting Cancel; the second cannot be undone and ends loops, closes media and stores settings. A
// new step that must not happen on a refused close belongs after the first stage.
void Record::Form_Unload(int16_t& Cancel) {
  // A capture still running, or a take whose save failed, is saved where it was to go; it is lost
  // only when the user says so.
  if (captureHeld_) {
    const QString path = InputPath->Text();
    // The capture is stopped before the save, so the take no longer grows while it is written.
    modMultimedia::Send(QStringLiteral("stop capture"));
    // An existing file is overwritten only with a reason: an earlier save of this take failed, or
    // the user agreed to replace exactly this path. If a.wav exists and replaceAgreed_ holds
    // b.wav, mayWrite is false, no save is sent, and the error code in its place leads to the
    // question below.
    const bool mayWrite = takeUnsaved_ || (!path.isEmpty() && (path == replaceAgreed_ || !QFileInfo::exists(path)));
    const uint32_t saved = mayWrite ? modMultimedia::Send(QStringLiteral("save capture ") + path) : platform::MCIERR_FILE_NOT_SAVED;
    if (saved == 0) {
      LogTimed(QStringLiteral("File was saved as ") + path);
    } else if (saved != platform::MCIERR_INVALID_DEVICE_NAME && !platform::programEnding()) {  // a take to lose
      const QString why = mayWrite ? platform::mci::captureSaveError() : QStringLiteral("the file exists");
      // Both values go into one arg() call, which fills the markers in a single pass. With two
      // chained calls, a path that itself contains "%2" would receive the reason in its middle.
      const int answer = MsgBox(QStringLiteral("The recording could not be saved to \"%1\" (%2).\n\nClose the recorder and "
                                               "lose it?")
                                    .arg(path, why),
                                vbQuestion | vbYesNo, platform::ProductName);
      if (answer != vbYes) {
        // The return leaves captureHeld_ set, so another close tries the save again. The loops,
        // the other media and the settings below have not been touched yet.
        Cancel = -1;
        return;
      }
    }
    // Reached when the take was saved, when there was none, or when its loss was accepted. A
    // refused close never gets here.
    captureHeld_ = false;
    takeUnsaved_ = false;
  }
  // Loops of this window that are running end at their next turn without touching it.
  EncodeCancel = -1;
  Module1::RecorderStop = -1;
  Module1::RecordingPlayback = 0;
  Module1::RecorderShown = 0;
  Module1::CloseMidiOut();
  // StopMP3 and CloseMP3 write to the labels and the log, so they run while the controls still
  // exist. CloseAllMedia then closes what else is open, such as the capture.
  StopMP3();
  CloseMP3();
  modMultimedia::CloseAllMedia();
  // Stored in the form's own twips, the unit in which Form_Load hands the values to Move.
  platform::saveSetting(platform::keys::RecordLeft, QString::number(Left()));
  platform::saveSetting(platform::keys::RecordTop, QString::number(Top()));
  platform::saveSetting(platform::keys::Autoencode, QString::number(Check2->Value()));
  platform::saveSetting(platform::keys::DeleteWAV, QString::number(Check3->Value()));
  platform::saveSetting(platform::keys::ShowNotePosition, QString::number(Check4->Value()));
  platform::saveSetting(platform::keys::MP3Quality, QString::number(Combo3->ListIndex()));
  platform::saveSetting(platform::keys::MP3Bitrate, QString::number(Combo4->ListIndex()));
  // A recording of the score may have turned the play position off; the user's choice returns.
  Module1::ShowPlayPosition = platform::settingFlag(platform::keys::PlayingPosition, Module1::ShowPlayPosition != 0) ? -1 : 0;
  // The log window is closed last, after the stop and close messages above were logged. It is
  // asked for only when loaded.
  if (frmLog::isLoaded()) frmLog::unloadForm();
}

// ---- Title pieces and dragging

void Record::imgTitleClose_Click() { unloadForm(); }
// The glyph shifts by one pixel while pressed. MouseUp has to take back exactly the same offset,
// or the glyph would creep with every click.
void Record::imgTitleClose_MouseDown(int, int, float, float) { imgTitleClose->move(imgTitleClose->pos() + QPoint(1, 1)); }
void Record::imgTitleClose_MouseUp(int, int, float, float) { imgTitleClose->move(imgTitleClose->pos() - QPoint(1, 1)); }
// Image1 covers the whole form, so wherever no other control lies on top the window can be dragged
// by its background.
void Record::Image1_MouseDown(int, int, float, float) { Modwindow::DragForm(this); }
void Record::Frame2_MouseDown(int, int, float, float) { Modwindow::DragForm(this); }
void Record::Frame3_MouseDown(int, int, float, float) { Modwindow::DragForm(this); }
void Record::Frame4_MouseDown(int, int, float, float) { Modwindow::DragForm(this); }

// ---- Preferences

void Record::cbxFormat_Click() { platform::saveSetting(platform::keys::WAVFormat, QString::number(cbxFormat->ListIndex())); }
void Record::Combo3_Click() { platform::saveSetting(platform::keys::MP3Quality, QString::number(Combo3->ListIndex())); }
void Record::Combo4_Click() { platform::saveSetting(platform::keys::MP3Bitrate, QString::number(Combo4->ListIndex())); }
// Nothing to do on a click: the box's value is read and stored when the window unloads.
void Record::Check2_Click() {}

void Record::CmdLog_Click() { frmLog::instance()->Show(); }

void Record::GetMixerPath() { Module1::VolumeControlPath = platform::settingText(platform::keys::MixerProgram); }

void Record::Command1_Click() {
  GetMixerPath();
  const platform::shell::MixerResult mixer = platform::shell::openMixer(Module1::VolumeControlPath);
  if (mixer.started) return;
  // The longer text below contains "Mixer%20program", and arg() would take %20 for a marker too. A
  // single arg() fills just the lowest-numbered marker, %1, and leaves the key as written;
  // chaining a second arg() would destroy it.
  QString text = QStringLiteral("Unable to load ") + mixer.program;
  // With no mixer named, the message says how to get one, and where to name one: no window shows
  // that setting. The line is spelt as the settings file holds the key (a blank is "%20" there).
  if (Module1::VolumeControlPath.trimmed().isEmpty())
    text += QStringLiteral("\n\nInstall one of them, or name the mixer program to start in the settings file\n%1\n"
                           "with this line in its [Settings] section:\nMixer%20program=<the program's name or full path>")
                .arg(QDir::toNativeSeparators(platform::settingsFilePath(platform::SettingsApp)));
  MsgBox(text, vbExclamation | vbOKOnly, platform::ProductName + QStringLiteral(" - Error"));
}

// ---- Hover transport buttons

void Record::CenterTransportIcons() {
  // Centres an icon across its button but sets it a little above the middle. A 16 pixel icon in a
  // 26 pixel button is offset by 10 * 0.5 = 5 across and 10 * 0.4 = 4 down. It reads the buttons'
  // geometry, so it has to run again if they move.
  for (size_t i = 0; i < 5; ++i) {
    const QRect b = Cmd2[i]->geometry();
    ImgR[i]->move(b.x() + static_cast<int>((b.width() - ImgR[i]->width()) * 0.5),
                  b.y() + static_cast<int>((b.height() - ImgR[i]->height()) * 0.4));
  }
}

void Record::HideTransportButtons() {
  for (auto* b : Cmd2) b->hide();
}

// Hovering over an icon shows the real button above it. Index 2 shows button 2 and hides 1 and 3,
// which covers a pointer sliding along the row; leaving the row is handled by the surfaces around
// it, through HideTransportButtons. The range test comes first because a negative index would turn
// into a huge size_t.
void Record::ImgR_MouseMove(int16_t Index, int, int, float, float) {
  if (Index < 0 || Index > 4) return;
  Cmd2[static_cast<size_t>(Index)]->show();
  if (Index > 0) Cmd2[static_cast<size_t>(Index - 1)]->hide();
  if (Index < 4) Cmd2[static_cast<size_t>(Index + 1)]->hide();
}
void Record::ImgR_MouseDown(int16_t, int, int, float, float) { HideTransportButtons(); }
void Record::ImgR_MouseUp(int16_t, int, int, float, float) { HideTransportButtons(); }
void Record::ImgR_Click(int16_t) {}
// Hiding the button after the release brings back the plain icon beneath it.
void Record::Cmd2_MouseUp(int16_t Index, int, int, float, float) {
  if (Index >= 0 && Index <= 4) Cmd2[static_cast<size_t>(Index)]->hide();
}
// Moving over the surroundings of the icons ends the hover. These surfaces are built with
// tracking(), since Qt otherwise reports moves only while a mouse button is held.
void Record::Picture1_MouseMove(int, int, float, float) { HideTransportButtons(); }
void Record::Picture7_MouseMove(int, int, float, float) { HideTransportButtons(); }
void Record::P2_MouseMove(int, int, float, float) { HideTransportButtons(); }
void Record::Frame3_MouseMove(int, int, float, float) { HideTransportButtons(); }

// ---- Status line and log

void Record::SetStatus(const QString& text) { Erbox->SetCaption(text); }
// Answers from log_ and not from the hidden box, because a QPlainTextEdit gives its text back with
// bare LF line ends.
QString Record::RecordingLog() const { return log_; }
void Record::AppendLog(const QString& text) {
  // Kept as it stands, CR LF included; the hidden box shows the same text.
  log_ += text;
  Text2->setPlainText(log_);
}
void Record::LogShort(const QString& status) { AppendLog(status + QStringLiteral("\r\n")); }
// Two blanks separate time and text, as in "3:04:05 PM  Music Stopped" followed by CR LF;
// emptyLine adds a second CR LF to set the entry apart.
void Record::LogTimed(const QString& status, bool emptyLine) {
  AppendLog(timeOfDay() + QStringLiteral("  ") + status + QStringLiteral("\r\n") +
            (emptyLine ? QStringLiteral("\r\n") : QString()));
}

// ---- Player steps the unload shares

void Record::StopMP3() {
  // Puts the progress bar back to its design width of 15 twips, one pixel. The display is cleared
  // whether or not the stop below succeeds.
  L2->resize(1, L2->height());
  Status->SetCaption(QString());
  lblbitrate->SetCaption(QString());
  lblKhz->SetCaption(QString());
  lblmode->SetCaption(QString());
  lblTime->SetCaption(QStringLiteral(":"));
  if (modMultimedia::StopMedia(QStringLiteral("audiomp3")) == modMultimedia::Success) {
    PlayerStopped = -1;
    SetStatus(QStringLiteral("Music Stopped"));
  } else {
    SetStatus(QStringLiteral("Music File was previously stopped."));
  }
  // The line is taken from Erbox, so the log repeats whichever message the branch above has just
  // shown. SetStatus must therefore come first.
  LogTimed(Erbox->Caption(), true);
}

// Both outcomes count as closed: they differ in the message alone, and recording is enabled again
// either way.
void Record::CloseMP3() {
  if (modMultimedia::CloseMedia(QStringLiteral("audiomp3")) == modMultimedia::Success)
    SetStatus(QStringLiteral("Music File closed."));
  else
    SetStatus(QStringLiteral("Music File was previously closed."));
  LogTimed(Erbox->Caption(), true);
  EnableRecording();
}
