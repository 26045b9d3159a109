#pragma once
// The recorder on top of the composer on scripted MIDI devices, with the multimedia commands it
// sends traced, and small WAV and MIDI files made on the spot.
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <cmath>
#include <sndfile.h>
#include <vector>

#include "platform/Lame.h"
#include "platform/SettingKeys.h"
#include "recorder/ModWave.h"
#include "recorder/modLAME.h"
#include "platform/Mci.h"
#include "platform/Prompts.h"
#include "recorder/Record.h"
#include "recorder/modMultimedia.h"
#include "tests/core/play_fixture.h"

class RecorderTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    modMultimedia::CommandTrace = &trace;
    r = Record::instance();
    r->Check2->SetValue(0);  // no auto-encoding unless a test asks for it
    trace.clear();
  }
  void TearDown() override {
    modMultimedia::CommandTrace = nullptr;
    platform::mciSendString(QStringLiteral("close all"));
    platform::lame::setLibraryName("libmp3lame.so.0");
    PlayTest::TearDown();
  }

  // Timed log entries without their time of day.
  QStringList logTexts() const {
    QStringList out;
    for (const QString& line : r->RecordingLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
      const int at = line.indexOf(QStringLiteral("  "));
      out << (at >= 0 ? line.mid(at + 2) : line);
    }
    return out;
  }
  bool idleLook() const {
    return !r->CmdrecordSNG->isHidden() && r->CmdStopRecording->isHidden() && r->Command20->isEnabled() &&
           r->Picture7->isEnabled();
  }
  QString songs(const QString& name) const { return Module1::SongsFolder + QLatin1Char('/') + name; }
  // The texts of the message boxes shown so far.
  QStringList messages() const {
    QStringList out;
    for (const auto& p : prompts->log)
      if (p.kind == platform::PromptRecord::Message) out << p.text;
    return out;
  }
  // Runs fn once, from the encoding loop's pumping, as soon as an encoding runs.
  void whileEncoding(std::function<void()> fn) {
    auto* t = new QTimer(r);
    t->setInterval(0);
    QObject::connect(t, &QTimer::timeout, t, [this, t, fn] {
      if (r->Command20->Caption() != QLatin1String("Stop Encoding")) return;
      t->stop();
      t->deleteLater();
      fn();
    });
    t->start();
  }

  // A WAV of a 441 Hz tone (16-bit PCM).
  static void writeTone(const QString& path, int rate, int channels, int frames, double amplitude = 0.5) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> buf(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c)
        buf[static_cast<size_t>(i * channels + c)] = static_cast<float>(amplitude * std::sin(2 * M_PI * 441.0 * i / rate));
    sf_writef_float(f, buf.data(), frames);
    sf_close(f);
  }

  // A one-track MIDI file: `notes` quarter notes at 120 beats a minute.
  static QByteArray midiFile(int notes) {
    QByteArray track;
    auto delta = [&track](uint32_t v) {
      QByteArray b;
      b.prepend(static_cast<char>(v & 0x7F));
      while ((v >>= 7) != 0) b.prepend(static_cast<char>((v & 0x7F) | 0x80));
      track += b;
    };
    for (int i = 0; i < notes; ++i) {
      delta(0);
      track += QByteArray("\x90\x3C\x64", 3);
      delta(480);
      track += QByteArray("\x80\x3C\x00", 3);
    }
    delta(0);
    track += QByteArray("\xFF\x2F\x00", 3);
    QByteArray out("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 14);
    out += "MTrk";
    const auto n = static_cast<uint32_t>(track.size());
    out += static_cast<char>(n >> 24);
    out += static_cast<char>(n >> 16);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n);
    return out + track;
  }

  Record* r = nullptr;
  QStringList trace;
};
