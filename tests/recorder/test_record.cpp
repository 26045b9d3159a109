// The recorder window: load, preferences and their settings, the log, the hover buttons.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>

#include "core/Module1.h"
#include "platform/Mci.h"
#include "platform/Product.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/Windowing.h"
#include "recorder/ModWave.h"
#include "recorder/Record.h"
#include "recorder/frmLog.h"
#include "tests/testing.h"

namespace {

QString get(const char* key) {
  return GetSetting(Module1::AppName, Module1::Section, QString::fromLatin1(key), QStringLiteral("<none>"));
}
void put(const char* key, const QString& v) { SaveSetting(Module1::AppName, Module1::Section, QString::fromLatin1(key), v); }

class RecordTest : public StudioTest {
 protected:
  // Runs after each test, also when an ASSERT has left the body early, so the shell recorder one
  // test installs never reaches the next test. It goes before the base class takes down the rest.
  void TearDown() override {
    platform::shell::removeRecorder();
    StudioTest::TearDown();
  }
};

}  // namespace

TEST_F(RecordTest, FirstLoadWithEmptySettings) {
  Record* r = Record::instance();
  const QRect screen = platform::screenArea(r);
  EXPECT_EQ(r->Width(), 7050);
  // Positions count 15 units to a pixel, and the division and multiplication by 15 drop any part
  // of a pixel. On a screen 1367 pixels wide: 20505 - 7050 = 13455, halved to 6727, then 448 whole
  // pixels, so 6720.
  EXPECT_EQ(r->Left(), (screen.width() * 15 - r->Width()) / 2 / 15 * 15);
  EXPECT_EQ(r->Top(), (screen.height() * 15 - r->Height() - 400) / 15 * 15);
  EXPECT_EQ(Module1::RecorderShown, -1);
  EXPECT_EQ(r->Check2->Value(), 1);
  EXPECT_EQ(r->Check3->Value(), 1);
  EXPECT_EQ(r->Check4->Value(), 1);
  EXPECT_EQ(r->Combo4->Text(), QStringLiteral("224"));
  EXPECT_EQ(r->Combo3->Text(), QStringLiteral("Studio"));
  EXPECT_EQ(r->cbxFormat->Text(), QStringLiteral("44.100Hz, 16bit Stereo, 172k/sec"));
  EXPECT_EQ(r->cbxFormat->count(), 5);
  EXPECT_EQ(r->Combo3->count(), 10);
  EXPECT_EQ(r->Combo4->count(), 14);
  // A bare load already stores the three list choices, as indices counted from 0: bitrate 11 is
  // the "224" entry of fourteen, and quality 9 is "Studio", the last of ten.
  EXPECT_EQ(get("WAV format"), QStringLiteral("3"));
  EXPECT_EQ(get("MP3 bitrate"), QStringLiteral("11"));
  EXPECT_EQ(get("MP3 quality"), QStringLiteral("9"));
  EXPECT_EQ(get("autoencode"), QStringLiteral("<none>"));  // only the unload writes it
  // The default passed here is empty, so the driver name can only come from system.ini, where the
  // load has put it.
  EXPECT_EQ(GetPrivateProfileString(QStringLiteral("MCI"), QStringLiteral("MPEGVideo"), QString(), QStringLiteral("system.ini")),
            QStringLiteral("mciqtz.drv"));
  EXPECT_EQ(r->InputPath->Text(), QStringLiteral("TEMP.WAV"));
  EXPECT_EQ(r->OutPutPath->Text(), QStringLiteral("TEMP.MP3"));
  EXPECT_TRUE(r->RecordingLog().isEmpty());
}

TEST_F(RecordTest, StoredPreferencesAndOddValues) {
  put("autoencode", QStringLiteral("0"));
  put("delete wav", QStringLiteral("zero"));  // not a number: stays as designed (unchecked)
  put("Show note position", QStringLiteral("0"));
  // The bitrate list has 14 entries, so index 20 lies past its end. It is not clamped to the last
  // entry: the list ends up with no selection, index -1 and empty text.
  put("MP3 bitrate", QStringLiteral("20"));
  put("MP3 quality", QStringLiteral("2"));
  put("record left", QStringLiteral("1500"));
  // A stored position may hold a fraction; 3000.4 comes back as 3000, which is 200 whole pixels.
  put("record top", QStringLiteral("3000.4"));
  Record* r = Record::instance();
  EXPECT_EQ(r->Check2->Value(), 0);
  // With no setting at all this box loads checked, as the first test shows; text that is no number
  // unchecks it instead.
  EXPECT_EQ(r->Check3->Value(), 0);
  EXPECT_EQ(r->Check4->Value(), 0);
  EXPECT_EQ(r->Combo4->ListIndex(), -1);
  EXPECT_TRUE(r->Combo4->Text().isEmpty());
  EXPECT_EQ(r->Combo3->Text(), QStringLiteral("High"));
  EXPECT_EQ(r->Left(), 1500);
  EXPECT_EQ(r->Top(), 3000);
  // A click of a list stores its index at once.
  r->cbxFormat->SetListIndex(4);
  EXPECT_EQ(get("WAV format"), QStringLiteral("4"));
  r->Combo4->SetListIndex(13);
  EXPECT_EQ(get("MP3 bitrate"), QStringLiteral("13"));
}

// The file has to exist before the load, which is what looks for the driver entry. Comparing every
// byte also catches a rewrite that keeps the entry but loses the comment line.
TEST_F(RecordTest, SystemIniHoldingTheDriverIsNotWritten) {
  const QString ini = platform::settingsFolder() + QStringLiteral("/system.ini");
  const QByteArray text("[MCI]\nMPEGVideo=mciqtz.drv\n; kept as it is\n");
  writeFile(ini, text);
  Record::instance();
  EXPECT_EQ(readFile(ini), text);
}

TEST_F(RecordTest, UnloadStoresPreferencesAndRestoresPlayPosition) {
  // This stored "False" is what the unload must bring back as 0, over the -1 set by hand below.
  put("Playing position", QStringLiteral("False"));
  Record* r = Record::instance();
  r->Check2->SetValue(0);
  r->Check4->SetValue(0);
  r->Combo3->SetListIndex(0);
  // Both numbers are multiples of 15 (80 and 160 pixels), so rounding to whole pixels cannot
  // change what is stored and loaded again.
  r->Move(1200, 2400);
  Module1::ShowPlayPosition = -1;  // as a recording may have left it
  ASSERT_EQ(platform::mciSendString(QStringLiteral("open new type waveaudio alias capture")), 0u);
  Record::unloadForm();
  EXPECT_EQ(Module1::RecorderShown, 0);
  EXPECT_EQ(Module1::ShowPlayPosition, 0);
  EXPECT_EQ(platform::mci::openDeviceCount(), 0);  // "Close All"
  EXPECT_EQ(get("autoencode"), QStringLiteral("0"));
  // Check3 was not touched here: the unload stores the boxes as they stand, changed or not.
  EXPECT_EQ(get("Delete WAV"), QStringLiteral("1"));
  EXPECT_EQ(get("Show note position"), QStringLiteral("0"));
  EXPECT_EQ(get("MP3 quality"), QStringLiteral("0"));
  EXPECT_EQ(get("MP3 bitrate"), QStringLiteral("11"));
  EXPECT_EQ(get("record left"), QStringLiteral("1200"));
  EXPECT_EQ(get("record top"), QStringLiteral("2400"));
  // The next load takes them back.
  Record* again = Record::instance();
  EXPECT_EQ(again->Left(), 1200);
  EXPECT_EQ(again->Check4->Value(), 0);
}

TEST_F(RecordTest, ActivationAndUnloadLogOfThePlayer) {
  Record* r = Record::instance();
  Module1::WizardLastActive = -1;
  r->Form_Activate();
  EXPECT_EQ(Module1::RecorderLastActive, -1);
  EXPECT_EQ(Module1::WizardLastActive, 0);
  // Nothing has been played, so both calls take their "previously" branch. Each one adds a log
  // entry, and the caption keeps the text of the later one.
  r->StopMP3();
  r->CloseMP3();
  EXPECT_EQ(r->Erbox->Caption(), QStringLiteral("Music File was previously closed."));
  const QStringList lines = r->RecordingLog().split(QStringLiteral("\r\n"));
  // Each entry ends in two line breaks, so two entries split into five pieces: text, blank, text,
  // blank, and the empty rest after the last break. The texts are compared by their ends because a
  // time stands before them.
  ASSERT_EQ(lines.size(), 5);
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("  Music File was previously stopped.")));
  EXPECT_TRUE(lines[1].isEmpty());
  EXPECT_TRUE(lines[2].endsWith(QStringLiteral("  Music File was previously closed.")));
}

TEST_F(RecordTest, HoverButtonsFollowTheIcons) {
  Record* r = Record::instance();
  for (int i = 0; i < 5; ++i) {
    const QRect b = r->Cmd2[i]->geometry(), m = r->ImgR[i]->geometry();
    EXPECT_EQ(m.x(), b.x() + (b.width() - m.width()) / 2);
    EXPECT_TRUE(r->Cmd2[i]->isHidden());
  }
  r->ImgR_MouseMove(2, 0, 0, 1, 1);
  EXPECT_FALSE(r->Cmd2[2]->isHidden());
  r->ImgR_MouseMove(3, 0, 0, 1, 1);
  EXPECT_TRUE(r->Cmd2[2]->isHidden());
  EXPECT_FALSE(r->Cmd2[3]->isHidden());
  r->ImgR_MouseMove(0, 0, 0, 1, 1);  // icon 0 has no left neighbour
  r->ImgR_MouseMove(4, 0, 0, 1, 1);
  r->Cmd2_MouseUp(4, 1, 0, 1, 1);
  EXPECT_TRUE(r->Cmd2[4]->isHidden());
  // Button 0 is still showing: the move to icon 4 did not hide it, while the move from icon 2 to 3
  // did hide button 2. A move therefore clears neighbours, not the whole row, and leaving the
  // icons has to hide the rest.
  EXPECT_FALSE(r->Cmd2[0]->isHidden());
  r->Picture7->MouseMove(0, 0, 1, 1);
  for (auto* b : r->Cmd2) EXPECT_TRUE(b->isHidden());
}

TEST_F(RecordTest, LogWindowShowsACopyTakenAtItsLoad) {
  Record* r = Record::instance();
  r->SetStatus(QStringLiteral("Recording Stopped!"));
  r->LogShort(r->Erbox->Caption());
  r->CmdLog_Click();
  ASSERT_TRUE(frmLog::isLoaded());
  EXPECT_EQ(frmLog::instance()->windowTitle(), QStringLiteral("Recording Log"));
  EXPECT_EQ(frmLog::instance()->Text1->toPlainText(), QStringLiteral("Recording Stopped!\n"));
  r->LogTimed(QStringLiteral("File was saved as x.wav"));
  EXPECT_EQ(frmLog::instance()->Text1->toPlainText(), QStringLiteral("Recording Stopped!\n"));
  // The window has to be unloaded first, since its text is taken only while it loads; the next
  // click then shows the entry logged in between.
  frmLog::unloadForm();
  r->CmdLog_Click();
  EXPECT_TRUE(frmLog::instance()->Text1->toPlainText().endsWith(QStringLiteral("  File was saved as x.wav\n")));
}

TEST_F(RecordTest, MixerStartsOrSaysWhatItLookedFor) {
  auto& shell = platform::shell::installRecorder();
  Record* r = Record::instance();
  // The setting names the mixer; a program found on the path is started.
  const QString mixer = tempPath(QStringLiteral("mymixer"));
  writeFile(mixer, "#!/bin/sh\n");
  QFile::setPermissions(mixer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  put("Mixer program", mixer);
  r->Command1_Click();
  EXPECT_EQ(shell.requests, QStringList{mixer});
  EXPECT_TRUE(prompts->log.empty());
  put("Mixer program", QStringLiteral("no-such-mixer-here"));
  r->Command1_Click();
  ASSERT_EQ(prompts->log.size(), 1u);
  EXPECT_EQ(prompts->log[0].text, QStringLiteral("Unable to load no-such-mixer-here"));
  EXPECT_EQ(prompts->log[0].title, QStringLiteral("Mellora J4 - Error"));
  EXPECT_EQ(prompts->log[0].style, 48);
  // Without a setting the first of the usual mixers on the path is taken, or the message names them
  // and says where a mixer is named: the settings file and the line to write there.
  put("Mixer program", QString());
  // The search path belongs to the whole process, so it is kept here and put back at the end.
  // Pointing it at an empty folder keeps a mixer installed on the machine from being found.
  const QByteArray path = qgetenv("PATH");
  const QString bin = tempPath(QStringLiteral("bin"));
  ASSERT_TRUE(QDir().mkpath(bin));
  qputenv("PATH", bin.toLocal8Bit());
  shell.requests.clear();
  r->Command1_Click();
  EXPECT_TRUE(shell.requests.isEmpty());
  const QString file = platform::settingsFilePath(platform::SettingsApp);
  ASSERT_EQ(prompts->log.size(), 2u);
  // QString::arg replaces the lowest numbered marker, here %1, so the %20 in the key survives one
  // call. A second arg call would take %20 for its marker and spoil the line.
  EXPECT_EQ(prompts->log[1].text,
            QStringLiteral("Unable to load pavucontrol, pavucontrol-qt or qasmixer\n\nInstall one of them, or name the "
                           "mixer program to start in the settings file\n%1\nwith this line in its [Settings] section:\n"
                           "Mixer%20program=<the program's name or full path>")
                .arg(file));
  // This is the second of the three names, so finding it shows that the search goes on past a
  // missing first one.
  writeFile(bin + QStringLiteral("/pavucontrol-qt"), "#!/bin/sh\n");
  QFile::setPermissions(bin + QStringLiteral("/pavucontrol-qt"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  r->Command1_Click();
  EXPECT_EQ(shell.requests, QStringList{bin + QStringLiteral("/pavucontrol-qt")});
  // That file, as the program wrote it, holds the key under that spelling; the line as the message
  // gives it, written there by hand while the program runs, names the mixer started next.
  ASSERT_TRUE(platform::flushSettings());
  QString ini = QString::fromUtf8(readFile(file));
  ASSERT_TRUE(ini.contains(QStringLiteral("[Settings]\n"))) << ini.toStdString();
  // Checked before the replace, which would silently change nothing if the line were spelled
  // differently. The leading line break ties the match to the start of a line.
  ASSERT_TRUE(ini.contains(QStringLiteral("\nMixer%20program=\n"))) << ini.toStdString();
  ini.replace(QStringLiteral("\nMixer%20program=\n"), QStringLiteral("\nMixer%20program=") + mixer + QLatin1Char('\n'));
  writeFile(file, ini.toUtf8());
  shell.requests.clear();
  r->Command1_Click();
  EXPECT_EQ(shell.requests, QStringList{mixer});
  EXPECT_EQ(prompts->log.size(), 2u);
  qputenv("PATH", path);
}

TEST_F(RecordTest, PathTextHelpers) {
  struct Case {
    const char *path, *ext, *want;
  } cases[] = {
      // Only the file name's dot is the extension's; a name without one gets it added.
      {"C:\\a.b\\song", "mp3", "C:\\a.b\\song.mp3"}, {"/a.b/song", "mp3", "/a.b/song.mp3"}, {"song", "mp3", "song.mp3"},
      {"/x/tune.mid", "wav", "/x/tune.wav"}, {"end.", "wav", "end.wav"}, {"", "wav", ".wav"},
  };
  // Both slash and backslash end the folder part, so the dot in "a.b" is left alone. A trailing
  // dot counts as an empty extension, and an empty path gives just ".wav".
  for (const Case& c : cases)
    EXPECT_EQ(ModWave::ChangeExtension(QString::fromLatin1(c.path), QString::fromLatin1(c.ext)), QString::fromLatin1(c.want));
  EXPECT_EQ(modGeneral::TrimAtNull(QStringLiteral("name.wav") + QChar(0)), QStringLiteral("name.wav"));
  // The cut is at the first NUL, not the last: "a", NUL, "b", NUL gives "a".
  EXPECT_EQ(modGeneral::TrimAtNull(QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(0)), QStringLiteral("a"));
  // Without a NUL there is no value at all, rather than the text unchanged, so a caller must check
  // the result before using it.
  EXPECT_FALSE(modGeneral::TrimAtNull(QString()).has_value());
  EXPECT_FALSE(modGeneral::TrimAtNull(QStringLiteral("no nul")).has_value());
}
