// The recorder's file player (MP3, WAV, MIDI under the alias "audiomp3") with its progress, and
// the file commands: open (a score goes into the composer), rename.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/FileHelpers.h"
#include "core/Form1.h"
#include "core/Module1.h"
#include "core/ScoreFile.h"
#include "core/clsDialog.h"
#include "core/modGeneral.h"
#include "platform/Clock.h"
#include "platform/Mci.h"
#include "platform/Product.h"
#include "platform/Prompts.h"
#include "recorder/ModWave.h"
#include "recorder/Record.h"
#include "recorder/modMultimedia.h"

using namespace Module1;

namespace {

const QString kAlias = QStringLiteral("audiomp3");

// No short names here: an existing path is its own short form, a missing one has none.
QString shortForm(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path) ? path : QString(); }

// Moves the file, replacing `to` only once the move has succeeded: an atomic rename on one file
// system, else a copy beside the target that takes its place, then the source goes.
bool moveReplacing(const QString& from, const QString& to, QString* why) {
  // On Linux rename swaps the target in one step, so other programs see either the old file or the
  // new one under that name.
  const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
  if (std::rename(a.constData(), b.constData()) == 0) return true;
  // EXDEV means the two paths lie on different file systems, which a rename cannot cross. Every
  // other error is final here, and the source is still in place.
  if (errno != EXDEV) {
    *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  QFile src(from);
  // The copy is made in the target's own folder so that the closing rename stays on one file
  // system. On the early returns below, the destructor removes the partial copy.
  QTemporaryFile tmp(QFileInfo(to).absolutePath() + QStringLiteral("/.moveXXXXXX"));
  if (!src.open(QIODevice::ReadOnly) || !tmp.open()) {
    *why = src.isOpen() ? tmp.errorString() : src.errorString();
    return false;
  }
  while (!src.atEnd()) {
    // Copies at most 1 MiB at a time (1 << 20 bytes), so memory use does not grow with the file.
    const QByteArray chunk = src.read(1 << 20);
    if (chunk.isEmpty() && src.error() != QFileDevice::NoError) {
      *why = src.errorString();
      return false;
    }
    if (tmp.write(chunk) != chunk.size()) {
      *why = tmp.errorString();
      return false;
    }
  }
  // The flush comes before the rename, so bytes still buffered in Qt reach the file before it
  // takes the target's name.
  if (!tmp.flush() || std::rename(QFile::encodeName(tmp.fileName()).constData(), b.constData()) != 0) {
    *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  // The temporary file is the target by now, so its automatic removal must be off or the
  // destructor could still act on it.
  tmp.setAutoRemove(false);
  // The source goes last, after the full copy is in place, so a failure in any earlier step leaves
  // it untouched.
  QFile::remove(from);
  return true;
}

}  // namespace

void Record::Cmd2_Click(int16_t Index) {
  switch (Index) {
    case 0:
      HideToolWindows();
      CloseAllAndOpen();
      // The file dialog handles events, so the window may have been closed meanwhile; nothing of
      // it is touched after that.
      if (Gone()) return;
      RestoreToolWindows();
      break;
    case 1:
      // StopRequest doubles as the pause flag of TogglePause. Clearing it makes the next press of
      // the pause button pause this new playback instead of resuming an old one.
      StopRequest = 0;
      PlayFile();
      break;
    case 2: TogglePause(); break;
    case 3:
      StopMP3();
      CloseMP3();
      break;
    case 4:
      // A take whose save failed is what "Save File As" saves.
      if (takeUnsaved_) SaveTakeAs();
      else RenameFile(Text6->Text());
      break;
    default: break;
  }
}

void Record::CloseAllAndOpen() {
  modMultimedia::CloseAllMedia();
  OpenSourceFile();
}

void Record::OpenSourceFile() {
  modMultimedia::CloseMedia(kAlias);
  modMultimedia::CloseAllMedia();
  OpenFolder = SongsFolder;
  const QString chosen = clsDialog().OpenDialog(
      this, QStringLiteral("Midi, score, wav, mp3(*.sng;*.mid;*.wav;*mp3)|*.sng;*.mid;*.wav;*mp3"), QStringLiteral("Open File"),
      OpenFolder);
  // A blank choice leaves the file box and the source buttons as they were.
  if (Gone() || chosen.trimmed().isEmpty()) return;
  const QString path = shortForm(chosen);
  Text6->SetText(path);
  // A score is loaded into the composer and selects the score as source. Every other choice, WAV
  // and MP3 included, selects the file source.
  if (path.right(3).toLower() == QLatin1String("sng")) {
    Optsourcesng->SetValue(true);
    if (Form1* f1 = Form1::instance()) f1->OpenPoliFile(path);
    if (Gone()) return;
    CloseMidiOut();
  } else {
    Optsourcemid->SetValue(true);
  }
}

void Record::OpenMidiFile() {
  modMultimedia::CloseMedia(kAlias);
  modMultimedia::CloseAllMedia();
  OpenFolder = SongsFolder;
  const QString chosen = clsDialog().OpenDialog(this, QStringLiteral("Midi(*.mid)|*.mid"), QStringLiteral("Open MIDI File"), OpenFolder);
  if (Gone() || chosen.trimmed().isEmpty()) return;
  Text6->SetText(shortForm(chosen));
  Optsourcemid->SetValue(true);
}

void Record::C4_Click() {
  OpenSourceFile();
  if (Gone()) return;
  // After a dialog without a choice, this looks at the path the file box already held.
  const QString ext = Text6->Text().trimmed().right(3).toLower();
  if (ext == QLatin1String("sng")) {
    // A file too large to be a score was refused, and said so, by the first read.
    if (Form1* f1 = Form1::instance(); f1 && QFileInfo(Text6->Text().trimmed()).size() <= ScoreFile::MaxFileBytes)
      f1->OpenFile(Text6->Text().trimmed());
    if (Gone()) return;
    Optsourcesng->SetValue(true);
  } else if (ext == QLatin1String("mid")) {
    Optsourcemid->SetValue(true);
  }
  platform::DoEvents();
}

// Returns after playback has ended, failed or been cancelled, because PlayMP3 loops while it
// handles events. RunRecording depends on this to know when a MIDI source has finished.
void Record::PlayFile() {
  CloseMidiOut();
  QString name = Text6->Text().trimmed();
  if (name.isEmpty()) return;
  name = shortForm(name);
  if (!FileExists(name)) return;
  Picture5->show();
  OpenMP3(name, kAlias);
  if (Gone()) return;
  PlayMP3();
}

void Record::OpenMP3(const QString& fileName, const QString& alias) {
  // The pointer is cut to its low 31 bits to fit a non-negative int32_t, so on a 64-bit system it
  // cannot be turned back into an address.
  const auto parent = static_cast<int32_t>(reinterpret_cast<quintptr>(picMP3) & 0x7fffffff);
  const QString opened = modMultimedia::OpenMedia(parent, alias, fileName, QStringLiteral("MPEGVideo"));
  if (opened != modMultimedia::Success) {
    PlayerStopped = -1;
    SetStatus(QStringLiteral("Error: Can't open this file. Try another file."));
    // Any other file may simply not be media; one refused for its size says why.
    if (opened == platform::mciGetErrorString(platform::MCIERR_MIDI_FILE_TOO_LARGE))
      MsgBox(QStringLiteral("\"%1\" cannot be played.\n\n%2").arg(fileName, opened), vbExclamation,
                       platform::ProductName);
  } else {
    modMultimedia::ShowMp3Header(fileName);
    int32_t fps = 0;
    if (modMultimedia::GetFramesPerSecond(alias, fps)) MediaFps = QString::number(fps);
    MediaFrames = QString::number(modMultimedia::GetLengthFrames(alias));
    SetStatus(QStringLiteral("File Opened"));
  }
  LogShort(Erbox->Caption());
}

void Record::PlayMP3() {
  L2->resize(1, L2->height());
  Status->SetCaption(QString());
  QString from = QStringLiteral("0"), to = QStringLiteral("0");
  if (modMultimedia::PlayMedia(kAlias, from, to) != modMultimedia::Success) {
    PlayerStopped = -1;
    SetStatus(QStringLiteral("Error: Can't play this file. Try another file."));
    LogShort(Erbox->Caption());
    return;
  }
  PlayerStopped = 0;
  SetStatus(QStringLiteral("Playing"));
  Picture5->show();
  // RunRecording leaves RecorderStop at -1 when it ends. Without this reset the loop below would
  // report "Cancelled" on its first pass.
  RecorderStop = 0;
  LogShort(Erbox->Caption());
  int32_t length = 0;
  for (;;) {
    if (modMultimedia::IsMediaAtEnd(kAlias, length)) break;
    if (RecorderStop != 0) {
      // The recording's stop closes the player.
      SetStatus(QStringLiteral("Cancelled"));
      return;
    }
    const int32_t position = modMultimedia::GetPosition(kAlias);
    if (position < 0) {
      LogTimed(Erbox->Caption(), true);
      return;
    }
    PlayPosition = QString::number(position);
    const double frames = modGeneral::Val(MediaFrames);
    const double fps = modGeneral::Val(MediaFps);
    // A length or rate of 0 shows no progress.
    if (frames > 0) {
      // Position 450 of 1800 frames gives 0.25: the caption reads "25 %", and in a box 200 pixels
      // wide the bar becomes 50 pixels. The bar is held between 1 pixel and the full box width; a
      // percentage that rounds to 0 shows the sign alone.
      const double fraction = position / frames;
      const long pct = std::lround(fraction * 100.0);
      Status->SetCaption((pct == 0 ? QString() : QString::number(pct)) + QStringLiteral(" %"));
      L2->resize(std::max(1, static_cast<int>(std::lround(std::min(fraction, 1.0) * P2->width()))), L2->height());
    }
    if (fps > 0) {
      const double seconds = position / fps;
      PlaySeconds = QString::number(seconds);
      // The seconds are rounded before the division so that the clock cannot show 60 seconds. At
      // 59.7 they round to 60, giving minute 1, and the remaining -0.3 rounds to 0: "01:00". At
      // 125.4 the result is "02:05".
      const double minutes = std::floor(modGeneral::RoundHalfEven(seconds) / 60.0);
      const double secs = modGeneral::RoundHalfEven(seconds - minutes * 60.0);
      lblTime->SetCaption(QStringLiteral("%1:%2").arg(static_cast<int>(minutes), 2, 10, QLatin1Char('0'))
                              .arg(static_cast<int>(secs), 2, 10, QLatin1Char('0')));
    } else {
      Status->SetCaption(QString());
    }
    // Handles events for half a second between updates. This is what lets the stop and pause
    // buttons work during the loop, and also what lets the window close. A pause does not leave
    // the loop.
    platform::pumpFor(0.5);
    if (Gone()) return;
  }
  L2->resize(1, L2->height());
  Status->SetCaption(QString());
  StopMP3();
  CloseMP3();
}

void Record::PauseMP3() {
  // When the pause fails, the status goes back to "Playing".
  SetStatus(modMultimedia::PauseMedia(kAlias) == modMultimedia::Success ? QStringLiteral("Paused") : QStringLiteral("Playing"));
}

void Record::ResumeMP3() {
  if (modMultimedia::ResumeMedia(kAlias) == modMultimedia::Success) SetStatus(QStringLiteral("Playing"));
}

// StopRequest holds the pause state: non-zero after a pause, 0 after a resume.
void Record::TogglePause() {
  if (StopRequest != 0) {
    ResumeMP3();
    StopRequest = 0;
    Picture5->show();
  } else {
    PauseMP3();
    StopRequest = -1;
  }
}

void Record::RenameFile(const QString& path) {
  // A missing path comes back empty, which also clears the file box and ends in the "Invalid
  // source file" branch.
  const QString old = shortForm(path);
  Text6->SetText(old);
  if (!FileExists(old)) {
    SetStatus(QStringLiteral("Invalid source file"));
    return;
  }
  struct Kind {
    const char *ext, *filter, *name;
  };
  static const Kind kinds[] = {
      {".wav", "Wave Audio (*.wav)|*.wav", ""},
      {".mid", "MIDI (*.mid)|*.mid", "audio.mid"},
      {".mp3", "MP3 (*.mp3)|*.mp3", "audio.mp3"},
      {".sng", "SNG (*.sng)|*.sng", "audio.sng"},
  };
  // The kind is decided by the last four characters, dot included and case ignored: "Song.MID"
  // matches ".mid", while "song.midi" matches nothing and is turned away.
  const QString ext = old.right(4).toLower();
  const Kind* kind = nullptr;
  for (const Kind& k : kinds)
    if (ext == QLatin1String(k.ext)) kind = &k;
  if (!kind) {
    SetStatus(QStringLiteral("Cancelled"));
    return;
  }
  QString chosen = clsDialog().SaveDialog1(this, QString::fromLatin1(kind->filter), QStringLiteral("Save As"), old,
                                           QString::fromLatin1(kind->name));
  if (Gone()) return;
  if (const auto cut = modGeneral::TrimAtNull(chosen)) chosen = *cut;
  // The old extension is put on whatever name was chosen, without its dot (".mid" passes "mid"),
  // so a rename cannot change the kind of file.
  const QString renamed = ModWave::ChangeExtension(chosen, ext.mid(1));
  // Choosing the file's own name counts as a cancel. Case is ignored for existing files, but going
  // from "Song.mid" to "song.mid" proceeds where no file answers to the second name.
  if (QFileInfo::exists(renamed) &&
      QFileInfo(renamed).absoluteFilePath().compare(QFileInfo(old).absoluteFilePath(), Qt::CaseInsensitive) == 0) {
    SetStatus(QStringLiteral("Cancelled"));
    return;
  }
  // Five characters is the shortest name accepted: one letter plus the extension, as in "a.mid".
  if (!renamed.contains(QLatin1Char('.')) || renamed.size() < 5) {
    SetStatus(QStringLiteral("Can't use the name ") + renamed);
    return;
  }
  QString why;
  if (!moveReplacing(old, renamed, &why)) {
    SetStatus(QStringLiteral("Can't rename %1 to %2 (%3). The file stays as it was.").arg(old, renamed, why));
    LogTimed(Erbox->Caption());
    return;
  }
  platform::DoEvents();
  if (Gone()) return;
  // The file box follows the file to its new name, so the next play or rename finds it.
  Text6->SetText(shortForm(renamed));
  SetStatus(old + QStringLiteral(" has been Renamed"));
}
