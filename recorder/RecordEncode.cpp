// MP3 encoding of the file box's WAV file, chunk by chunk through the encoder's stream calls,
// with progress, a stop button, and the WAV deleted afterwards when the user wants that.
#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <vector>

#include "core/FileHelpers.h"
#include "core/Module1.h"
#include "core/clsDialog.h"
#include "core/modGeneral.h"
#include "frame/Modwindow.h"
#include "platform/Clock.h"
#include "platform/Lame.h"
#include "platform/Product.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompts.h"
#include "recorder/ModWave.h"
#include "recorder/Record.h"
#include "recorder/clsFileIo.h"
#include "recorder/modLAME.h"

namespace lame = platform::lame;

namespace {

// These two captions double as the button's state. Command20_Click takes a click as a stop when
// the button reads kStop, and AutoEncode starts only when it reads kEncode, so a caption set from
// any other text would break both tests.
const QString kEncode = QStringLiteral("Encode File");
const QString kStop = QStringLiteral("Stop Encoding");

// Either separator counts as a closing one, so "C:\Songs\" stays as it is and "C:/Songs" gains a
// slash. An empty folder becomes "/".
QString withSlash(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

// The index is the position in cbxFormat, so the order of the cases must follow the order of that
// list. An index outside 0 to 4, such as -1 for no selection, gives a sample rate of 0 with plain
// stereo.
Record::EncoderConfig Record::EncoderFormatTable(int index) {
  switch (index) {
    case 0: return {44100, lame::BE_MP3_MODE_MONO};
    case 1: return {44100, lame::BE_MP3_MODE_JSTEREO};
    case 2: return {44100, lame::BE_MP3_MODE_MONO};
    case 3: return {44100, lame::BE_MP3_MODE_JSTEREO};
    case 4: return {48000, lame::BE_MP3_MODE_JSTEREO};
    default: return {0, lame::BE_MP3_MODE_STEREO};
  }
}

// Translates the position in Combo3 into the value for nPreset; position 4 gives 1000, for
// instance. The table must keep the order of that list. An index outside the table gives 0 instead
// of reading past its end.
int32_t Record::QualityPresets(int index) {
  static const int32_t presets[10] = {1, 0, 2, 3, 1000, 6000, 7000, 8000, 9000, 10000};
  return index >= 0 && index < 10 ? presets[index] : 0;
}

// One handler both starts and stops. The starting call stays on the stack for the whole encoding,
// and a stop click arrives as a second, nested call from the DoEvents in EncodeWavToMP3. The
// nested call only raises EncodeCancel and resets the controls; the outer call then leaves the
// loop and does its own clean-up.
void Record::Command20_Click() {
  auto reset = [this] {
    Label8->SetCaption(QString());
    Status->SetCaption(QString());
    Command20->SetCaption(kEncode);
    EnableRecording();
  };
  // This test has to come before EncodeCancel is cleared. Otherwise a stop click would wipe out
  // the request and start a second encoding inside the first.
  if (Command20->Caption() == kStop) {
    // The running encoding sees it after its chunk.
    EncodeCancel = -1;
    reset();
    return;
  }
  if (captureHeld_) return;  // the capture path belongs to the running recording
  EncodeCancel = 0;
  QString name = Text6->Text().trimmed();
  if (name.isEmpty()) {
    reset();
    return;
  }
  // A path that names no file is blanked, which also empties the file box. The empty name then
  // fails the ".wav" test below and the click ends there.
  if (!QFileInfo::exists(name)) name.clear();
  Text6->SetText(name);
  InputPath->SetText(name);
  // Used by the exits after the extension test. It leaves EncodeCancel raised, which does no harm
  // to the next run because a start clears it again.
  const auto finish = [this, &reset] {
    EncodeCancel = -1;
    Command20->SetCaption(kEncode);
    reset();
  };
  if (name.right(4).toLower() != QLatin1String(".wav")) {
    reset();
    return;
  }
  if (!Module1::FileExists(name)) {
    SetStatus(QStringLiteral("The Source file is not a Wave file, or does not exist."));
    finish();
    return;
  }
  platform::DoEvents();
  // DoEvents can run the closing of this form. Gone() is therefore asked after each call that
  // handles events, before the controls are used again.
  if (Gone()) return;
  // The helper library of the original installation is not needed here: always present.
  LibraryPath = platform::joinPath(platform::programFolder(), QStringLiteral("\\akrip32.dll"));
  platform::DoEvents();
  if (Gone()) return;
  LibraryPath = platform::joinPath(platform::programFolder(), QStringLiteral("\\lame_enc.dll"));
  if (!lame::available()) {
    SetStatus(QStringLiteral("Encoding library \"lame_enc.dll\" is not found...can't encode."));
    finish();
    return;
  }
  if (!Module1::FileExists(name)) {
    finish();
    return;
  }
  Label8->SetCaption(QStringLiteral("Encoding"));
  SetStatus(QStringLiteral("Encoding in progress"));
  DisableRecording();
  // The caption must change before the encoding starts, since it is what makes the next click a
  // stop. Enabling the button after DisableRecording keeps it usable whatever that call did to it.
  Command20->SetCaption(kStop);
  Command20->setEnabled(true);
  CmdStopRecording->setEnabled(false);
  // EncodeWavToMP3 only ever sets this flag, so a failure of an earlier run has to be cleared
  // here.
  encodeFailed_ = false;
  const bool all = StartEncoding(name);
  if (Gone()) return;
  // After a read or write failure the file box keeps the WAV file, which was not encoded.
  if (!encodeFailed_) Text6->SetText(ModWave::ChangeExtension(name, QStringLiteral("mp3")));
  // The WAV goes only when the user ticked Check3 and the whole of it was encoded. A stopped,
  // refused or failed run returns false and so keeps it.
  if (Check3->Value() == 1 && all && Module1::FileExists(name)) {
    Module1::DestroyFile(name);
    if (Gone()) return;
  }
  finish();
}

// Encodes the recording just made by calling the button's handler, which takes the file from
// Text6. With Check2 off it merely returns the controls to their idle state.
void Record::AutoEncode() {
  if (captureHeld_) return;
  // The caption test keeps the call below from being taken as a stop click while an encoding is
  // running.
  if (Check2->Value() == 1 && Command20->Caption() == kEncode) {
    DisableRecording();
    SetStatus(QString());
    platform::pumpFor(2.0);
    if (Gone()) return;
    Label8->SetCaption(QStringLiteral("Encoding"));
    platform::DoEvents();
    if (Gone()) return;
    Command20_Click();
    if (Gone()) return;
  }
  Label8->SetCaption(QString());
  Status->SetCaption(QString());
  Command20->SetCaption(kEncode);
  EnableRecording();
}

// Settles where the MP3 goes, then lets EncodeWavToMP3 do the work. The result is true only for a
// WAV encoded to its end. An existing MP3 leads to a question: Yes replaces it, No asks for
// another name, and an empty answer there cancels.
bool Record::StartEncoding(const QString& wavPath) {
  QString mp3 = ModWave::ChangeExtension(wavPath, QStringLiteral("mp3"));
  OutPutPath->SetText(mp3);
  bool replace = false;  // the old MP3 stays until the new one has taken its place
  if (QFileInfo::exists(mp3)) {
    // The form gives up its topmost place so that it cannot cover the question. Both answers put
    // it back.
    Modwindow::SetTopmost(this, 0);
    const int answer = MsgBox(mp3 + QStringLiteral(" already exists. Do you want to replace the file?"),
                              vbQuestion | vbYesNo, platform::ProductName);
    if (Gone()) return false;
    if (answer == vbYes) {
      Modwindow::SetTopmost(this, -1);
      replace = true;
    } else {
      WorkFolder = withSlash(QDir::currentPath());
      QString chosen = clsDialog().SaveDialog1(this, QStringLiteral("MP3 (*.mp3)|*.mp3"), QStringLiteral("Save As"),
                                               WorkFolder, QStringLiteral("audio.mp3"));
      if (Gone()) return false;
      Modwindow::SetTopmost(this, -1);
      // The dialog's text may carry a null character, and whatever follows it is not part of the
      // name.
      const int nul = chosen.indexOf(QChar(0));
      if (nul >= 0) chosen = chosen.left(nul);
      if (chosen.trimmed().isEmpty()) {
        SetStatus(QStringLiteral("Encoding Cancelled "));
        return false;
      }
      // A typed name keeps its folder and blanks; only the extension is added.
      while (chosen.endsWith(QLatin1Char(' '))) chosen.chop(1);
      // "song" becomes "song.mp3". "song.mp3.bak" already contains the extension, so nothing is
      // added, and the next test refuses it because it does not end in ".mp3".
      if (!chosen.toLower().endsWith(QLatin1String(".mp3")) && !chosen.toLower().contains(QLatin1String(".mp3")))
        chosen += QStringLiteral(".mp3");
      if (!chosen.toLower().endsWith(QLatin1String(".mp3"))) {
        SetStatus(QStringLiteral("Error in File name selection. Try another file name."));
        return false;
      }
      mp3 = chosen;
      // The dialog asked before replacing; a confirmed file is replaced.
      replace = QFileInfo::exists(mp3);
    }
  }
  const bool all = EncodeWavToMP3(mp3, wavPath, replace);
  if (!Gone() && encodeRefused_) SetStatus(QStringLiteral("Encoding Cancelled ") + mp3);
  return all;
}

// Sets up the encoder, reads the WAV in chunks, and writes to a temporary file that takes the
// MP3's name only at the end. Returns true only when all the data were encoded and the file was
// put in place. From beInitStream on, each exit has to close the stream.
bool Record::EncodeWavToMP3(const QString& mp3Path, const QString& wavPath, bool replace) {
  encodeRefused_ = false;
  QDir::setCurrent(platform::programFolder());
  if (!Module1::FileExists(wavPath)) {
    SetStatus(QStringLiteral("Source File not found..."));
    Label8->SetCaption(QString());
    Status->SetCaption(QString());
    Command20->SetCaption(kEncode);
    EnableRecording();
    return false;
  }
  EncodeCancel = 0;
  // The braces zero the whole structure, so any field not set below reaches the encoder as 0.
  lame::BE_CONFIG cfg{};
  const EncoderConfig format = EncoderFormatTable(cbxFormat->ListIndex());
  cfg.dwConfig = lame::BE_CONFIG_LAME;
  cfg.dwStructVersion = 1;
  cfg.dwStructSize = sizeof(lame::BE_CONFIG);
  cfg.dwSampleRate = format.sampleRate;
  cfg.nMode = format.mode;
  if (Combo3->ListIndex() < 0) {
    MsgBox(QStringLiteral("You didn't select quality..."), vbOKOnly);
    return false;
  }
  cfg.nPreset = QualityPresets(Combo3->ListIndex());
  if (Combo4->Text().isEmpty()) {
    MsgBox(QStringLiteral("You didn't select Bitrate..."), vbOKOnly);
    if (Gone()) return false;
  } else {
    cfg.dwBitrate = static_cast<uint32_t>(modGeneral::Val(Combo4->Text()));
  }
  cfg.dwMpegVersion = 1;
  cfg.bOriginal = -1;
  cfg.nVbrMethod = lame::VBR_METHOD_NONE;

  uint32_t samplesPerChunk = 0, bufferSize = 0;
  lame::HBE_STREAM stream = 0;
  // The encoder answers with the number of samples it wants per chunk and the largest output of
  // one chunk. The buffers below are sized from these two values.
  if (lame::beInitStream(&cfg, &samplesPerChunk, &bufferSize, &stream) != lame::BE_ERR_SUCCESSFUL) {
    encodeRefused_ = true;
    return false;
  }
  const QString wav = wavPath.trimmed();
  // What follows the 44-byte header is taken as sound data: a file of 88244 bytes holds 88200. A
  // file shorter than the header gives a negative length, which is refused before anything is
  // read.
  const qint64 dataLength = QFileInfo(wav).size() - 44;

  // Every failure from here on stops the encoding with its reason; the WAV file stays, and so
  // does an MP3 that was to be replaced.
  auto fail = [this, &mp3Path](const QString& text) {
    encodeFailed_ = true;
    // An empty text means the form went away, so nothing is shown. This helper releases nothing
    // itself: the caller closes the stream and the files first, or goes through abandon. It
    // returns false so that callers can return its result directly.
    if (!Gone() && !text.isEmpty()) {
      SetStatus(text + QStringLiteral(" The WAV file was kept."));
      LogTimed(Erbox->Caption());
      MsgBox(text + QStringLiteral("\n\nThe WAV file was kept") +
                 (QFileInfo::exists(mp3Path) ? QStringLiteral(", and %1 is as it was.").arg(mp3Path) : QStringLiteral(".")),
             vbExclamation, platform::ProductName);
    }
    return false;
  };
  clsFileIo in;
  if (!in.OpenForReading(wav)) {
    lame::beCloseStream(stream);
    return fail(QStringLiteral("Encoding stopped: cannot read %1 (%2).").arg(wav, in.LastError));
  }
  // StartEncoding passes replace as false only when it found no file of this name. One that is
  // here now has appeared since, and nobody agreed to lose it.
  if (QFileInfo::exists(mp3Path) && !replace) {
    in.CloseFile();
    lame::beCloseStream(stream);
    SetStatus(QStringLiteral("Encoding Cancelled ") + mp3Path);
    return false;
  }
  clsFileIo out;  // written beside the MP3 and renamed over it once whole
  if (!out.OpenTempBeside(mp3Path)) {
    in.CloseFile();
    lame::beCloseStream(stream);
    return fail(QStringLiteral("Encoding stopped: cannot write %1 (%2).").arg(mp3Path, out.LastError));
  }
  auto abandon = [&](const QString& text) {
    // For failures once both files are open. Dropping the temporary file leaves whatever stands at
    // mp3Path untouched.
    lame::beCloseStream(stream);
    out.Discard();
    in.CloseFile();
    return fail(text);
  };
  const QString readError = QStringLiteral("Encoding stopped: cannot read %1").arg(wav);
  const QString writeError = QStringLiteral("Encoding stopped: cannot write %1").arg(mp3Path);

  unsigned char header[44] = {};
  if (dataLength < 0 || !in.ReadBytes(header, 44) || in.BytesDone != 44)
    return abandon(readError + QStringLiteral(" (it has no WAV header)."));
  // 8-bit recordings hold unsigned bytes; the encoder takes 16-bit samples.
  const bool eightBit = std::memcmp(header, "RIFF", 4) == 0 && header[34] == 8 && header[35] == 0;
  // In the standard header, bytes 34 and 35 hold the bits per sample, low byte first, so 8 and 0
  // mean 8. Any other header is treated as 16-bit.
  const int bytesPerSample = eightBit ? 1 : 2;
  std::vector<int16_t> samples(samplesPerChunk);
  std::vector<uint8_t> bytes(eightBit ? samplesPerChunk : 0);
  std::vector<uint8_t> output(bufferSize);

  qint64 done = 0;
  while (done < dataLength) {
    // The last chunk is whatever remains. With 2304 samples per chunk and 10000 bytes of 16-bit
    // data, the counts are 4608, 4608 and 784, the last being 392 samples.
    const auto count = static_cast<int32_t>(std::min<qint64>(static_cast<qint64>(samplesPerChunk) * bytesPerSample, dataLength - done));
    // 16-bit data are read straight into the samples (little-endian, as the file holds them).
    void* into = eightBit ? static_cast<void*>(bytes.data()) : static_cast<void*>(samples.data());
    const int32_t read = in.ReadBytes(into, count);
    if (!read || in.BytesDone != count)
      return abandon(readError + QStringLiteral(" (%1).").arg(read ? QStringLiteral("the file ended early") : in.LastError));
    done += count;
    const int32_t n = count / bytesPerSample;
    // Moves the middle of the unsigned range to zero and scales up: 128 becomes 0, 0 becomes
    // -32768 and 255 becomes 32512.
    if (eightBit)
      for (int32_t i = 0; i < n; ++i) samples[static_cast<size_t>(i)] = static_cast<int16_t>((bytes[static_cast<size_t>(i)] - 128) * 256);
    uint32_t produced = 0;
    const uint32_t code = lame::beEncodeChunk(stream, static_cast<uint32_t>(n), samples.data(), output.data(), &produced);
    if (code != lame::BE_ERR_SUCCESSFUL)
      return abandon(QStringLiteral("Encoding stopped: the encoder failed (%1).").arg(modLAME::LameErrorText(code)));
    // The encoder may hold a chunk back and produce nothing yet, so 0 bytes is not an error.
    if (produced > 0 && !out.WriteBytes(output.data(), static_cast<int32_t>(produced)))
      return abandon(writeError + QStringLiteral(" (%1).").arg(out.LastError));
    if (Gone()) return abandon(QString());
    // The loop runs only with data left, so the division is never by zero. 4608 of 10000 bytes
    // shows "46.08%", and 5 percent shows "05.00%".
    Status->SetCaption(QStringLiteral("%1").arg(static_cast<double>(done) / static_cast<double>(dataLength) * 100.0, 5, 'f', 2, QLatin1Char('0')) +
                       QStringLiteral("%"));
    // A stop click handled by the DoEvents below is seen here after one more chunk. If it comes
    // after the last chunk, done already equals dataLength and the file counts as whole.
    if (EncodeCancel != 0) break;
    platform::DoEvents();
    if (Gone()) return abandon(QString());
  }
  uint32_t produced = 0;
  // Fetches what the encoder still holds back, after a stop as well as at the end. It must come
  // before beCloseStream, and its bytes must be written before Commit.
  const uint32_t flushed = lame::beDeinitStream(stream, output.data(), &produced);
  if (flushed != lame::BE_ERR_SUCCESSFUL)
    return abandon(QStringLiteral("Encoding stopped: the encoder failed (%1).").arg(modLAME::LameErrorText(flushed)));
  if (produced > 0 && !out.WriteBytes(output.data(), static_cast<int32_t>(produced)))
    return abandon(writeError + QStringLiteral(" (%1).").arg(out.LastError));
  in.CloseFile();
  lame::beCloseStream(stream);
  // Without an MP3 at that path, a stopped run goes on to Commit and keeps the part encoded so
  // far.
  if (done < dataLength && QFileInfo::exists(mp3Path)) {
    // Stopped: the part encoded does not replace a whole MP3.
    out.Discard();
    SetStatus(QStringLiteral("Encoding Cancelled ") + mp3Path);
    LogTimed(Erbox->Caption());
    return false;
  }
  // The stream and the WAV are closed by now, so this calls fail and not abandon.
  if (!out.Commit()) return fail(writeError + QStringLiteral(" (%1).").arg(out.LastError));
  SetStatus(QStringLiteral("Finished Encoding ") + Text6->Text());
  // False for a stopped run, which makes Command20_Click keep the WAV.
  return done >= dataLength;
}
