#include "core/Form1.h"

#include "core/ScoreFile.h"
#include "frame/Form3.h"
#include "platform/Prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool Form1::SaveScore() {
  const QByteArray bytes = ScoreFile::Write(TrackInstrument);
  // The new file is written beside the old one and takes its place only once complete.
  QSaveFile f(ScorePath);
  QString reason;
  if (ScorePath.isEmpty() || QFileInfo(ScorePath).isDir()) {
    reason = QStringLiteral("This is not a file name.");
  } else if (!f.open(QIODevice::WriteOnly)) {
    reason = f.errorString();
  } else if (f.write(bytes) != bytes.size()) {
    reason = f.errorString();
    f.cancelWriting();
    f.commit();
  } else if (!f.commit()) {
    reason = f.errorString();
  } else {
    return true;
  }
  MsgBox(QStringLiteral("The score could not be saved to \"%1\".\n\n%2").arg(QDir::toNativeSeparators(ScorePath), reason),
         vbExclamation, QStringLiteral("Mellora J4"));
  return false;
}

namespace {
QByteArray readAll(const QString& path) {
  QFile f(path);
  if (QFileInfo(path).isDir() || !f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}
}  // namespace

void Form1::OpenPoliFile(const QString& path) {
  const ScoreFile::ReadOutcome r = ScoreFile::Read(readAll(path), true, TrackInstrument);
  if (r.percussionShown) Beatbox->resize(Beatbox->width(), 36);
  finishScoreRead(false);
}

void Form1::OpenFile(const QString& path) {
  const ScoreFile::ReadOutcome r = ScoreFile::Read(readAll(path), false, TrackInstrument);
  if (r.percussionShown) Beatbox->resize(Beatbox->width(), 36);
  finishScoreRead(true);
}

void Form1::finishScoreRead(bool plain) {
  Busy = -1;
  if (plain) Module1::MelodyInstrument = 24;
  // Loading the setup toolbar resets the tempo; the file's tempo stays in effect.
  const int16_t tempo = Module1::Tempo;
  Form3* toolbar = Form3::instance();
  Module1::Tempo = tempo;
  toolbar->TempoLabel->SetCaption(QString::number(tempo));
  Busy = 0;
  ViewStart = 0;
  ViewEnd = ViewColumns;
  StartMark = 0;
  DrawNoteArray();
  DrawBeatArray();
}
