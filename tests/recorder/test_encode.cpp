// MP3 encoding: real WAV and MP3 files, the encoder's configuration as the MP3 header shows it,
// the stop button, the replace questions, and every failure keeping the WAV file.
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <functional>
#include <cmath>
#include <mpg123.h>

#include "core/Form1.h"
#include "platform/Clock.h"
#include "platform/MidiOut.h"
#include "tests/recorder/recorder_fixture.h"

using namespace Module1;

namespace {

// What decode() could learn about an MP3. The defaults mean not learned: ok stays false unless the
// stream was read to its end, but rate, mode and frames keep what was found before that.
struct Decoded {
  long rate = 0;
  int channels = 0;
  int mode = -1;     // MPG123_M_*
  int bitrate = 0;   // kbit/s of the first frame
  off_t frames = 0;  // sample frames
  bool ok = false;
};

// Opens the file with mpg123, notes the format and first frame header, then decodes everything
// just to count it. The count relies on mpg123's default output of 16-bit samples. A file that
// cannot be opened comes back as the untouched defaults.
Decoded decode(const QString& path) {
  Decoded d;
  mpg123_init();
  int err = 0;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) return d;
  // ADD_FLAGS keeps the library's default flags; setting the flags outright would drop them.
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  if (mpg123_open(h, QFile::encodeName(path).constData()) == MPG123_OK) {
    int enc = 0;
    // Asked before any read, so the library parses up to the first frame and the header query
    // below has a frame to describe.
    mpg123_getformat(h, &d.rate, &d.channels, &enc);
    mpg123_frameinfo info{};
    if (mpg123_info(h, &info) == MPG123_OK) {
      d.mode = info.mode;
      d.bitrate = info.bitrate;
    }
    std::vector<unsigned char> buf(1 << 16);
    size_t got = 0;
    off_t bytes = 0;
    // A format notice arrives as its own return code, not as an error, so the loop goes on through
    // it.
    int rc;
    while ((rc = mpg123_read(h, buf.data(), buf.size(), &got)) == MPG123_OK || rc == MPG123_NEW_FORMAT) bytes += static_cast<off_t>(got);
    // The call that ends the loop can still hand over data together with its end code, so its
    // bytes are counted too.
    bytes += static_cast<off_t>(got);
    // Two bytes a sample: in stereo 4608 bytes are 1152 frames. Zero channels means the format
    // query failed, and the test avoids dividing by it.
    d.frames = d.channels > 0 ? bytes / (2 * d.channels) : 0;
    d.ok = rc == MPG123_DONE;
    mpg123_close(h);
  }
  mpg123_delete(h);
  return d;
}

// Loudness of a 16-bit WAV with a 44-byte header, as a fraction of full scale: samples that are
// all 16384 or -16384 give 0.5. The channels are pooled, and a file with no samples gives 0.
double rms16(const QByteArray& wav) {
  const auto* s = reinterpret_cast<const int16_t*>(wav.constData() + 44);
  const qsizetype n = (wav.size() - 44) / 2;
  double sum = 0;
  for (qsizetype i = 0; i < n; ++i) sum += static_cast<double>(s[i]) * s[i];
  return n > 0 ? std::sqrt(sum / static_cast<double>(n)) / 32768.0 : 0;
}

// Reads a little-endian number. The bytes go through uint8_t because a signed char of 0x80 or more
// would spread its sign over the higher bits; the top byte is widened before its shift to stay out
// of the sign bit. Bytes 44 AC 00 00 give 0x44 + 0xAC00 = 44100.
uint32_t le32(const QByteArray& b, int at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

}  // namespace

class EncodeTest : public RecorderTest {
 protected:
  // Encodes the WAV through the button, with the recorder's preferences as they are.
  void encode(const QString& wav) {
    // The button takes its input from this box, so the path goes in first. The click returns only
    // when the encoding has ended, which lets the tests check results right after it.
    r->Text6->SetText(wav);
    r->Command20_Click();
  }
};

// The real thing: the built-in synthesizer plays the score in real time, the capture records our
// mix, and the recording is encoded right after it.
TEST_F(RecorderTest, ScoreRecordingIsAudibleAndItsMp3MatchesIt) {
  // Scripted devices make no sound and virtual time would leave the capture nothing to record, so
  // both are switched off before the recording starts.
  platform::midi::restoreRealDevices();
  platform::virtualclock::enable(false);
  platform::saveSetting(platform::keys::Devices, QStringLiteral("0"));
  r->Check2->SetValue(1);  // encode at once
  r->Check3->SetValue(0);  // and keep the WAV to compare
  for (int c = 0; c < 10; c += 2) note(0, c, 40 + c, 2);
  r->CmdrecordSNG_Click();
  const QString wav = r->InputPath->Text();
  const QByteArray bytes = readFile(wav);
  // 44100 bytes are a quarter of a second at 176400 bytes a second. The assertion also protects
  // the reads at fixed header offsets below.
  ASSERT_GT(bytes.size(), 44 + 44100);
  // Canonical 44-byte header of 16-bit stereo at 44.1 kHz.
  EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
  EXPECT_EQ(bytes.mid(12, 4), QByteArray("fmt "));
  EXPECT_EQ(le32(bytes, 16), 16u);
  EXPECT_EQ(le32(bytes, 24), 44100u);
  EXPECT_EQ(bytes.mid(36, 4), QByteArray("data"));
  // The data chunk reaches exactly to the end of the file, which is what lets rms16 and the frame
  // count below simply skip 44 bytes.
  EXPECT_EQ(le32(bytes, 40), static_cast<uint32_t>(bytes.size() - 44));
  EXPECT_GT(rms16(bytes), 0.005) << "the recording is silent";

  const QString mp3 = wav.left(wav.size() - 4) + QStringLiteral(".mp3");
  EXPECT_EQ(r->Text6->Text(), mp3);
  EXPECT_TRUE(QFileInfo::exists(wav));
  const Decoded d = decode(mp3);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.rate, 44100);
  EXPECT_EQ(d.mode, MPG123_M_JOINT);
  EXPECT_EQ(d.bitrate, 224);
  // Four bytes a frame: two channels of two bytes.
  const off_t wavFrames = (bytes.size() - 44) / 4;
  EXPECT_LE(std::abs(static_cast<long>(d.frames - wavFrames)), 1152 + 1152);  // encoder delay and padding within a frame each side
  // The header the recorder shows is the one written.
  modMultimedia::ShowMp3Header(mp3);
  EXPECT_EQ(r->lblKhz->Caption(), QStringLiteral("44"));
  EXPECT_EQ(r->lblmode->Caption(), QStringLiteral("stereo"));
  EXPECT_EQ(r->lblbitrate->Caption(), QStringLiteral("224"));
  EXPECT_TRUE(r->Erbox->Caption().startsWith(QStringLiteral("Finished Encoding ")));
}

// Each row picks a format and a bitrate by list index and follows them into the file: indices 3
// and 11 must give 44100 Hz joint stereo at 224 kbit/s. The result is read twice, by mpg123 and by
// the recorder's own header display, which shows whole kHz and calls joint stereo just "stereo".
TEST_F(EncodeTest, ConfigurationReachesTheMp3Header) {
  struct Case {
    int format, bitrate;  // list indices
    int rate, channels;
    int mode;
    int kbps;
    const char *khz, *shown;
  } cases[] = {
      {3, 11, 44100, 2, MPG123_M_JOINT, 224, "44", "stereo"},
      {2, 8, 44100, 1, MPG123_M_MONO, 128, "44", "mono"},
      {4, 13, 48000, 2, MPG123_M_JOINT, 320, "48", "stereo"},
  };
  // Numbers the files, so that no row finds an MP3 of the row before and runs into the replace
  // question, for which no answer is queued.
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kbps);
    const QString wav = tempPath(QStringLiteral("tone%1.wav").arg(i++));
    const int frames = c.rate * 2;
    writeTone(wav, c.rate, c.channels, frames);
    r->cbxFormat->SetListIndex(c.format);
    r->Combo4->SetListIndex(c.bitrate);
    r->Check3->SetValue(1);
    encode(wav);
    const QString mp3 = ModWave::ChangeExtension(wav, QStringLiteral("mp3"));
    EXPECT_EQ(r->Erbox->Caption(), QStringLiteral("Finished Encoding ") + wav);
    EXPECT_EQ(r->Text6->Text(), mp3);
    EXPECT_FALSE(QFileInfo::exists(wav)) << "all encoded: the WAV goes";
    const Decoded d = decode(mp3);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.rate, c.rate);
    EXPECT_EQ(d.channels, c.channels);
    EXPECT_EQ(d.mode, c.mode);
    EXPECT_EQ(d.bitrate, c.kbps);
    EXPECT_LE(std::abs(static_cast<long>(d.frames - frames)), 2 * 1152);
    modMultimedia::ShowMp3Header(mp3);
    EXPECT_EQ(r->lblKhz->Caption(), QString::fromLatin1(c.khz));
    EXPECT_EQ(r->lblmode->Caption(), QString::fromLatin1(c.shown));
    EXPECT_EQ(r->lblbitrate->Caption(), QString::number(c.kbps));
    // The caption also tells whether an encoding runs: whileEncoding waits for "Stop Encoding", so
    // it has to change back.
    EXPECT_EQ(r->Command20->Caption(), QStringLiteral("Encode File"));
    EXPECT_TRUE(idleLook());
  }
}

// One frame of sound is far below the 1152 samples of an MP3 frame, yet the result must be a file
// that decodes.
TEST_F(EncodeTest, TinyWavIsOneChunkThenTheFlush) {
  const QString wav = tempPath(QStringLiteral("tiny.wav"));
  writeTone(wav, 44100, 2, 1);  // 4 data bytes
  // 44 header bytes and one stereo frame of 4 bytes; it confirms that the tone writer adds no
  // other chunks.
  ASSERT_EQ(QFileInfo(wav).size(), 48);
  r->Check3->SetValue(0);
  encode(wav);
  EXPECT_EQ(r->Erbox->Caption(), QStringLiteral("Finished Encoding ") + wav);
  const QString mp3 = tempPath(QStringLiteral("tiny.mp3"));
  EXPECT_GT(QFileInfo(mp3).size(), 0);
  EXPECT_TRUE(decode(mp3).ok);
}

TEST_F(EncodeTest, StopEncodingKeepsTheWavAndWhatWasEncoded) {
  const QString wav = tempPath(QStringLiteral("long.wav"));
  writeTone(wav, 44100, 2, 44100 * 10);
  r->Check3->SetValue(1);
  // Armed before encode(), which does not return until the encoding is over. The timer fires from
  // inside that call, and the nested click on the same button acts as the stop.
  whileEncoding([this] {
    EXPECT_FALSE(r->CmdStopRecording->isEnabled());
    EXPECT_FALSE(r->Picture7->isEnabled());
    r->Command20_Click();
  });
  encode(wav);
  // With no earlier MP3 under that name, a stopped encoding keeps its part and reports a finish.
  // When an old MP3 is being replaced, UnfinishedEncodingLeavesOnlyTheOldMp3 expects the old file
  // and "Encoding Cancelled" instead.
  EXPECT_EQ(r->Erbox->Caption(), QStringLiteral("Finished Encoding ") + wav);
  // Kept although Check3 asks for the WAV to go: that holds only for a complete encoding.
  EXPECT_TRUE(QFileInfo::exists(wav));
  const Decoded d = decode(tempPath(QStringLiteral("long.mp3")));
  EXPECT_GT(d.frames, 0);
  // Less than one second out of ten, so the stop took effect early.
  EXPECT_LT(d.frames, 44100);
  EXPECT_TRUE(idleLook());
}

TEST_F(EncodeTest, ExistingMp3IsReplacedOnlyAsTheUserSays) {
  const QString wav = tempPath(QStringLiteral("song.wav"));
  const QString mp3 = tempPath(QStringLiteral("song.mp3"));
  const QDir other(tempPath(QStringLiteral("other folder")));
  QDir().mkpath(other.path());
  struct Case {
    const char* name;
    int answer;
    const char* chosen;  // Save As answer (No), relative to "other folder"; nullptr: cancelled
    const char* written;  // where the MP3 goes, relative to "other folder"; nullptr: the default name
    bool encoded;
  } cases[] = {
      {"Yes replaces it", vbYes, nullptr, nullptr, true},
      {"No and a typed bare name", vbNo, "tune", "tune.mp3", true},
      {"No and an existing file the dialog confirmed", vbNo, "old.mp3", "old.mp3", true},
      {"No and a cancelled dialog", vbNo, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row writes its files anew, since an earlier row may have replaced them. The old MP3s
    // are plain text, so a target that decodes was really written.
    writeTone(wav, 44100, 2, 4410);
    writeFile(mp3, "old mp3");
    writeFile(other.filePath(QStringLiteral("old.mp3")), "old mp3");
    prompts->log.clear();
    prompts->messageAnswers.push_back(c.answer);
    // Queued only for No, because Yes opens no dialog and the unused answer would be left for the
    // next row. An empty path plays the cancelled dialog.
    if (c.answer == vbNo) prompts->fileAnswers.push_back({c.chosen ? other.filePath(QString::fromLatin1(c.chosen)) : QString(), 1});
    r->Check3->SetValue(0);
    encode(wav);
    ASSERT_GE(prompts->log.size(), 1u);
    EXPECT_EQ(prompts->log[0].text, mp3 + QStringLiteral(" already exists. Do you want to replace the file?"));
    const QString target = c.written ? other.filePath(QString::fromLatin1(c.written)) : mp3;
    if (c.encoded) {
      EXPECT_TRUE(decode(target).ok);
      EXPECT_EQ(r->Erbox->Caption(), QStringLiteral("Finished Encoding ") + wav);
    } else {
      EXPECT_EQ(r->Erbox->Caption(), QStringLiteral("Encoding Cancelled "));
      EXPECT_EQ(readFile(mp3), QByteArray("old mp3"));
    }
    if (c.answer == vbNo && c.written == nullptr) {
      EXPECT_EQ(readFile(mp3), QByteArray("old mp3"));
    }
    // The box ends on the default MP3 name in all rows, also where the MP3 went to the other
    // folder or nothing was encoded.
    EXPECT_EQ(r->Text6->Text(), mp3);
    EXPECT_TRUE(QFileInfo::exists(wav));
  }
}

TEST_F(EncodeTest, FailuresStopWithAMessageAndKeepTheWav) {
  const QString wav = tempPath(QStringLiteral("keep.wav"));
  r->Check3->SetValue(1);
  // An unwritable MP3 target: the chosen folder does not exist.
  writeTone(wav, 44100, 2, 44100);
  // The old MP3 is there to raise the replace question; answering No opens the dialog through
  // which the missing folder can be chosen.
  writeFile(tempPath(QStringLiteral("keep.mp3")), "x");
  prompts->messageAnswers.push_back(vbNo);
  prompts->fileAnswers.push_back({tempPath(QStringLiteral("gone/keep.mp3")), 1});
  encode(wav);
  EXPECT_TRUE(r->Erbox->Caption().startsWith(QStringLiteral("Encoding stopped: cannot write ") + tempPath(QStringLiteral("gone/keep.mp3"))))
      << r->Erbox->Caption().toStdString();
  EXPECT_TRUE(r->Erbox->Caption().endsWith(QStringLiteral("The WAV file was kept.")));
  EXPECT_TRUE(QFileInfo::exists(wav));
  // Only a failure leaves the WAV in the box, ready for another try; a finished encoding puts the
  // MP3 there.
  EXPECT_EQ(r->Text6->Text(), wav);
  EXPECT_TRUE(idleLook());

  // A WAV that shrinks under the encoder: the missing data are a read failure, not a finish.
  QFile::remove(tempPath(QStringLiteral("keep.mp3")));
  // About 700 KB, so that the encoder is still reading when the file is cut to 10000 bytes.
  writeTone(wav, 44100, 2, 44100 * 4);
  whileEncoding([wav] { QFile::resize(wav, 10000); });
  encode(wav);
  EXPECT_TRUE(r->Erbox->Caption().startsWith(QStringLiteral("Encoding stopped: cannot read ") + wav)) << r->Erbox->Caption().toStdString();
  EXPECT_TRUE(QFileInfo::exists(wav));
  EXPECT_TRUE(logTexts().last().startsWith(QStringLiteral("Encoding stopped")));

  // No encoder library.
  platform::lame::setLibraryName("libmp3lame-missing.so.0");
  // The library name stays changed until the fixture's TearDown sets it back, so this case comes
  // last.
  writeTone(wav, 44100, 2, 4410);
  encode(wav);
  EXPECT_EQ(r->Erbox->Caption(), QStringLiteral("Encoding library \"lame_enc.dll\" is not found...can't encode."));
  EXPECT_TRUE(QFileInfo::exists(wav));
  EXPECT_EQ(r->Command20->Caption(), QStringLiteral("Encode File"));
}

TEST_F(EncodeTest, ChecksBeforeEncoding) {
  struct Case {
    const char* box;
    const char* status;  // nullptr: the status line is left alone
  } cases[] = {
      {"", nullptr},
      {"song.mp3", nullptr},
      {"missing.wav", nullptr},  // no such file: the file box empties
  };
  // The status text set here must survive the click, which shows that no encoding began.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    r->SetStatus(QStringLiteral("before"));
    r->Text6->SetText(c.box[0] ? tempPath(QString::fromLatin1(c.box)) : QString());
    // The file exists, so it is turned down for being an MP3 and not for being absent.
    if (QString::fromLatin1(c.box) == QLatin1String("song.mp3")) writeFile(tempPath(QStringLiteral("song.mp3")), "x");
    r->Command20_Click();
    EXPECT_EQ(r->Erbox->Caption(), QStringLiteral("before"));
    EXPECT_TRUE(idleLook());
  }
  // Checks the last row, so missing.wav has to stay at the end of the table.
  EXPECT_TRUE(r->Text6->Text().isEmpty());
  // No quality chosen: told, nothing encoded; no bitrate: told, encoded at the encoder's default.
  const QString wav = tempPath(QStringLiteral("q.wav"));
  writeTone(wav, 44100, 2, 4410);
  r->Combo3->SetListIndex(-1);
  encode(wav);
  // The log is not cleared after the loop, so a count of one also proves that the three refusals
  // above were silent.
  ASSERT_EQ(prompts->count(platform::PromptRecord::Message), 1);
  EXPECT_EQ(prompts->log.back().text, QStringLiteral("You didn't select quality..."));
  EXPECT_FALSE(QFileInfo::exists(tempPath(QStringLiteral("q.mp3"))));
  // A quality is chosen again so that only the bitrate is missing.
  r->Combo3->SetListIndex(9);
  r->Combo4->SetListIndex(-1);
  r->Check3->SetValue(0);
  encode(wav);
  EXPECT_EQ(prompts->log.back().text, QStringLiteral("You didn't select Bitrate..."));
  EXPECT_TRUE(decode(tempPath(QStringLiteral("q.mp3"))).ok);
}

TEST_F(EncodeTest, AutoEncodeWaitsTwoSecondsThenEncodes) {
  const QString wav = tempPath(QStringLiteral("auto.wav"));
  writeTone(wav, 44100, 2, 4410);
  r->Check2->SetValue(1);
  r->Check3->SetValue(0);
  r->Text6->SetText(wav);
  // Measured on the virtual clock, so the check is of the program's own time.
  const double t0 = platform::virtualclock::now();
  r->AutoEncode();
  EXPECT_GE(platform::virtualclock::now() - t0, 2.0);
  EXPECT_TRUE(decode(tempPath(QStringLiteral("auto.mp3"))).ok);
  EXPECT_TRUE(r->Label8->Caption().isEmpty());
  EXPECT_TRUE(idleLook());
}

TEST_F(EncodeTest, UnloadDuringAnEncodingEndsIt) {
  const QString wav = tempPath(QStringLiteral("long.wav"));
  writeTone(wav, 44100, 2, 44100 * 10);
  r->Text6->SetText(wav);
  // The form is unloaded while its own click handler is still running further up the stack. After
  // that r must not be used, hence the static Record calls below.
  whileEncoding([] { Record::unloadForm(); });
  r->Command20_Click();
  EXPECT_FALSE(Record::isLoaded());
  EXPECT_TRUE(QFileInfo::exists(wav));
}

// Drives the encoder layer without the recorder. One configuration is completed step by step, so
// each call gets past the check that stopped the one before, and the stream is then taken through
// its life: open, encode, flush, close.
TEST(LameLayer, ResultCodesAndConfigurationChecks) {
  using namespace platform::lame;
  EXPECT_EQ(modLAME::LameErrorText(0), QStringLiteral("No Error"));
  EXPECT_EQ(modLAME::LameErrorText(5), QStringLiteral("Buffer too small"));
  EXPECT_TRUE(modLAME::LameErrorText(6).isEmpty());
  BE_CONFIG cfg{};
  uint32_t samples = 0, size = 0;
  HBE_STREAM h = 0;
  EXPECT_EQ(beInitStream(&cfg, &samples, &size, &h), BE_ERR_INVALID_FORMAT);
  cfg.dwConfig = BE_CONFIG_LAME;
  cfg.dwStructVersion = 1;
  cfg.dwStructSize = sizeof(BE_CONFIG);
  EXPECT_EQ(beInitStream(&cfg, &samples, &size, &h), BE_ERR_INVALID_FORMAT_PARAMETERS);  // rate 0
  cfg.dwSampleRate = 44100;
  cfg.nMode = BE_MP3_MODE_MONO;
  cfg.dwBitrate = 64;
  ASSERT_EQ(beInitStream(&cfg, &samples, &size, &h), BE_ERR_SUCCESSFUL);
  // One MPEG-1 Layer III frame of a single channel, the most that one encode call accepts.
  EXPECT_EQ(samples, 1152u);
  // One sample more than a chunk, so the oversized call below still points at memory that exists.
  std::vector<int16_t> in(samples + 1, 0);
  std::vector<uint8_t> out(size);
  uint32_t n = 0;
  EXPECT_EQ(beEncodeChunk(h, samples + 1, in.data(), out.data(), &n), BE_ERR_BUFFER_TOO_SMALL);
  // The refused call did no harm to the stream: the same handle goes on to encode a proper chunk.
  EXPECT_EQ(beEncodeChunk(h, samples, in.data(), out.data(), &n), BE_ERR_SUCCESSFUL);
  // Flushes what the encoder still holds, so it must come before the close and must yield bytes.
  EXPECT_EQ(beDeinitStream(h, out.data(), &n), BE_ERR_SUCCESSFUL);
  EXPECT_GT(n, 0u);
  EXPECT_EQ(beCloseStream(h), BE_ERR_SUCCESSFUL);
  EXPECT_EQ(beCloseStream(h), BE_ERR_INVALID_HANDLE);
  // A closed handle is refused even when there are no samples to encode.
  EXPECT_EQ(beEncodeChunk(h, 0, in.data(), out.data(), &n), BE_ERR_INVALID_HANDLE);
}
