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

int px(int twips) { return twips / 15; }

const QStringList kFormats = {
    QStringLiteral("44.100Hz, 8bit Mono, 43k/sec"),    QStringLiteral("44.100Hz, 8bit Stereo, 86k/sec"),
    QStringLiteral("44.100Hz, 16bit Mono, 86k/sec"),   QStringLiteral("44.100Hz, 16bit Stereo, 172k/sec"),
    QStringLiteral("48.000Hz, 16bit Stereo, 192k/sec"),
};
const QStringList kQualityPresets = {
    QStringLiteral("Low"),  QStringLiteral("Normal"), QStringLiteral("High"), QStringLiteral("Voice"),
    QStringLiteral("Phone"), QStringLiteral("Radio"), QStringLiteral("Tape"), QStringLiteral("Hifi"),
    QStringLiteral("CD"),   QStringLiteral("Studio"),
};
const QStringList kBitrates = {
    QStringLiteral("32"),  QStringLiteral("40"),  QStringLiteral("48"),  QStringLiteral("56"),  QStringLiteral("64"),
    QStringLiteral("80"),  QStringLiteral("96"),  QStringLiteral("112"), QStringLiteral("128"), QStringLiteral("160"),
    QStringLiteral("192"), QStringLiteral("224"), QStringLiteral("256"), QStringLiteral("320"),
};

// ---- pictures

QImage background(QSize size) {
  QImage img(size, QImage::Format_RGB32);
  QPainter p(&img);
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
      p.setPen(ink);
      p.drawPath(path);
      break;
    }
    case 1: {
      const QPointF tri[3] = {{s * 0.3, s * 0.2}, {s * 0.8, s * 0.5}, {s * 0.3, s * 0.8}};
      p.drawPolygon(tri, 3);
      break;
    }
    case 2:
      p.drawRect(QRectF(s * 0.25, s * 0.2, s * 0.18, s * 0.6));
      p.drawRect(QRectF(s * 0.57, s * 0.2, s * 0.18, s * 0.6));
      break;
    case 3: p.drawRect(QRectF(s * 0.25, s * 0.25, s * 0.5, s * 0.5)); break;
    default:  // disk
      p.drawRect(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(s * 0.3, s * 0.15, s * 0.4, s * 0.25));
      p.drawRect(QRectF(s * 0.25, s * 0.55, s * 0.5, s * 0.3));
      break;
  }
  return img;
}

QString timeOfDay() { return QTime::currentTime().toString(QStringLiteral("h:mm:ss AP")); }

}  // namespace

Record::Record() : platform::Form(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Record"));
  setWindowTitle(QStringLiteral("Sound Recorder"));
  resize(px(DesignWidth), px(DesignHeight));
  QFont f(QStringLiteral("Arial"));
  f.setPointSizeF(8.25);
  setFont(f);
  setCursor(Qt::SizeAllCursor);

  Image1 = new platform::ImageBox(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 0, width(), height());
  Image1->setScaledContents(true);
  Image1->SetPicture(background(size()));
  Image1->setToolTip(QStringLiteral("Move"));
  Image2 = new platform::ImageBox(this);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setGeometry(6, 4, 16, 16);
  Image2->SetPicture(Skin::OpenerIcon(QSize(16, 16)));
  imgTitleClose = new platform::ImageBox(this);
  imgTitleClose->setObjectName(QStringLiteral("imgTitleClose"));
  imgTitleClose->setGeometry(width() - 20, 6, 13, 13);
  imgTitleClose->SetPicture(Skin::ToolWindowCloseGlyph());
  imgTitleClose->setToolTip(QStringLiteral("Close"));
  imgTitleClose->setCursor(Qt::ArrowCursor);

  SSTab1 = new QTabWidget(this);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  SSTab1->setGeometry(6, 22, width() - 12, height() - 26);
  SSTab1->setCursor(Qt::ArrowCursor);
  auto* tab0 = new QWidget;
  auto* tab1 = new QWidget;
  SSTab1->addTab(tab0, QStringLiteral("Record/Play"));
  SSTab1->addTab(tab1, QStringLiteral("Preferences"));

  // ---- "Record/Play"
  Frame4 = new RecordFrame(QStringLiteral("Recording Source:"), tab0);
  Frame4->setObjectName(QStringLiteral("Frame4"));
  Frame4->setGeometry(4, 4, 140, 88);
  Optsourcesng = new platform::OptionButton(Frame4);
  Optsourcesng->setObjectName(QStringLiteral("Optsourcesng"));
  Optsourcesng->setText(QStringLiteral("Notes (SNG)"));
  Optsourcesng->setToolTip(QStringLiteral("Record from SNG file or notes"));
  Optsourcesng->setGeometry(8, 18, 124, 20);
  Optsourcesng->SetValue(true);
  Optsourcemid = new platform::OptionButton(Frame4);
  Optsourcemid->setObjectName(QStringLiteral("Optsourcemid"));
  Optsourcemid->setText(QStringLiteral("Files (MID)"));
  Optsourcemid->setToolTip(QStringLiteral("Record from MID file"));
  Optsourcemid->setGeometry(8, 40, 124, 20);
  Optsourcekeyboard = new platform::OptionButton(Frame4);
  Optsourcekeyboard->setObjectName(QStringLiteral("Optsourcekeyboard"));
  Optsourcekeyboard->setText(QStringLiteral("Keyboard"));
  Optsourcekeyboard->setToolTip(QStringLiteral("Record from MID file"));
  Optsourcekeyboard->setGeometry(8, 62, 124, 20);
  Optsourcekeyboard->setEnabled(false);

  Frame2 = new RecordFrame(QStringLiteral("Recording Controls"), tab0);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Frame2->setGeometry(150, 4, 140, 88);
  CmdrecordSNG = new platform::CommandButton(Frame2);
  CmdrecordSNG->setObjectName(QStringLiteral("CmdrecordSNG"));
  CmdrecordSNG->SetCaption(QStringLiteral("Start Recording"));
  CmdrecordSNG->setToolTip(QStringLiteral("Start Recording WAV File"));
  CmdrecordSNG->setGeometry(8, 18, 124, 30);
  CmdStopRecording = new platform::CommandButton(Frame2);
  CmdStopRecording->setObjectName(QStringLiteral("CmdStopRecording"));
  CmdStopRecording->SetCaption(QStringLiteral("Stop Recording"));
  CmdStopRecording->setToolTip(QStringLiteral("Stop Recording"));
  CmdStopRecording->setGeometry(8, 18, 124, 30);
  CmdStopRecording->hide();
  Command20 = new platform::CommandButton(Frame2);
  Command20->setObjectName(QStringLiteral("Command20"));
  Command20->SetCaption(QStringLiteral("Encode File"));
  Command20->setToolTip(QStringLiteral("Start Encoding from WAV file"));
  Command20->setGeometry(8, 52, 124, 30);

  Picture7 = new platform::PictureBox(tab0);
  Picture7->setObjectName(QStringLiteral("Picture7"));
  Picture7->setGeometry(296, 4, 150, 88);
  Picture7->setMouseTracking(true);
  Picture1 = new platform::PictureBox(Picture7);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->setGeometry(4, 4, 142, 34);
  Picture1->setMouseTracking(true);
  static const char* const tips[5] = {"Open File", "Play", "Pause", "Stop", "Save File As"};
  for (int i = 0; i < 5; ++i) {
    auto* b = new platform::CommandButton(Picture1);
    b->setObjectName(QStringLiteral("Cmd2(%1)").arg(i));
    b->setGeometry(2 + i * 28, 4, px(390), px(390));
    b->setIcon(QIcon(QPixmap::fromImage(transportPicture(i, 20, true))));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(QString::fromLatin1(tips[i]));
    b->hide();
    Cmd2[static_cast<size_t>(i)] = b;
    auto* im = new platform::ImageBox(Picture1);
    im->setObjectName(QStringLiteral("ImgR(%1)").arg(i));
    im->resize(16, 16);
    im->SetPicture(transportPicture(i, 16, false));
    im->setMouseTracking(true);
    ImgR[static_cast<size_t>(i)] = im;
  }
  for (auto* b : Cmd2) b->raise();  // a shown button covers its icon
  Picture5 = new platform::PictureBox(Picture7);
  Picture5->setObjectName(QStringLiteral("Picture5"));
  Picture5->setGeometry(4, 40, 142, 46);
  lblTime = new platform::Label(Picture5);
  lblTime->setObjectName(QStringLiteral("lblTime"));
  lblTime->setToolTip(QStringLiteral("Time"));
  lblTime->setGeometry(4, 0, 134, 15);
  lblTime->SetCaption(QStringLiteral(":"));
  lblmode = new platform::Label(Picture5);
  lblmode->setObjectName(QStringLiteral("lblmode"));
  lblmode->setGeometry(4, 15, 60, 15);
  lblbitrate = new platform::Label(Picture5);
  lblbitrate->setObjectName(QStringLiteral("lblbitrate"));
  lblbitrate->setGeometry(4, 30, 30, 15);
  auto* kbps = new platform::Label(Picture5);
  kbps->SetCaption(QStringLiteral("kbps"));
  kbps->setGeometry(36, 30, 30, 15);
  lblKhz = new platform::Label(Picture5);
  lblKhz->setObjectName(QStringLiteral("lblKhz"));
  lblKhz->setGeometry(76, 30, 24, 15);
  auto* khz = new platform::Label(Picture5);
  khz->SetCaption(QStringLiteral("kHz"));
  khz->setGeometry(102, 30, 30, 15);

  Frame3 = new RecordFrame(QString(), tab0);
  Frame3->setObjectName(QStringLiteral("Frame3"));
  Frame3->setGeometry(4, 94, 442, 90);
  Frame3->setMouseTracking(true);
  Text6 = new platform::TextBox(Frame3);
  Text6->setObjectName(QStringLiteral("Text6"));
  Text6->setGeometry(6, 4, 430, 20);
  Text6->setCursor(Qt::IBeamCursor);
  P2 = new platform::PictureBox(Frame3);
  P2->setObjectName(QStringLiteral("P2"));
  P2->setToolTip(QStringLiteral("Progress Bar"));
  P2->setGeometry(6, 26, 430, 18);
  P2->setMouseTracking(true);
  L2 = new platform::Label(P2);
  L2->setObjectName(QStringLiteral("L2"));
  L2->setAutoFillBackground(true);
  L2->setStyleSheet(QStringLiteral("background-color: #8080ff;"));
  L2->setGeometry(0, 0, 1, 18);
  Status = new platform::Label(P2);
  Status->setObjectName(QStringLiteral("Status"));
  Status->setToolTip(QStringLiteral("Progress Indicator"));
  Status->setAlignment(Qt::AlignCenter);
  Status->setGeometry(0, 0, 430, 18);
  Label8 = new platform::Label(P2);
  Label8->setObjectName(QStringLiteral("Label8"));
  Label8->setGeometry(4, 0, 100, 18);
  Erbox = new platform::Label(Frame3);
  Erbox->setObjectName(QStringLiteral("Erbox"));
  Erbox->setWordWrap(true);
  Erbox->setGeometry(6, 46, 430, 42);
  Erbox->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // ---- "Preferences"
  Check2 = new platform::CheckBox(tab1);
  Check2->setObjectName(QStringLiteral("Check2"));
  Check2->setText(QStringLiteral("Auto-Encode to MP3"));
  Check2->setToolTip(QStringLiteral("Encode to MP3 automatically"));
  Check2->setGeometry(8, 8, 150, 20);
  Check3 = new platform::CheckBox(tab1);
  Check3->setObjectName(QStringLiteral("Check3"));
  Check3->setText(QStringLiteral("Delete WAV file"));
  Check3->setToolTip(QStringLiteral("Delete WAV file on completion of encoding"));
  Check3->setGeometry(8, 32, 150, 20);
  Check4 = new platform::CheckBox(tab1);
  Check4->setObjectName(QStringLiteral("Check4"));
  Check4->setText(QStringLiteral("Show Note position"));
  Check4->setToolTip(QStringLiteral("Show playing position"));
  Check4->setGeometry(8, 56, 150, 20);
  Check4->SetValue(1);
  auto label = [tab1](const QString& text, int x, int y) {
    auto* l = new platform::Label(tab1);
    l->SetCaption(text);
    l->setGeometry(x, y, 200, 14);
  };
  label(QStringLiteral("WAV Recording Format"), 170, 6);
  cbxFormat = new platform::ComboBox(tab1);
  cbxFormat->setObjectName(QStringLiteral("cbxFormat"));
  cbxFormat->setToolTip(QStringLiteral("Select WAV recording format"));
  cbxFormat->setGeometry(170, 20, 264, 22);
  label(QStringLiteral("MP3 Bitrate"), 170, 46);
  Combo4 = new platform::ComboBox(tab1);
  Combo4->setObjectName(QStringLiteral("Combo4"));
  Combo4->setToolTip(QStringLiteral("MP3 Bitrate selector"));
  Combo4->setGeometry(170, 60, 95, 22);
  label(QStringLiteral("MP3 Quality"), 275, 46);
  Combo3 = new platform::ComboBox(tab1);
  Combo3->setObjectName(QStringLiteral("Combo3"));
  Combo3->setToolTip(QStringLiteral("MP3 Quality Selector"));
  Combo3->setGeometry(275, 60, 95, 22);
  auto* mixerFrame = new QGroupBox(QStringLiteral("Adjust System  Recording Settings"), tab1);
  mixerFrame->setGeometry(8, 96, 210, 60);
  Command1 = new platform::CommandButton(mixerFrame);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command1->SetCaption(QStringLiteral("Volume Control"));
  Command1->setToolTip(QStringLiteral("Show system sound mixer"));
  Command1->setGeometry(10, 22, 120, 28);
  auto* logFrame = new QGroupBox(QStringLiteral("View Recording Log"), tab1);
  logFrame->setGeometry(226, 96, 210, 60);
  CmdLog = new platform::CommandButton(logFrame);
  CmdLog->setObjectName(QStringLiteral("CmdLog"));
  CmdLog->SetCaption(QStringLiteral("Show Log"));
  CmdLog->setToolTip(QStringLiteral("Show Recording Log"));
  CmdLog->setGeometry(10, 22, 120, 28);

  // ---- hidden helpers
  Text2 = new QPlainTextEdit(this);
  Text2->setObjectName(QStringLiteral("Text2"));
  Text2->hide();
  picMP3 = new platform::PictureBox(this);
  picMP3->setObjectName(QStringLiteral("picMP3"));
  picMP3->hide();
  OutPutPath = new platform::TextBox(this);
  OutPutPath->setObjectName(QStringLiteral("OutPutPath"));
  OutPutPath->SetText(QStringLiteral("TEMP.MP3"));
  OutPutPath->hide();
  InputPath = new platform::TextBox(this);
  InputPath->setObjectName(QStringLiteral("InputPath"));
  InputPath->SetText(QStringLiteral("TEMP.WAV"));
  InputPath->setGeometry(8, height() + 10, 200, 20);

  // Grips: placed by the skin, no handlers.
  Resizer = Modwindow::CreateToolWindowGrips(this);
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
  platform::mci::setCaptureFailedHandler([](const QString& reason, double seconds) {
    if (Record::isLoaded()) Record::instance()->CaptureFailed(reason, seconds);
  });

  const QRect screen = platform::screenArea(this);
  const double defLeft = (screen.width() * 15.0 - Width()) / 2;
  const double defTop = screen.height() * 15.0 - Height() - 400;
  Move(static_cast<int>(defLeft), static_cast<int>(defTop));
  // A stored position outside the screens' area reads as the default.
  if (const auto left = platform::settingNumber(platform::keys::RecordLeft, defLeft)) Move(static_cast<int>(*left), Top());
  if (const auto top = platform::settingNumber(platform::keys::RecordTop, defTop)) Move(Left(), static_cast<int>(*top));

  CenterTransportIcons();
  Module1::RecorderShown = -1;

  for (int i = 0; i < 4; ++i) cbxFormat->AddItem(kFormats[i]);
  cbxFormat->SetListIndex(3);
  cbxFormat->AddItem(kFormats[4]);

  if (modMultimedia::ReadMciEntry(QStringLiteral("MPEGVideo")) != QLatin1String("mciqtz.drv"))
    modMultimedia::WriteMciEntry(QStringLiteral("MPEGVideo"), QStringLiteral("mciqtz.drv"));

  Modwindow::SkinToolWindow(this, -1);
  Modwindow::SetTopmost(this, -1);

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

  QDir::setCurrent(platform::programFolder());
  if (modGeneral::FolderExists(Module1::SongsFolder)) {
    Module1::DefaultFolder = Module1::SongsFolder;
    Module1::OpenFolder = Module1::SongsFolder;
    Module1::SaveFolder = Module1::SongsFolder;
  }
}

void Record::Form_Activate() {
  Module1::RecorderLastActive = -1;
  Module1::EditingToolbarLastActive = 0;
  Module1::SetupToolbarLastActive = 0;
  Module1::WizardLastActive = 0;
}

void Record::Form_Unload(int16_t& Cancel) {
  // A capture still running, or a take whose save failed, is saved where it was to go; it is lost
  // only when the user says so.
  if (captureHeld_) {
    const QString path = InputPath->Text();
    modMultimedia::Send(QStringLiteral("stop capture"));
    const bool mayWrite = takeUnsaved_ || (!path.isEmpty() && !QFileInfo::exists(path));
    const uint32_t saved = mayWrite ? modMultimedia::Send(QStringLiteral("save capture ") + path) : platform::MCIERR_FILE_NOT_SAVED;
    if (saved == 0) {
      LogTimed(QStringLiteral("File was saved as ") + path);
    } else if (saved != platform::MCIERR_INVALID_DEVICE_NAME && !platform::programEnding()) {  // a take to lose
      const QString why = mayWrite ? platform::mci::captureSaveError() : QStringLiteral("the file exists");
      const int answer = MsgBox(QStringLiteral("The recording could not be saved to \"%1\" (%2).\n\nClose the recorder and "
                                               "lose it?")
                                    .arg(path, why),
                                vbQuestion | vbYesNo, platform::ProductName);
      if (answer != vbYes) {
        Cancel = -1;
        return;
      }
    }
    captureHeld_ = false;
    takeUnsaved_ = false;
  }
  // Loops of this window that are running end at their next turn without touching it.
  EncodeCancel = -1;
  Module1::RecorderStop = -1;
  Module1::RecordingPlayback = 0;
  Module1::RecorderShown = 0;
  Module1::CloseMidiOut();
  StopMP3();
  CloseMP3();
  modMultimedia::CloseAllMedia();
  platform::saveSetting(platform::keys::RecordLeft, QString::number(Left()));
  platform::saveSetting(platform::keys::RecordTop, QString::number(Top()));
  platform::saveSetting(platform::keys::Autoencode, QString::number(Check2->Value()));
  platform::saveSetting(platform::keys::DeleteWAV, QString::number(Check3->Value()));
  platform::saveSetting(platform::keys::ShowNotePosition, QString::number(Check4->Value()));
  platform::saveSetting(platform::keys::MP3Quality, QString::number(Combo3->ListIndex()));
  platform::saveSetting(platform::keys::MP3Bitrate, QString::number(Combo4->ListIndex()));
  // A recording of the score may have turned the play position off; the user's choice returns.
  Module1::ShowPlayPosition = platform::settingFlag(platform::keys::PlayingPosition, Module1::ShowPlayPosition != 0) ? -1 : 0;
  if (frmLog::isLoaded()) frmLog::unloadForm();
}

// ---- Title pieces and dragging

void Record::imgTitleClose_Click() { unloadForm(); }
void Record::imgTitleClose_MouseDown(int, int, float, float) { imgTitleClose->move(imgTitleClose->pos() + QPoint(1, 1)); }
void Record::imgTitleClose_MouseUp(int, int, float, float) { imgTitleClose->move(imgTitleClose->pos() - QPoint(1, 1)); }
void Record::Image1_MouseDown(int, int, float, float) { Modwindow::DragForm(this); }
void Record::Frame2_MouseDown(int, int, float, float) { Modwindow::DragForm(this); }
void Record::Frame3_MouseDown(int, int, float, float) { Modwindow::DragForm(this); }
void Record::Frame4_MouseDown(int, int, float, float) { Modwindow::DragForm(this); }

// ---- Preferences

void Record::cbxFormat_Click() { platform::saveSetting(platform::keys::WAVFormat, QString::number(cbxFormat->ListIndex())); }
void Record::Combo3_Click() { platform::saveSetting(platform::keys::MP3Quality, QString::number(Combo3->ListIndex())); }
void Record::Combo4_Click() { platform::saveSetting(platform::keys::MP3Bitrate, QString::number(Combo4->ListIndex())); }
void Record::Check2_Click() {}

void Record::CmdLog_Click() { frmLog::instance()->Show(); }

void Record::GetMixerPath() { Module1::VolumeControlPath = platform::settingText(platform::keys::MixerProgram); }

void Record::Command1_Click() {
  GetMixerPath();
  const platform::shell::MixerResult mixer = platform::shell::openMixer(Module1::VolumeControlPath);
  if (mixer.started) return;
  QString text = QStringLiteral("Unable to load ") + mixer.program;
  // With no mixer named, the message says how to get one.
  if (Module1::VolumeControlPath.trimmed().isEmpty())
    text += QStringLiteral("\n\nInstall one of them, or name the mixer program to start in the \"Mixer program\" setting.");
  MsgBox(text, vbExclamation | vbOKOnly, platform::ProductName + QStringLiteral(" - Error"));
}

// ---- Hover transport buttons

void Record::CenterTransportIcons() {
  for (size_t i = 0; i < 5; ++i) {
    const QRect b = Cmd2[i]->geometry();
    ImgR[i]->move(b.x() + static_cast<int>((b.width() - ImgR[i]->width()) * 0.5),
                  b.y() + static_cast<int>((b.height() - ImgR[i]->height()) * 0.4));
  }
}

void Record::HideTransportButtons() {
  for (auto* b : Cmd2) b->hide();
}

void Record::ImgR_MouseMove(int16_t Index, int, int, float, float) {
  if (Index < 0 || Index > 4) return;
  Cmd2[static_cast<size_t>(Index)]->show();
  if (Index > 0) Cmd2[static_cast<size_t>(Index - 1)]->hide();
  if (Index < 4) Cmd2[static_cast<size_t>(Index + 1)]->hide();
}
void Record::ImgR_MouseDown(int16_t, int, int, float, float) { HideTransportButtons(); }
void Record::ImgR_MouseUp(int16_t, int, int, float, float) { HideTransportButtons(); }
void Record::ImgR_Click(int16_t) {}
void Record::Cmd2_MouseUp(int16_t Index, int, int, float, float) {
  if (Index >= 0 && Index <= 4) Cmd2[static_cast<size_t>(Index)]->hide();
}
void Record::Picture1_MouseMove(int, int, float, float) { HideTransportButtons(); }
void Record::Picture7_MouseMove(int, int, float, float) { HideTransportButtons(); }
void Record::P2_MouseMove(int, int, float, float) { HideTransportButtons(); }
void Record::Frame3_MouseMove(int, int, float, float) { HideTransportButtons(); }

// ---- Status line and log

void Record::SetStatus(const QString& text) { Erbox->SetCaption(text); }
QString Record::RecordingLog() const { return log_; }
void Record::AppendLog(const QString& text) {
  // Kept as it stands, CR LF included; the hidden box shows the same text.
  log_ += text;
  Text2->setPlainText(log_);
}
void Record::LogShort(const QString& status) { AppendLog(status + QStringLiteral("\r\n")); }
void Record::LogTimed(const QString& status, bool emptyLine) {
  AppendLog(timeOfDay() + QStringLiteral("  ") + status + QStringLiteral("\r\n") +
            (emptyLine ? QStringLiteral("\r\n") : QString()));
}

// ---- Player steps the unload shares

void Record::StopMP3() {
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
  LogTimed(Erbox->Caption(), true);
}

void Record::CloseMP3() {
  if (modMultimedia::CloseMedia(QStringLiteral("audiomp3")) == modMultimedia::Success)
    SetStatus(QStringLiteral("Music File closed."));
  else
    SetStatus(QStringLiteral("Music File was previously closed."));
  LogTimed(Erbox->Caption(), true);
  EnableRecording();
}
