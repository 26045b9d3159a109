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
// A file too large to be a score is refused with a message and leaves the score as it is.
std::optional<QByteArray> readScore(const QString& path) {
  return Module1::ReadSmallFile(path, ScoreFile::MaxFileBytes, QStringLiteral("score file"),
                                QString::fromLatin1(ScoreFile::MaxFileText));
}
}  // namespace

void Form1::OpenPoliFile(const QString& path) {
  const std::optional<QByteArray> bytes = readScore(path);
  if (!bytes) return;
  const ScoreFile::ReadOutcome r = ScoreFile::Read(*bytes, true, TrackInstrument);
  if (r.percussionShown) Beatbox->resize(Beatbox->width(), 36);
  finishScoreRead(false);
}

void Form1::OpenFile(const QString& path) {
  const std::optional<QByteArray> bytes = readScore(path);
  if (!bytes) return;
  const ScoreFile::ReadOutcome r = ScoreFile::Read(*bytes, false, TrackInstrument);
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
