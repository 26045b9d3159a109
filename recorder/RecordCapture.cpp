// The recorder's capture: starts the "capture" device in the chosen format, stops it, saves it to
// the capture path and releases it; the idle and recording looks of its buttons.
#include <QFileInfo>
#include <cmath>

#include "core/FileHelpers.h"
#include "core/Form1.h"
#include "core/clsDialog.h"
#include "core/Module1.h"
#include "core/modGeneral.h"
#include "platform/MidiOut.h"
#include "platform/Mci.h"
#include "platform/Product.h"
#include "platform/Prompts.h"
#include "recorder/ModWave.h"
#include "recorder/Record.h"
#include "recorder/modMultimedia.h"
#include "synth/frmsynth.h"

using modMultimedia::Send;

namespace {

// The name of the MIDI output the source plays through when it is an external port, else empty:
// the capture hears only the program's own synthesizer.
QString externalMidiOutput(bool keyboard) {
  // Id 0 means the built-in synthesizer, so a source window that is not loaded is treated as
  // audible and gives no warning.
  int32_t id = 0;
  if (keyboard) {
    if (frmsynth::isLoaded()) id = frmsynth::instance()->MidiDeviceId;
  } else if (Form1::isLoaded()) {
    id = Form1::instance()->MidiDeviceId;
  }
  if (id <= 0) return QString();
  MidiOutCaps caps;
  // A port whose name cannot be read still returns non-empty text, such as "device 3", because the
  // caller takes an empty string to mean that no warning is needed.
  if (midiOutGetDevCaps(id, caps) != 0) return QStringLiteral("device %1").arg(id);
  return caps.szPname;
}

}  // namespace

// Matches the format box's caption exactly, so the strings here must stay identical to the list's
// entries. Text that matches no row returns a format of all zeros.
Record::WaveFormat Record::WaveFormatPresets(const QString& text) {
  struct Row {
    const char* text;
    int32_t rate;
    int16_t bits, channels;
  };
  static const Row rows[] = {
      {"22.050Hz, 8bit Mono, 21k/sec", 22050, 8, 1},     {"22.050Hz, 8bit Stereo, 43k/sec", 22050, 8, 2},
      {"22.050Hz, 16bit Mono, 43k/sec", 22050, 16, 1},   {"22.050Hz, 16bit Stereo, 86k/sec", 22050, 16, 2},
      {"44.100Hz, 8bit Mono, 43k/sec", 44100, 8, 1},     {"44.100Hz, 8bit Stereo, 86k/sec", 44100, 8, 2},
      {"44.100Hz, 16bit Mono, 86k/sec", 44100, 16, 1},   {"44.100Hz, 16bit Stereo, 172k/sec", 44100, 16, 2},
      {"48.000Hz, 16bit Stereo, 192k/sec", 48000, 16, 2},
  };
  for (const Row& r : rows)
    if (text == QLatin1String(r.text)) return {r.rate, r.bits, r.channels};
  return {};
}

// Opens, configures and starts the "capture" device, in that order. The bookkeeping is reset
// first, because CaptureFailed ignores a report unless a capture is held and no early end has been
// noted for this take.
void Record::StartTrackRecording() {
  Module1::RecorderStop = 0;
  captureHeld_ = true;
  takeCutAt_ = -1;
  if (Form1* f = Form1::instance()) f->Command32_Click();
  // The window may have been closed during the preceding call. Its controls must not be touched
  // then, so the same check follows each message box and save below.
  if (Gone()) return;
  const WaveFormat fmt = WaveFormatPresets(cbxFormat->Text());
  // Bytes per sample frame: 16 bits stereo gives 16 * 2 / 8 = 4, and at 44100 Hz the next line
  // makes 176400 bytes per second, the 172k/sec of the caption (in units of 1024).
  const auto align = static_cast<int16_t>(modGeneral::RoundHalfEven(fmt.bitsPerSample * fmt.channels / 8.0));
  const int32_t bytesPerSec = fmt.samplesPerSec * align;
  if (Send(QStringLiteral("open new type waveaudio alias capture")) != 0)
    MsgBox(QStringLiteral("Error opening waveaudio"), vbCritical, platform::ProductName);
  if (Gone()) return;
  const QString set = QStringLiteral("set capture samplespersec %1 channels %2 bitspersample %3 alignment %4 bytespersec %5")
                          .arg(fmt.samplesPerSec)
                          .arg(fmt.channels)
                          .arg(fmt.bitsPerSample)
                          .arg(align)
                          .arg(bytesPerSec);
  // A refused format ends the start here: the device is closed and "record capture" is never sent.
  if (Send(set) != 0) {
    SetStatus(QStringLiteral("Error setting recording paramaters"));
    CloseCap();
    return;
  }
  Send(QStringLiteral("record capture"));
  // The capture records our own mix; a score or keyboard played on an external port is not in it.
  if (!Optsourcemid->Value()) {
    // A MIDI file source skips this check. The warning does not stop the capture, which is already
    // running by now.
    const QString port = externalMidiOutput(Optsourcekeyboard->Value());
    if (!port.isEmpty()) {
      SetStatus(QStringLiteral("The MIDI output \"%1\" is an external device: the recorder cannot hear it, so this "
                               "recording will be silent. Choose the built-in synthesizer to record it.")
                    .arg(port));
      LogTimed(Erbox->Caption());
    }
  }
}

// Ends a recording in one of two ways. With a file player still running it only stops the device
// and the player, leaving the save to the recording run; otherwise it saves here, restores the
// idle buttons and writes the final status.
void Record::CmdStopRecording_Click() {
  DisableRecording();
  // The shared flags change before the device is stopped, so code that polls them sees the stop
  // first.
  Module1::Playing = 0;
  Module1::RecorderStop = -1;
  Module1::RecordingPlayback = 0;
  QString reply;
  const uint32_t stopped = Send(QStringLiteral("stop capture"), &reply);
  SetStatus(stopped == 0 ? QStringLiteral("Recording Stopped!") : QStringLiteral("Stopping recording failed!"));
  LogTimed(Erbox->Caption());
  // PlayerStopped is nonzero when no player is running, so a run whose player never started falls
  // through and is saved below.
  if (Optsourcemid->Value() && PlayerStopped == 0) {
    // The recording run saves once its player has returned.
    StopMP3();
    CloseMP3();
    return;
  }
  SaveRecording();
  if (Gone()) return;
  EnableRecording();
  Label8->SetCaption(QString());
  // Saving has overwritten the status line several times, so the outcome is stated again. An
  // unsaved take outranks one that was cut short. takeCutAt_ is -1 for a normal take, so a cut at
  // 0 seconds still counts, and 12.34 is shown as 12.3.
  if (takeUnsaved_)
    SetStatus(QStringLiteral("Recording Stopped! It was NOT saved (%1): it is kept until you save it with \"Save File As\".")
                  .arg(saveFailure_));
  else if (takeCutAt_ >= 0)
    SetStatus(QStringLiteral("Recording Stopped! It stopped by itself after %1 s; what was recorded was saved as %2")
                  .arg(takeCutAt_, 0, 'f', 1)
                  .arg(Text6->Text()));
  else
    SetStatus(QStringLiteral("Recording Stopped!"));
  // The request is cleared before it is acted on, so it serves one stop only. A take that was cut
  // short is not encoded automatically.
  if (encodeAfterStop_) {
    encodeAfterStop_ = false;
    if (Check2->Value() == 1 && takeCutAt_ < 0) AutoEncode();
  }
}

void Record::SaveRecording() {
  Recordcontrol2();
  if (Gone()) return;
  // "Close All" would close the capture that holds an unsaved take too.
  if (takeUnsaved_) modMultimedia::CloseMedia(QStringLiteral("audiomp3"));
  else modMultimedia::CloseAllMedia();
}

// Saves the take to the path in InputPath, then deletes the buffer and closes the device. The
// capability answer is only logged; the save is tried whatever it says.
void Record::Recordcontrol2() {
  QString reply;
  Send(QStringLiteral("capability capture can save"), &reply);
  SetStatus(reply.left(4) == QLatin1String("true") ? QStringLiteral("File Can be saved") : QStringLiteral("File Cannot be saved"));
  LogTimed(Erbox->Caption());
  const QString path = InputPath->Text();
  // The old file stays until the new one is whole: the device saves beside it and renames.
  const uint32_t saved = Send(QStringLiteral("save capture ") + path);
  if (saved == 0) {
    SetStatus(takeCutAt_ >= 0 ? QStringLiteral("The recording stopped early: what was recorded was saved as ") + path
                              : QStringLiteral("File was saved as ") + path);
    Text6->SetText(path);
  } else {
    SetStatus(QStringLiteral("File was NOT saved"));
  }
  LogTimed(Erbox->Caption());
  // An invalid device name means that no capture is open, so there is no take to keep. That case
  // goes on to the cleanup below, which resets the flags.
  if (saved != 0 && saved != platform::MCIERR_INVALID_DEVICE_NAME) {
    // The device still holds the take: it stays there until a save succeeds.
    takeUnsaved_ = true;
    // The capture's own reason is preferred; the general MCI text for the error code is the
    // fallback.
    saveFailure_ = platform::mci::captureSaveError();
    if (saveFailure_.isEmpty()) saveFailure_ = platform::mciGetErrorString(saved);
    Label8->SetCaption(QString());
    MsgBox(QStringLiteral("The recording could not be saved to \"%1\".\n\n%2\n\nThe recording is kept: save it in another "
                          "place with \"Save File As\".")
               .arg(path, saveFailure_),
           vbExclamation, platform::ProductName);
    // Returning before "delete capture" and "close capture" is what keeps the take. captureHeld_
    // stays true as well.
    return;
  }
  takeUnsaved_ = false;
  const uint32_t deleted = Send(QStringLiteral("delete capture"));
  const QString text = platform::mciGetErrorString(deleted).left(259);
  SetStatus(deleted == 0 ? QStringLiteral("Recording buffer Deleted! ") + text
                         : QStringLiteral("Deleting Recording buffer failed!") + text);
  LogTimed(Erbox->Caption());
  SetStatus(Send(QStringLiteral("close capture")) == 0 ? QStringLiteral("Recording Closed ")
                                                       : QStringLiteral("Closing Recording  failed! "));
  LogTimed(Erbox->Caption());
  Label8->SetCaption(QString());
  captureHeld_ = false;
}

void Record::SaveTakeAs() {
  const QString failed = InputPath->Text();
  QString chosen = clsDialog().SaveDialog1(this, QStringLiteral("Wave Audio (*.wav)|*.wav"), QStringLiteral("Save As"),
                                           Module1::SongsFolder, QFileInfo(failed).fileName());
  if (Gone()) return;
  // The dialog's text may carry a null character, so it is cut there before blanks are trimmed. An
  // empty result counts as Cancel and leaves the take and its path as they were.
  if (const auto cut = modGeneral::TrimAtNull(chosen)) chosen = *cut;
  chosen = chosen.trimmed();
  if (chosen.isEmpty()) {
    SetStatus(QStringLiteral("Cancelled"));
    return;
  }
  // The check ignores case: "take.WAV" is left alone, "take" becomes "take.wav" and "take.mp3"
  // becomes "take.mp3.wav".
  if (chosen.right(4).toLower() != QLatin1String(".wav")) chosen += QStringLiteral(".wav");
  // Recordcontrol2 reads its target from this box, so it must be set before saving. If the save
  // fails again, the next dialog suggests this newer name.
  InputPath->SetText(chosen);
  SaveRecording();
  if (Gone()) return;
  if (takeUnsaved_)
    SetStatus(QStringLiteral("File was NOT saved (%1): the recording is still kept.").arg(saveFailure_));
  else
    SetStatus((takeCutAt_ >= 0 ? QStringLiteral("The recording stopped early: what was recorded was saved as ")
                               : QStringLiteral("File was saved as ")) +
              chosen);
}

// Returns true only once the kept take has been thrown away. Answering No, or closing the window
// meanwhile, returns false with the device untouched.
bool Record::DiscardUnsavedTake() {
  const int answer =
      MsgBox(QStringLiteral("The last recording is not saved: it could not be saved to \"%1\" (%2).\n\nDiscard it and "
                            "start a new recording?")
                 .arg(InputPath->Text(), saveFailure_),
             vbQuestion | vbYesNo, platform::ProductName);
  if (Gone() || answer != vbYes) return false;
  Send(QStringLiteral("delete capture"));
  Send(QStringLiteral("close capture"));
  LogTimed(QStringLiteral("Recording discarded"));
  captureHeld_ = false;
  takeUnsaved_ = false;
  return true;
}

// Acts once per take: reports are ignored when nothing is held, when the take is already waiting
// for a new name, or when an early end has been noted.
void Record::CaptureFailed(const QString& reason, double seconds) {
  if (!captureHeld_ || takeUnsaved_ || takeCutAt_ >= 0) return;
  // Set before the stop below, which reads it to choose its wording and to skip the automatic
  // encoding.
  takeCutAt_ = seconds;
  const QString text = QStringLiteral("The recording stopped after %1 s: its sound could not be kept (%2). What was "
                                      "recorded until then is kept.")
                           .arg(seconds, 0, 'f', 1)
                           .arg(reason);
  SetStatus(text);
  LogTimed(text);
  // Stops the music and saves what was recorded (a file's player saves once it has returned).
  if (!CmdStopRecording->isHidden()) CmdStopRecording_Click();
  if (Gone()) return;
  // Shown last, so the stop has been carried out before the box waits for the user.
  MsgBox(text, vbExclamation, platform::ProductName);
}

void Record::CloseCap() {
  if (modMultimedia::CloseCapture(InputPath->Text()) == modMultimedia::Success)
    SetStatus(QStringLiteral("Closed"));
  else
    SetStatus(QStringLiteral("Error: Can't close recording device. Try restarting ") + platform::ProductName);
}

// Counterpart of DisableRecording. The record and stop buttons replace each other, and both
// methods must treat the same four controls or one would stay in the wrong state.
void Record::EnableRecording() {
  CmdrecordSNG->show();
  CmdStopRecording->hide();
  Command20->setEnabled(true);
  Picture7->setEnabled(true);
}

void Record::DisableRecording() {
  CmdrecordSNG->hide();
  CmdStopRecording->show();
  CmdStopRecording->setEnabled(true);
  // Encoding and the Picture7 area stay locked until EnableRecording runs.
  Command20->setEnabled(false);
  Picture7->setEnabled(false);
}
