// The keyboard composer: the "Compose" tab captures what the computer keys play, tick by tick,
// plays the capture back on the keys and saves it as a score of one melody track.
#include <QPainter>

#include "core/FileHelpers.h"
#include "core/Module1.h"
#include "core/clsDialog.h"
#include "core/mStopWatch.h"
#include "platform/Clock.h"
#include "platform/ControlTable.h"
#include "platform/MidiOut.h"
#include "platform/Product.h"
#include "platform/Prompts.h"
#include "platform/Windowing.h"
#include "synth/KeyComposer.h"
#include "synth/ModSynth.h"
#include "synth/frmsynth.h"

namespace {
constexpr int32_t kRed = 0xFF;
constexpr int32_t kGreen = 0xFF00;
const QString kRest = QStringLiteral("-1");

QStringList entries(const platform::ListBox* l) {
  QStringList out;
  out.reserve(l->ListCount());
  for (int i = 0; i < l->ListCount(); ++i) out << l->List(i);
  return out;
}

void fill(platform::ListBox* l, const QStringList& items) {
  l->Clear();
  for (const QString& t : items) l->AddItem(t);
}

QString css(int32_t c) {
  const QColor q = platform::toQColor(c);
  return QStringLiteral("rgb(%1, %2, %3)").arg(q.red()).arg(q.green()).arg(q.blue());
}

// The composing picture: a record lamp.
QImage recordImage(int size) {
  QImage img(size, size, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 20, 20), 1));
  p.setBrush(QColor(220, 30, 30));
  const double m = size / 8.0;
  p.drawEllipse(QRectF(m, m, size - 2 * m, size - 2 * m));
  return img;
}

const char* kToggleStyle =
    "QCheckBox { border: 1px solid #7a7a7a; border-radius: 3px; background: #e4e4e4; padding: 2px 4px; spacing: 0px; }"
    "QCheckBox::indicator { width: 0px; height: 0px; border: none; image: none; background: transparent; }"
    "QCheckBox:checked { background: #a9a9a9; border: 2px inset #5a5a5a; }";
}  // namespace

void frmsynth::createComposer() {
  QWidget* page = composePage();
  const QString tab = page->objectName();
  using namespace platform::rows;
  if (!Frame10)  // the sound panel makes the frame with its two sliders
    platform::buildControls(this, {group("Frame10", tab, Unplaced, "File Saving Options", Frame10)});
  platform::buildControls(this, {
      panel("Frame11", tab, Unplaced, Frame11).hidden(),  // holds the spare buttons
      button("CmdRec", tab, {60, 60, 600, 600}, {}, CmdRec).tip("Start / Stop Composing"),
      button("CmdRecord(0)", "Frame10", {2370, 330, 900, 600}, "Save", CmdRecord[0]).tip("Save as SNG file"),
      button("Comp1", "Frame11", Unplaced, "Comp1", Comp1),
      button("Comp2", "Frame11", Unplaced, "Comp1", Comp2),
      button("Command4", "Frame11", Unplaced, "Command4", Command4),
      button("Command10", "Frame11", Unplaced, "Command10", Command10),
      button("Command11", "Frame11", Unplaced, "Command11", Command11),
      // Check boxes drawn as buttons that stay pressed: four in a row that ends clear of the
      // "Pauses" slider and its marks.
      checkBox("Check7", tab, {60, 780, 720, 360}, "PLay", Check7).tip("Play"),
      checkBox("Check6", tab, {840, 780, 720, 360}, "Pause", Check6).tip("Pause / Play"),
      checkBox("Check4", tab, {1620, 780, 720, 360}, "Stop", Check4).tip("Stop Playing"),
      checkBox("Check5", tab, {2400, 780, 720, 360}, "Loop", Check5).tip("Loop Play"),
  });
  for (platform::CheckBox* c : {Check7, Check6, Check4, Check5}) c->setStyleSheet(QString::fromLatin1(kToggleStyle));
  CmdRec->setIcon(QIcon(QPixmap::fromImage(recordImage(24))));
  CmdRec->setIconSize(QSize(24, 24));
  CmdRec->Click = [this] { CmdRec_Click(); };
  CmdRecord[0]->Click = [this] { CmdRecord_Click(0); };
  Comp1->Click = [this] { Comp1_Click(); };
  Comp2->Click = [this] { Comp2_Click(); };
  Command4->Click = [this] { Command4_Click(); };
  Command10->Click = [this] { Command10_Click(); };
  Command11->Click = [this] { Command11_Click(); };

  Check7->Click = [this] { Check7_Click(); };
  Check6->Click = [this] { Check6_Click(); };
  Check4->Click = [this] { Check4_Click(); };

  // The toolbar's spare icon is the one the setup button shows while composing.
  if (ImgPic[0]) ImgPic[0]->SetPicture(recordImage(20));

  // The value boxes and lists exist already; here they get their places and looks.
  Label8->setParent(page);
  Label8->setAlignment(Qt::AlignCenter);
  Label8->setGeometry(50, 12, 58, 22);
  setComposing(false);
  Text8->setReadOnly(true);
  Text8->setToolTip(QStringLiteral("File Tempo"));
  Text8->setStyleSheet(QStringLiteral("background: black; color: %1;").arg(css(platform::RGB(0x80, 0xFF, 0x80))));
  Text2->setReadOnly(true);
  Text2->setToolTip(QStringLiteral("Playing Speed"));
  Text11->setToolTip(QStringLiteral("Length of Pauses"));
  for (QWidget* w : std::initializer_list<QWidget*>{Text2, Text11, Text12, List1, List3, List4, List5}) {
    w->setParent(Frame11);
    w->hide();
  }
  Text11->Change = [this] { Text11_Change(); };
  Text2->Change = [this] { Text2_Change(); };
}

// Whether the composer is capturing lives in Label8's caption, "ON" or "OFF", and nowhere else:
// the capture loop and the record buttons read the caption, so switching it off ends a capture
// at its next turn.
void frmsynth::setComposing(bool on) {
  Label8->SetCaption(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
  Label8->setText(Label8->Caption());
  Label8->setStyleSheet(QStringLiteral("background: %1; color: black; border: 1px solid black; font-weight: bold;")
                            .arg(css(on ? kGreen : kRed)));
}

bool frmsynth::composerMustEnd() const { return platform::programEnding() || isUnloading(); }

// One turn of a wait on a flag: lets pending events run, sleeping until one comes or 10 ms pass.
void frmsynth::composerIdle() {
  platform::waitForCounter(QueryPerformanceCounter() + QueryPerformanceFrequency() / 100);
}

void frmsynth::TimeOut() {
  mStopWatch::StartWatch(StopWatchSlot);
  Module1::WaitElapsed(StopWatchSlot, static_cast<float>(KeyComposer::value(Text2->Text())) * 0.001f);
}

void frmsynth::TimeOut2() {
  mStopWatch::StartWatch(StopWatchSlot);
  Module1::WaitElapsed(StopWatchSlot, static_cast<float>(KeyComposer::value(Text2->Text())) * 1.2f * 0.001f);
}

void frmsynth::CmdRec_Click() {
  if (Label8->Caption() == QLatin1String("OFF")) Comp1_Click();
  else Comp2_Click();
}

void frmsynth::Comp2_Click() { setComposing(false); }

void frmsynth::Comp1_Click() {
  // One pass at a time: a capture inside a running capture or playback would clear its lists.
  if (ComposerCapturing || ComposerPlaying) return;
  if (List3->ListCount() > 2 &&
      MsgBox(QStringLiteral("Recording has not been saved. Overwrite?"), vbYesNo, QStringLiteral("Erase Recording")) != vbYes)
    return;
  List1->Clear();
  List3->Clear();
  List4->Clear();
  if (Label8->Caption() != QLatin1String("OFF")) {
    setComposing(false);
    return;
  }
  ComposerCapturing = true;
  if (ImgPic[0] && ImgPic[1] && Cmd2[1]) {
    ImgPic[1]->SetPicture(ImgPic[0]->Picture());
    Cmd2[1]->setIcon(QIcon(QPixmap::fromImage(ImgPic[0]->Picture())));
    Cmd2[1]->setToolTip(QStringLiteral("Stop Composing"));
  }
  setComposing(true);
  KeyIsDown = 0;
  // The first key starts the samples; switching composing off or the program's end stops the wait.
  while (KeyIsDown == 0 && Label8->Caption() == QLatin1String("ON") && !composerMustEnd()) composerIdle();
  const QString reference = CurrentKeyChar;
  int16_t counter = 0;
  while (Label8->Caption() == QLatin1String("ON") && !composerMustEnd()) {
    counter = KeyComposer::nextRunCounter(counter, CurrentKeyChar, reference);
    List1->AddItem(QString::number(counter));
    List3->AddItem(KeyComposer::text(KeyComposer::value(Text7->Text())));
    TimeOut();
  }
  ComposerCapturing = false;
}

void frmsynth::Check4_Click() {
  if (Label8->Caption() == QLatin1String("ON")) return;
  Comp2_Click();
  Check7->SetValue(0);
}

void frmsynth::Check6_Click() {
  if (Label8->Caption() != QLatin1String("ON")) Comp2_Click();
}

void frmsynth::Text11_Change() {
  if (KeyComposer::value(Text11->Text()) < 1) Text11->SetText(QStringLiteral("1"));
}

void frmsynth::Text2_Change() {
  if (Text1->Text() == QLatin1String("0")) Text1->SetText(QStringLiteral("1"));
}

void frmsynth::Check7_Click() {
  if (Label8->Caption() == QLatin1String("ON")) return;
  if (Check7->Value() == 0) {
    Comp2_Click();
    Check7->SetValue(0);
    return;
  }
  // A second press during a pass (or during a capture's last tick) starts nothing.
  if (ComposerPlaying || ComposerCapturing) return;
  ComposerPlaying = true;
  Comp2_Click();
  fill(List4, KeyComposer::buildPlayList(entries(List1), entries(List3), KeyComposer::value(Text11->Text())));
  for (;;) {
    playComposerPass();
    if (composerMustEnd() || Check5->Value() == 0 || Check4->Value() != 0) break;
    TimeOut2();
  }
  ComposerPlaying = false;
  if (composerMustEnd()) return;
  Check4->SetValue(0);
  midiOutReset(Module1::MidiOutHandle);
  Check7->SetValue(0);
}

void frmsynth::playComposerPass() {
  auto at = [this](int i) { return List4->List(i); };
  auto count = [this] { return List4->ListCount(); };
  // Every wait of the pass gives way at once to the window's unload or the program's end, which
  // silence the device themselves: nothing is sent after them.
  auto tick = [this] {
    if (composerMustEnd()) return false;
    TimeOut2();
    return !composerMustEnd();
  };
  const int m = count();
  for (int i = 0; i <= m; ++i) {
    if (Check4->Value() != 0 || composerMustEnd()) return;
    while (Check6->Value() != 0 && Check4->Value() == 0 && !composerMustEnd()) composerIdle();
    if (composerMustEnd()) return;
    if (KeyComposer::value(at(i)) > 0) {
      NoteRow = static_cast<int16_t>(KeyComposer::nearest(KeyComposer::value(at(i))));
      const int k = 91 - NoteRow;
      PaintKey(k, kRed);
      // The note goes off with the word it went on with, whatever the keys play meanwhile.
      const int32_t root = rootWord(k);
      ChordNoteWords[0] = root;
      noteOn(root);
      if (!tick()) return;
      while (!at(i).isEmpty() && KeyComposer::value(at(i)) == NoteRow) {
        if (!tick()) return;
        ++i;
      }
      if (!tick()) return;
      noteOff(root);
      RestoreKey(k);
      while (at(i) == kRest && i <= count()) {
        if (!tick()) return;
        ++i;
      }
    } else if (at(i) == kRest) {
      // Rests; the run after them is played from the next turn on, like a run after a note's
      // rests, rather than passed over in silence.
      while (at(i) == kRest && i <= count()) {
        if (!tick()) return;
        ++i;
      }
    }
    if (!tick()) return;
  }
}

void frmsynth::Command11_Click() {
  fill(List4, KeyComposer::buildPlayList(entries(List1), entries(List3), KeyComposer::value(Text12->Text())));
}

void frmsynth::Command4_Click() {
  Command11_Click();
  QStringList notes = KeyComposer::convertPlayList(entries(List4), KeyComposer::value(Text12->Text()));
  KeyComposer::thinRestRuns(notes);
  fill(List5, notes);
  Command10_Click();
}

void frmsynth::Command10_Click() {
  QStringList notes = entries(List5);
  KeyComposer::reduceRestsAndTranspose(notes, KeyComposer::value(Text12->Text()), ModSynth::NoteOffset);
  fill(List5, notes);
}

void frmsynth::CmdRecord_Click(int16_t Index) {
  (void)Index;
  if (Label8->Caption() == QLatin1String("ON")) return;
  if (List3->ListCount() < 2) {
    MsgBox(QStringLiteral("Nothing to save"), vbOKOnly, platform::ProductName);
    return;
  }
  clsDialog dlg;
  QString path = dlg.SaveDialog(this, QStringLiteral("SNG(*.sng)|*.sng"), QStringLiteral("Save As SNG score"),
                                Module1::SaveFolder);
  if (path.isEmpty()) return;
  path = path.trimmed();
  if (path.endsWith(QChar(0))) path.chop(1);
  if (path.right(4).toLower() != QLatin1String(".sng")) path += QStringLiteral(".sng");
  Comp2_Click();
  Command4_Click();
  WriteSngScore(path);
}

void frmsynth::WriteSngScore(const QString& path) {
  NoteListLength = List5->ListCount();
  const double tempo = KeyComposer::nearest(KeyComposer::value(Text8->Text()));
  Module1::Tempo = static_cast<int16_t>(std::clamp(tempo, static_cast<double>(INT16_MIN), static_cast<double>(INT16_MAX)));
  const QByteArray bytes = KeyComposer::scoreFileText(entries(List5), Module1::MelodyInstrument, Module1::Tempo);
  // A failed write is told (file and reason) and the performance is kept for another try.
  const bool written = Module1::ReplaceFileSafely(path, bytes, QStringLiteral("score"));
  NoteListLength = 0;
  if (!written) return;
  List1->Clear();
  List3->Clear();
  List4->Clear();
  List5->Clear();
}
