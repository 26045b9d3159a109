// Every kind of save, made the way a user makes it, to a name that is a symbolic link: the link
// stays as it was, the file it leads to gets the new content, and nothing else appears in either
// folder.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <unistd.h>

#include "core/Form1.h"
#include "core/ScoreFile.h"
#include "platform/Settings.h"
#include "synth/KeyScheme.h"
#include "synth/frmsynth.h"
#include "tests/recorder/recorder_fixture.h"

using namespace Module1;

namespace {
// Hidden and system entries are listed too, so a dot-named temporary file or a dangling link left
// by a save shows up. Sorting by name lets two listings be compared directly.
QStringList namesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
}  // namespace

using SaveThroughLinkTest = RecorderTest;

TEST_F(SaveThroughLinkTest, EverySaveWritesThroughTheLinkAndKeepsIt) {
  const QByteArray old = "[Old]\nfile=1\n";  // also a settings file that reads whole
  const struct Case {
    const char* kind;
    const char* name;  // of the link, and of the file it leads to
    // Gets the link's path, never the target's; isNew later judges the bytes read from the target.
    std::function<void(const QString& link)> save;
    std::function<bool(const QByteArray&)> isNew;
  } cases[] = {
      {"score", "song.sng",
       [this](const QString& link) {
         // SaveScore takes its destination from ScorePath, so no file dialog answer is queued
         // here.
         f1->ScorePath = link;
         EXPECT_TRUE(f1->SaveScore());
       },
       [](const QByteArray& b) { return b == ScoreFile::Write(Form1::instance()->TrackInstrument); }},
      {"MIDI file", "song.mid",
       [this](const QString& link) {
         prompts->fileAnswers.push_back(platform::FileDialogAnswer{link, 1});
         EXPECT_TRUE(f1->mSaveAs_Click());
       },
       [](const QByteArray& b) { return b.startsWith("MThd"); }},
      {"key scheme", "mine.key",
       [this](const QString& link) {
         frmsynth* s = frmsynth::instance();
         s->Show();
         prompts->fileAnswers.push_back(platform::FileDialogAnswer{link, 1});
         s->Command6_Click();
       },
       [](const QByteArray& b) { return b == KeyScheme::Write(KeyScheme::DesignLetters()); }},
      {"recording", "take.wav",
       [this](const QString& link) {
         note(0, 0, 60, 2);
         r->Optsourcesng->SetValue(true);
         r->Text6->SetText(link);
         // The answer has to be queued before the click, which asks its question while it runs.
         prompts->messageAnswers.push_back(vbYes);  // record over it
         r->Cmdrecord_Click();
       },
       [](const QByteArray& b) { return b.startsWith("RIFF") && b.mid(8, 4) == "WAVE"; }},
      {"MP3", "song.mp3",
       [this](const QString& link) {
         // The button is given only the WAV name, so the link is reached through the shared base
         // name: "song.mp3" loses its last 4 characters and becomes "song.wav" in the links
         // folder.
         const QString wav = link.left(link.size() - 4) + QStringLiteral(".wav");
         writeTone(wav, 44100, 2, 44100 / 2);
         r->Text6->SetText(wav);
         prompts->messageAnswers.push_back(vbYes);  // replace the MP3
         r->Command20_Click();
       },
       [](const QByteArray& b) {
         // Without an ID3 tag an MP3 starts with a frame sync of eleven set bits: 0xFF, then a
         // byte whose top three bits are set, as in 0xFB & 0xE0 == 0xE0. The casts matter where
         // char is signed, since 0xFF would then compare as -1.
         return b.startsWith("ID3") || (b.size() > 1 && static_cast<uchar>(b[0]) == 0xFF && (static_cast<uchar>(b[1]) & 0xE0) == 0xE0);
       }},
      {"settings", "Mellora J4 2.2.2.ini",
       [](const QString& link) {
         platform::setSettingsFolder(QFileInfo(link).absolutePath());
         SaveSetting(QStringLiteral("Mellora J4 2.2.2"), QStringLiteral("Settings"), QStringLiteral("Line_Height"), QStringLiteral("12"));
         // Flushing puts the setting on disk before the target is read back.
         EXPECT_TRUE(platform::flushSettings());
       },
       [](const QByteArray& b) { return b.contains("Line_Height=12"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const QString real = tempPath(QStringLiteral("real ") + QString::fromLatin1(c.kind));
    const QString links = tempPath(QStringLiteral("links ") + QString::fromLatin1(c.kind));
    QDir().mkpath(real);
    QDir().mkpath(links);
    const QString name = QString::fromLatin1(c.name);
    const QString target = real + QLatin1Char('/') + name, link = links + QLatin1Char('/') + name;
    writeFile(target, old);
    // The link text is relative, such as "../real score/song.sng", and resolves from the links
    // folder. A save that resolved it from the working directory would miss the target.
    const QByteArray to = QFile::encodeName(QStringLiteral("../real ") + QString::fromLatin1(c.kind) + QLatin1Char('/') + name);
    ASSERT_EQ(::symlink(to.constData(), QFile::encodeName(link).constData()), 0);
    const QStringList linksBefore = namesIn(links);
    prompts->log.clear();

    c.save(link);
    platform::destroyPendingNow();

    EXPECT_EQ(prompts->count(platform::PromptRecord::Message), c.kind == QLatin1String("recording") || c.kind == QLatin1String("MP3") ? 1 : 0)
        << "only the question to record over or replace";
    // A save that renamed a new file over the link would leave a plain file here.
    ASSERT_TRUE(QFileInfo(link).isSymLink()) << "the link stays";
    // readlink adds no terminating NUL; the zeroed buffer and the byte held back supply it.
    char at[4096] = {};
    ASSERT_GT(::readlink(QFile::encodeName(link).constData(), at, sizeof at - 1), 0);
    EXPECT_EQ(QByteArray(at), to);
    // Read by its real path, so a replaced link cannot hide an untouched target.
    const QByteArray now = readFile(target);
    EXPECT_NE(now, old);
    EXPECT_TRUE(c.isNew(now)) << now.left(64).toStdString();
    // Exactly one name may remain, so a leftover backup or temporary file fails the case.
    EXPECT_EQ(namesIn(real), QStringList{name});
    QStringList linksNow = namesIn(links);
    if (name.endsWith(QLatin1String(".mp3"))) linksNow.removeAll(name.left(name.size() - 4) + QStringLiteral(".wav"));  // its source
    EXPECT_EQ(linksNow, linksBefore);
  }
  // The settings case left the folder pointing at its links; later settings must not go there.
  platform::setSettingsFolder(tempPath(QStringLiteral("settings")));
}
