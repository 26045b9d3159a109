#include "core/Form1.h"

#include "core/FileHelpers.h"

#include "core/ScoreFile.h"
#include "core/SetupToolbar.h"
#include "platform/Prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool Form1::SaveScore() {
  const QByteArray bytes = ScoreFile::Write(TrackInstrument);
  return Module1::ReplaceFileSafely(ScorePath, bytes, QStringLiteral("score"));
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
  SetupToolbar& toolbar = SetupToolbar::get();
  Module1::Tempo = tempo;
  toolbar.ShowTempo(tempo);
  Busy = 0;
  ViewStart = 0;
  ViewEnd = ViewColumns;
  StartMark = 0;
  DrawNoteArray();
  DrawBeatArray();
}
