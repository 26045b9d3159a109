// Recording runs end to end: the commands sent to the capture device, the status line, the log,
// the looks of the buttons, and the WAV file that ends up on disk.
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "core/Form1.h"
#include "frame/Form2.h"
#include "platform/SettingKeys.h"
#include "synth/frmsynth.h"
#include "tests/recorder/recorder_fixture.h"

using namespace Module1;

// These tests drive the recorder window through its own buttons and compare what comes out: the
// device commands in trace, the log entries, the captions and the files. A score or MIDI file
// start blocks inside the click until the run ends, so dialog answers, timers and clock events
// have to be queued before it. A keyboard recording, or a score that is paused, returns with the
// capture still open and needs Stop Recording to save it. The ending runs in a fixed order: stop,
// ask whether saving is possible, save, delete the buffer, close.
TEST_F(RecorderTest, ScoreRecordingFromStartToSave) {
  note(0, 0, 60, 4);
  r->CmdrecordSNG_Click();
  const QString wav = r->InputPath->Text();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("/Songs/[0-9]{1,5}\\.wav$")).match(wav).hasMatch()) << wav.toStdString();
  EXPECT_EQ(r->Text6->Text(), wav);
  // Dropping 4 characters removes ".wav", so the MP3 lands beside the WAV under the same name.
  EXPECT_EQ(r->OutPutPath->Text(), wav.left(wav.size() - 4) + QStringLiteral(".mp3"));
  // The whole list is compared, so an extra, missing or reordered command fails the test. Saving
  // has to come before the delete, which discards the recorded buffer. The format numbers depend
  // on each other: 2 channels of 16 bits give an alignment of 4 bytes, and 44100 * 4 = 176400
  // bytes per second.
  const QStringList want = {
      QStringLiteral("open new type waveaudio alias capture"),
      QStringLiteral("set capture samplespersec 44100 channels 2 bitspersample 16 alignment 4 bytespersec 176400"),
      QStringLiteral("record capture"),
      QStringLiteral("stop capture"),
      QStringLiteral("capability capture can save"),
      QStringLiteral("save capture ") + wav,
      QStringLiteral("delete capture"),
      QStringLiteral("close capture"),
      QStringLiteral("Close All"),
  };
  EXPECT_EQ(trace, want);
  const QStringList log = logTexts();
  ASSERT_EQ(log.size(), 6) << log.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(log[0], QStringLiteral("Started playing notes"));
  EXPECT_EQ(log[1], QStringLiteral("Recording Stopped!"));
  EXPECT_EQ(log[2], QStringLiteral("File Can be saved"));
  EXPECT_EQ(log[3], QStringLiteral("File was saved as ") + wav);
  EXPECT_TRUE(log[4].startsWith(QStringLiteral("Recording buffer Deleted! ")));
  EXPECT_EQ(log[5], QStringLiteral("Recording Closed "));
  EXPECT_EQ(r->Erbox->Caption(), QStringLiteral("Recording Stopped!"));
  EXPECT_TRUE(idleLook());
  EXPECT_TRUE(r->Label8->Caption().isEmpty());
  EXPECT_EQ(RecordingPlayback, 0);
  EXPECT_EQ(RecorderStop, -1);
  // The device wrote a canonical PCM WAV.
  const QByteArray bytes = readFile(wav);
  // A canonical header takes 44 bytes: 12 for RIFF/WAVE, 24 for the format chunk and 8 for the
  // data chunk's header, which therefore starts at offset 36.
  ASSERT_GE(bytes.size(), 44);
  EXPECT_EQ(bytes.mid(36, 4), QByteArray("data"));
}

TEST_F(RecorderTest, RecordingRunSettingsFollowThePreferences) {
  // "Show Note position" cleared: the play cursor is off, and the Editing toolbar's box follows.
  Form2* f2 = Form2::instance();
  // The box starts set, so finding it at 0 later proves that the recording run cleared it.
  f2->chkgraphics->SetValue(1);
  r->Check4->SetValue(0);
  r->cbxFormat->SetListIndex(2);
  note(0, 0, 60, 2);
  r->CmdrecordSNG_Click();
  EXPECT_EQ(ShowPlayPosition, 0);
  EXPECT_EQ(f2->chkgraphics->Value(), 0);
  ASSERT_GE(trace.size(), 2);
  // One channel halves the derived numbers: 16 bits make an alignment of 2, and 44100 * 2 = 88200.
  EXPECT_EQ(trace[1], QStringLiteral("set capture samplespersec 44100 channels 1 bitspersample 16 alignment 2 bytespersec 88200"));
}

TEST_F(RecorderTest, RefusedFormatClosesTheDeviceAndTheStopReportsEachFailure) {
  r->cbxFormat->SetListIndex(-1);  // no format: every number 0
  r->CmdrecordSNG_Click();
  ASSERT_GE(trace.size(), 4);
  EXPECT_EQ(trace[1], QStringLiteral("set capture samplespersec 0 channels 0 bitspersample 0 alignment 0 bytespersec 0"));
  // The blank at the end tells this close, sent right after the refused format, from the "close
  // capture" of the normal ending.
  EXPECT_EQ(trace[2], QStringLiteral("close capture "));
  EXPECT_FALSE(trace.contains(QStringLiteral("record capture")));
  const QStringList log = logTexts();
  // The ending runs through all its steps although the device is already closed, and each step
  // logs its own failure instead of breaking off the sequence. Entry 0 is left out of the
  // comparison.
  EXPECT_EQ(log.mid(1, 3), (QStringList{QStringLiteral("Stopping recording failed!"), QStringLiteral("File Cannot be saved"),
                                        QStringLiteral("File was NOT saved")}));
  EXPECT_TRUE(log[4].startsWith(QStringLiteral("Deleting Recording buffer failed!")));
  EXPECT_EQ(log[5], QStringLiteral("Closing Recording  failed! "));
  EXPECT_EQ(r->Erbox->Caption(), QStringLiteral("Recording Stopped!"));
  EXPECT_FALSE(QFileInfo::exists(r->InputPath->Text()));
  EXPECT_TRUE(idleLook());
}

TEST_F(RecorderTest, ExternalMidiOutputIsToldWhenTheRecordingStarts) {
  // The device choice has to be stored before the click, because the notice is expected in the
  // very first log entry of the run.
  platform::saveSetting(platform::keys::Devices, QStringLiteral("2"));
  note(0, 0, 60, 2);
  r->CmdrecordSNG_Click();
  const QStringList log = logTexts();
  ASSERT_FALSE(log.isEmpty());
  EXPECT_TRUE(log[0].contains(QStringLiteral("\"Port 2\""))) << log[0].toStdString();
  EXPECT_TRUE(log[0].contains(QStringLiteral("silent")));
}

TEST_F(RecorderTest, KeyboardRecordingRunsUntilStopRecording) {
  r->Check2->SetValue(1);  // a keyboard recording is not encoded even so
  Record::OpenForKeyboard();
  EXPECT_TRUE(r->Optsourcekeyboard->isEnabled());
  EXPECT_TRUE(r->Optsourcekeyboard->Value());
  EXPECT_FALSE(r->Optsourcesng->isEnabled());
  EXPECT_FALSE(r->Optsourcemid->isEnabled());
  r->CmdrecordSNG_Click();  // returns at once
  EXPECT_FALSE(r->CmdStopRecording->isHidden());
  EXPECT_TRUE(r->CmdrecordSNG->isHidden());
  // With "record capture" as the last command, the device is still recording after the click has
  // returned.
  EXPECT_EQ(trace.last(), QStringLiteral("record capture"));
  const QString wav = r->InputPath->Text();
  // The real mouse click needs its button on screen, so the tab is selected and the window shown
  // first.
  r->SSTab1->setCurrentIndex(0);
  r->Show();
  QTest::mouseClick(r->CmdStopRecording, Qt::LeftButton);
  EXPECT_TRUE(QFileInfo::exists(wav));
  EXPECT_EQ(r->Text6->Text(), wav);
  EXPECT_TRUE(idleLook());
  EXPECT_EQ(r->Command20->Caption(), QStringLiteral("Encode File"));
  EXPECT_FALSE(QFileInfo::exists(wav.left(wav.size() - 4) + QStringLiteral(".mp3")));
  EXPECT_EQ(trace.filter(QStringLiteral("save capture")).size(), 1);
}

TEST_F(RecorderTest, PausedScoreKeepsItsCaptureUntilStopRecording) {
  r->Check2->SetValue(1);
  r->Check3->SetValue(0);
  note(0, 0, 60, 40);
  // The Editing toolbar's pause in the middle of the song.
  platform::virtualclock::at(platform::virtualclock::now() + 1.0, [] { StopRequest = -1; });
  r->CmdrecordSNG_Click();
  const QString wav = r->InputPath->Text();
  EXPECT_FALSE(r->CmdStopRecording->isHidden());
  EXPECT_FALSE(trace.contains(QStringLiteral("stop capture")));
  // The encoding preference is on, yet a pause must not start the encoder: the WAV has not been
  // saved at this point.
  EXPECT_EQ(r->Command20->Caption(), QStringLiteral("Encode File"));
  // Nothing else may take the capture path meanwhile.
  r->Text6->SetText(QStringLiteral("other.wav"));
  // The encode button is pressed with another file in the box. InputPath must keep the capture's
  // name, since the later stop saves to that path.
  r->Command20_Click();
  EXPECT_EQ(r->InputPath->Text(), wav);
  r->CmdStopRecording_Click();
  EXPECT_TRUE(trace.contains(QStringLiteral("save capture ") + wav));
  // Saved under its name, then encoded as the preference asks.
  EXPECT_TRUE(QFileInfo::exists(wav));
  EXPECT_TRUE(QFileInfo::exists(wav.left(wav.size() - 4) + QStringLiteral(".mp3")));
  EXPECT_TRUE(idleLook());
}

TEST_F(RecorderTest, MidiFileRecordingToAChosenName) {
  // A path with a blank that names a file is taken whole.
  const QString mid = tempPath(QStringLiteral("my tune.MID"));
  writeFile(mid, midiFile(2));
  const QString chosen = tempPath(QStringLiteral("take one.wav"));
  r->Optsourcemid->SetValue(true);
  r->Text6->SetText(mid);
  // The answer is queued ahead of the click that opens the Save As dialog.
  prompts->fileAnswers.push_back({chosen, 1});
  r->Cmdrecord_Click();
  ASSERT_EQ(prompts->count(platform::PromptRecord::SaveFile), 1);
  EXPECT_EQ(prompts->log[0].dialog.defaultName, QStringLiteral("audio.wav"));
  // The capture runs while the player plays the file, and is saved once the player is closed.
  const int record = static_cast<int>(trace.indexOf(QStringLiteral("record capture")));
  const int open = static_cast<int>(trace.indexOf(QRegularExpression(QStringLiteral("^open .*my tune\\.MID\" type MPEGVideo Alias audiomp3 .*"))));
  const int stop = static_cast<int>(trace.indexOf(QStringLiteral("stop capture")));
  const int close = static_cast<int>(trace.indexOf(QStringLiteral("Close audiomp3")));
  const int save = static_cast<int>(trace.indexOf(QStringLiteral("save capture ") + chosen));
  ASSERT_TRUE(record >= 0 && open > record && close > open && stop > close && save > stop) << trace.join(QLatin1Char('|')).toStdString();
  // The box held the MIDI source before the run and names the finished WAV after it.
  EXPECT_EQ(r->Text6->Text(), chosen);
  EXPECT_TRUE(QFileInfo::exists(chosen));
  EXPECT_TRUE(idleLook());
}

TEST_F(RecorderTest, StopRecordingDuringAMidiFileSavesAfterThePlayerReturns) {
  const QString mid = tempPath(QStringLiteral("long.mid"));
  writeFile(mid, midiFile(40));
  r->Optsourcemid->SetValue(true);
  r->Text6->SetText(mid);
  // The click below does not return while the file plays, so the stop has to come from a timer
  // that fires during playback.
  QTimer::singleShot(300, r, [this] { r->CmdStopRecording_Click(); });
  r->CmdrecordSNG_Click();
  const QStringList log = logTexts();
  // The stop button and the end of the player's run both lead towards the ending, but the file may
  // be saved only once.
  EXPECT_EQ(trace.filter(QStringLiteral("save capture")).size(), 1);
  EXPECT_TRUE(log.contains(QStringLiteral("Music Stopped")));
  EXPECT_TRUE(QFileInfo::exists(r->InputPath->Text()));
  EXPECT_EQ(r->Text6->Text(), r->InputPath->Text());
  EXPECT_TRUE(idleLook());
}

TEST_F(RecorderTest, CancelledStartsLeaveTheRecorderIdle) {
  // The last case asks for a destination yet expects no dialog: "/no where/333.mid" is cut to
  // "/no", and the missing source ends the start before Save As opens. No answers are queued, so
  // the dialogs that do appear count as cancelled.
  struct Case {
    const char* name;
    bool file;
    const char* box;
    bool chooseDestination;
    int dialogs;  // the open or save dialog shown
  } cases[] = {
      {"empty file box, MIDI dialog cancelled", true, "", false, 1},
      {"missing MIDI file", true, "/nowhere/x.mid", false, 0},
      {"Save As cancelled", false, "", true, 1},
      {"MIDI path cut at its blank names no file", true, "/no where/333.mid", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both records are emptied per case, so the dialog count and the command check cover this
    // start alone.
    trace.clear();
    prompts->log.clear();
    (c.file ? r->Optsourcemid : r->Optsourcesng)->SetValue(true);
    r->Text6->SetText(QString::fromLatin1(c.box));
    if (c.chooseDestination) r->Cmdrecord_Click();
    else r->CmdrecordSNG_Click();
    EXPECT_EQ(r->Erbox->Caption(), QStringLiteral("Recording Cancelled"));
    EXPECT_TRUE(idleLook());
    // A cancelled start must not even open the capture device.
    EXPECT_TRUE(trace.filter(QStringLiteral("capture")).isEmpty());
    EXPECT_EQ(static_cast<int>(prompts->log.size()), c.dialogs);
  }
}

TEST_F(RecorderTest, ExistingWavDestinationIsKeptWhenTheUserSaysNo) {
  const QString existing = tempPath(QStringLiteral("keep.wav"));
  writeFile(existing, "precious");
  r->Text6->SetText(existing);
  // "No" refuses the overwrite but does not cancel: the recording goes ahead under a default name.
  prompts->messageAnswers.push_back(vbNo);
  note(0, 0, 60, 2);
  r->Cmdrecord_Click();
  ASSERT_EQ(prompts->count(platform::PromptRecord::Message), 1);
  EXPECT_EQ(prompts->log[0].text, existing + QStringLiteral(" already exists. Click \"Yes\" to overwrite. Click \"No\" to record to a default file."));
  EXPECT_EQ(readFile(existing), QByteArray("precious"));
  EXPECT_NE(r->InputPath->Text(), existing);
  EXPECT_TRUE(QFileInfo::exists(r->InputPath->Text()));
}

TEST_F(RecorderTest, UnloadDuringARecordingEndsItWithoutTouchingTheWindow) {
  const QString mid = tempPath(QStringLiteral("long.mid"));
  writeFile(mid, midiFile(40));
  r->Optsourcemid->SetValue(true);
  r->Text6->SetText(mid);
  // The unload happens while the click below is still running, so the code after the click inside
  // the recorder has to cope with a window that is gone. From here on the test uses static
  // functions and the trace, not r.
  QTimer::singleShot(300, [] { Record::unloadForm(); });
  r->CmdrecordSNG_Click();
  EXPECT_FALSE(Record::isLoaded());
  EXPECT_EQ(platform::mci::openDeviceCount(), 0);
  // What was recorded until then is kept.
  const QString wav = trace.filter(QStringLiteral("save capture ")).value(0).mid(13);
  EXPECT_TRUE(QFileInfo::exists(wav)) << wav.toStdString();
}
