#pragma once
// The recorder's layer over the multimedia command strings: open, play, pause, resume, stop and
// close a device by alias, length and position queries, the "MCI" entry of "system.ini", and
// the MP3 header fields shown in the recorder window.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace modMultimedia {

// Every command the recorder sends goes through here; while a list is set, each command is
// appended to it as sent (tests read the trace).
uint32_t Send(const QString& command, QString* reply = nullptr);
inline QStringList* CommandTrace = nullptr;

inline const QString Success = QStringLiteral("Success");

// Command operations: "Success", or the device's error text.
QString OpenMedia(int32_t hwnd, const QString& alias, const QString& fileName, const QString& deviceType);
QString PlayMedia(const QString& alias, QString& from, QString& to);
QString PauseMedia(const QString& alias);
QString ResumeMedia(const QString& alias);
QString StopMedia(const QString& alias);
QString CloseMedia(const QString& alias);
QString CloseCapture(const QString& capturePath);
QString CloseAllMedia();

// Queries: the reply's value, -1 when the query failed.
int32_t GetLengthFrames(const QString& alias);
int32_t GetLengthMs(const QString& alias);
int32_t GetPosition(const QString& alias);
// Frames per second; empty when the length in milliseconds is 0 (the division fails).
bool GetFramesPerSecond(const QString& alias, int32_t& result);
bool IsMediaAtEnd(const QString& alias, int32_t& length);

// Paths have no short form here, and a whole path is never cut: the path itself.
QString GetShortPath(const QString& path);
QString ReadMciEntry(const QString& key);
void WriteMciEntry(const QString& key, const QString& value);
// Fields of the first four bytes taken as an MPEG audio frame header.
struct Mp3Header {
  QString khz;  // empty: leave the label as it is
  QString mode;
  QString bitrate;
};
Mp3Header DecodeMp3Header(const unsigned char bytes[4]);
// Writes Record's lblKhz, lblmode and lblbitrate; false (nothing written) when the file cannot
// be read.
bool ShowMp3Header(const QString& path);

// The text a command result gets: "Success" for 0, else the error text.
QString ResultText(uint32_t code);

}  // namespace modMultimedia
