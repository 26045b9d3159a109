#pragma once
// Asks the desktop to open things: a web address, a mail link, a help file, the sound mixer. Tests install a
// recorder that keeps the requests instead of starting programs.
#include <QString>
#include <QStringList>

namespace platform::shell {

// Opens the address (a web address, "mailto:..." or a file path) with the desktop's program
// for it. Returns whether the request was handed on.
bool open(const QString& address);

// Opens a document (a help file) with the desktop's program for its type. False, with nothing
// started, when the file is missing or the desktop names no program for its type.
bool openDocument(const QString& path);

// "mailto:" + address + "?subject=" + subject + "&body=" + body, with subject and body
// percent-encoded, so blanks, "&", "#" and "?" in them reach the mail program as written.
QString mailLink(const QString& address, const QString& subject, const QString& body);

// Starts the system's sound mixer: `configured` when it is given, else the first of a short list
// of mixer programs found on the path. Started directly, never through a shell.
struct MixerResult {
  bool started = false;
  QString program;  // the program started, or what was looked for ("a, b or c")
};
MixerResult openMixer(const QString& configured);
QStringList mixerCandidates();

// While installed, requests are recorded here and nothing is started.
struct Recorder {
  QStringList requests;
};
Recorder& installRecorder();
Recorder* recorder();  // the installed recorder, or nullptr
void removeRecorder();

}  // namespace platform::shell
