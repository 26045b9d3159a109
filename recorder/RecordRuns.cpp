// Recording runs: the source (the score, a MIDI file, the synthesizer keyboard), the WAV
// destination (chosen, or a temporary name in the songs folder), then the capture while the
// source plays, and the automatic encoding afterwards.
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include "core/FileHelpers.h"
#include "core/Form1.h"
#include "core/Module1.h"
#include "core/clsDialog.h"
#include "core/modGeneral.h"
#include "frame/Form2.h"
#include "frame/Modwindow.h"
#include "platform/Clock.h"
#include "platform/Product.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompts.h"
#include "recorder/ModWave.h"
#include "recorder/Record.h"
#include "recorder/modMultimedia.h"
#include "synth/frmsynth.h"

using namespace Module1;

namespace {

// Either kind of slash counts as an ending, so "/x/Songs" gains a slash and "/x/Songs/" stays as
// it is.
QString withSlash(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')) ? folder : folder + QLatin1Char('/');
}

QString cutAtNul(const QString& text) {
  const int nul = text.indexOf(QChar(0));
  return nul < 0 ? text : text.left(nul);
}

}  // namespace

QString Record::TempRecordingName() {
  // A name already taken is drawn again: nobody's earlier recording is deleted for a new one.
  for (int tries = 0; tries < 200; ++tries) {
    // The upper bound is exclusive, so draws run from 1 to 99999, the same range the search below
    // covers.
    const int n = static_cast<int>(QRandomGenerator::global()->bounded(1, 100000));
    const QString name = platform::joinPath(SongsFolder, QStringLiteral("\\%1.wav").arg(n));
    if (!QFileInfo::exists(name)) return name;
  }
  // After 200 taken draws, the numbers are tried in order, which finds a free name if there is
  // one. An empty result means every number is in use, and callers cancel the run. The name is not
  // reserved: no file is created here.
  for (int n = 1; n <= 99999; ++n) {
    const QString name = platform::joinPath(SongsFolder, QStringLiteral("\\%1.wav").arg(n));
    if (!QFileInfo::exists(name)) return name;
  }
  return QString();
}

void Record::OpenForKeyboard() {
  Record* r = instance();
  if (!r) return;
  // Keyboard is enabled and selected before the other two sources are disabled. This method does
  // not enable them again.
  r->Optsourcekeyboard->setEnabled(true);
  r->Optsourcekeyboard->SetValue(true);
  r->Optsourcesng->setEnabled(false);
  r->Optsourcemid->setEnabled(false);
  r->Show();
}

bool Record::PrepareSongsFolder() {
  // WorkFolder takes the songs folder as it was on entry, before SongsFolder is pointed at "Songs"
  // under the program folder.
  WorkFolder = withSlash(SongsFolder);
  SongsFolder = platform::joinPath(platform::programFolder(), QStringLiteral("\\Songs"));
  QDir().mkpath(SongsFolder);
  SongsFolder = modMultimedia::GetShortPath(SongsFolder);
  return modGeneral::FolderExists(SongsFolder);
}

void Record::CancelExit() {
  SetStatus(QStringLiteral("Recording Cancelled"));
  EnableRecording();
}

void Record::CmdrecordSNG_Click() {
  if (takeUnsaved_ && !DiscardUnsavedTake()) return;
  if (captureHeld_) return;  // one capture at a time
  if (Optsourcemid->Value()) {
    SetStatus(QStringLiteral("Recording source is 'File'. Opening File..."));
    RecordFromFile();
  } else {
    RecordWav();
  }
}

void Record::RecordFromFile() { RecordWavFromMid(); }

// Serves the score and the keyboard alike; RunRecording looks at the source buttons later to tell
// them apart.
void Record::RecordWav() {
  if (!PrepareSongsFolder()) {
    SetStatus(QStringLiteral("Can't find input directory. Recording Cancelled"));
    return;
  }
  RecordToTempName(true);
}

// Records under a fresh temporary name; the score's run also shows the name in the file box.
void Record::RecordToTempName(bool fromScore) {
  // An agreement to overwrite belongs to one run. A leftover one must not carry over to this new
  // name.
  replaceAgreed_.clear();
  const QString name = TempRecordingName();
  if (name.isEmpty()) {
    CancelExit();
    return;
  }
  SetStatus(QStringLiteral("Recording to a Temp file: ") + QLatin1Char('\n') + name);
  InputPath->SetText(name);
  // A MIDI run must leave the file box alone, because PlayFile reads the path of the file to play
  // from it.
  if (fromScore) Text6->SetText(name);
  OutPutPath->SetText(ModWave::ChangeExtension(name, QStringLiteral("mp3")));
  platform::DoEvents();
  if (Gone()) return;
  // For a MIDI run the flag is false, so starting the run does not replace the temporary file name
  // in the status line.
  RunRecording(fromScore);
}

void Record::RecordWavFromMid() {
  if (!Text6->Text().toLower().contains(QLatin1String(".mid"))) {
    OpenMidiFile();
    if (Gone()) return;
    // The dialog may have ended without a choice, so the box is checked a second time.
    if (!Text6->Text().toLower().contains(QLatin1String(".mid"))) {
      SetStatus(QStringLiteral("You must enter a File Name to start recording"));
      CancelExit();
      return;
    }
  } else if (!FileExists(Text6->Text())) {
    SetStatus(QStringLiteral("You must enter a File Name to start recording"));
    CancelExit();
    return;
  }
  PrepareSongsFolder();
  RecordToTempName(false);
}

// Settles the destination before the capture starts. A ".wav" name in the file box is used, after
// a question if that file exists; otherwise the dialog asks. Where neither gives a usable name, a
// temporary one is drawn.
void Record::Cmdrecord_Click() {
  if (takeUnsaved_ && !DiscardUnsavedTake()) return;
  if (captureHeld_) return;
  replaceAgreed_.clear();
  const bool fromFile = Optsourcemid->Value();
  const bool fromScore = Optsourcesng->Value();
  if (fromFile) {
    const QString invalid = QStringLiteral("You selected FILE as the Recording source.") + QLatin1Char('\n') +
                            QStringLiteral("You must enter a valid 'MID' File Name to start recording");
    QString file = Text6->Text();
    if (!file.toLower().contains(QLatin1String(".mid"))) {
      SetStatus(invalid);
      CancelExit();
      return;
    }
    file = cutAtNul(file);
    // A path with blanks is cut only when the whole of it names no file.
    const int blank = file.indexOf(QLatin1Char(' '));
    // For example, "/x/a.mid copy" becomes "/x/a.mid", unless a file with the longer name exists.
    if (blank >= 0 && !FileExists(file)) file = file.left(blank);
    Text6->SetText(file);
    if (!FileExists(file)) {
      SetStatus(invalid);
      CancelExit();
      return;
    }
  }
  // Relative names resolve against the songs folder from here on, and for the whole process, not
  // just this window.
  QDir::setCurrent(SongsFolder);
  WorkFolder = withSlash(SongsFolder);

  QString dest;
  if (!Text6->Text().toLower().contains(QLatin1String(".wav"))) {
    const QString chosen = clsDialog().SaveDialog1(this, QStringLiteral("Wave Audio (*.wav)|*.wav"), QStringLiteral("Save As"),
                                                   WorkFolder, QStringLiteral("audio.wav"));
    if (Gone()) return;
    if (chosen.trimmed().isEmpty()) {
      CancelExit();
      return;
    }
    if (chosen.toLower().contains(QLatin1String(".wav"))) {
      dest = chosen;
      replaceAgreed_ = dest;  // the dialog asked before it returned a file that exists
    } else {
      PrepareSongsFolder();
      dest = TempRecordingName();
      if (dest.isEmpty()) {
        CancelExit();
        return;
      }
      if (fromScore) Text6->SetText(dest);
      SetStatus(QStringLiteral("The Destination file ") + dest + QStringLiteral(" was created"));
    }
  } else {
    dest = Text6->Text();
    if (FileExists(dest)) {
      // The window gives up its topmost place while the question is open, since it could otherwise
      // cover the message box. It is set topmost again after the answer.
      Modwindow::SetTopmost(this, 0);
      const int answer = MsgBox(dest + QStringLiteral(" already exists. Click \"Yes\" to overwrite. Click \"No\" to record to a default file."),
                                vbQuestion | vbYesNo, platform::ProductName);
      if (Gone()) return;
      if (answer == vbYes) {
        // The old file stays until the new take is saved whole over it.
        Text6->SetText(dest);
        replaceAgreed_ = dest;
      } else {
        SetStatus(QStringLiteral("To avoid overwriting an existing file, I will record to a temp file name. You can change the name later."));
        dest = TempRecordingName();
        Text6->SetText(dest);
      }
      Modwindow::SetTopmost(this, -1);
    }
    dest = cutAtNul(dest);
    // Text after the extension is cut at the first blank: "take.wav old" becomes "take.wav" if no
    // file has the longer name. If the result still does not end in ".wav", as with "my
    // take.wav.bak" cut to "my", a temporary name is used.
    if (!dest.toLower().endsWith(QLatin1String(".wav"))) {
      const int blank = dest.indexOf(QLatin1Char(' '));
      if (blank >= 0 && !FileExists(dest)) dest = dest.left(blank);
      if (!dest.toLower().endsWith(QLatin1String(".wav"))) {
        SetStatus(QStringLiteral("Recording to a temp file name. You can change the name later."));
        dest = TempRecordingName();
        Text6->SetText(dest);
      }
    }
    // Catches both draws above, which return an empty name when no number is free.
    if (dest.isEmpty()) {
      CancelExit();
      return;
    }
  }
  if (fromScore) Text6->SetText(dest);
  InputPath->SetText(dest);
  RunRecording(true);
}

void Record::RunRecording(bool statusRecording) {
  // Marks the coming playback as part of a recording. The check after the score has played reads
  // it again to recognise a pause.
  RecordingPlayback = -1;
  RecorderStop = 0;
  Label8->SetCaption(QStringLiteral("Recording"));
  Status->SetCaption(QString());
  if (statusRecording) SetStatus(QStringLiteral("Recording"));
  const bool showPosition = Check4->Value() == 1;
  ShowPlayPosition = showPosition ? -1 : 0;
  if (EditingToolbarShown == -1)
    if (Form2* f2 = Form2::instance()) f2->chkgraphics->SetValue(showPosition ? 1 : 0);
  DisableRecording();
  // The capture starts before any source plays, so the first notes are in the recording.
  StartTrackRecording();
  if (Gone()) return;

  if (Optsourcekeyboard->Value()) {
    // Records until "Stop Recording".
    if (frmsynth::isLoaded()) {
      frmsynth* s = frmsynth::instance();
      s->activateWindow();
      s->setFocus();
    }
    // The keyboard has no end of its own, so the run returns with the capture still going, and the
    // closing steps below are not reached.
    return;
  }
  if (Optsourcemid->Value()) {
    PlayFile();
    if (Gone()) return;
    // "Stop Recording" may have been pressed while the file played. Checking the button and the
    // held capture avoids stopping the same take twice.
    if (CmdStopRecording->isEnabled() && captureHeld_) CmdStopRecording_Click();
    if (Gone()) return;
  } else {
    LogTimed(QStringLiteral("Started playing notes"));
    if (Form1* f1 = Form1::instance()) f1->PlayAndStop_Click(0);
    if (Gone()) return;
    if (RecordingPlayback == -1 && captureHeld_) {
      // The score was paused: the capture goes on until "Stop Recording", which saves it and
      // then encodes.
      encodeAfterStop_ = true;
      return;
    }
  }
  Playing = 0;
  RecorderStop = -1;
  Label8->SetCaption(QString());
  // Runs last, once the source has finished. takeCutAt_ is negative unless the capture stopped by
  // itself.
  if (Check2->Value() == 1 && takeCutAt_ < 0) AutoEncode();  // a cut take is not encoded as if whole
}
