#pragma once
// Keyboard schemes and computer keys, as plain functions: the *.key file (44 lines, CR LF, one
// character each, in code page 1252), the letter patterns that match typed characters, and the
// virtual-key codes of a US layout for a physical key.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <Qt>
#include <cstdint>

namespace KeyScheme {

constexpr int Lines = 44;
// The largest scheme file read: 44 one-letter lines with CR LF are 132 bytes, and the one box
// that takes its whole line leaves room for a long one. Larger files are refused unread.
constexpr qint64 MaxFileBytes = 64 * 1024;
inline const char* const MaxFileText = "64 KB";

// The design letters of keys 0 to 43.
QStringList DesignLetters();

// Code page 1252: a character code 0..255 and back (characters outside the page give '?').
QChar CharOfCode(int code);
int CodeOfChar(QChar c);

// The file's bytes for the 44 box texts, each trimmed of blanks.
QByteArray Write(const QStringList& boxes);
// The lines a reader gets for boxes 0..43: a line ends at CR LF, CR or LF; once the file has
// ended every further box gets the last line read (none read: empty).
QStringList Read(const QByteArray& bytes);

// Whether `text` matches `pattern` as a whole: "?" one character, "*" any run, "#" one digit,
// "[...]" one of a list (ranges a-z, a leading "!" negates); other characters match themselves.
// A pattern that is not well formed (an unclosed "[") matches nothing.
bool Like(const QString& text, const QString& pattern);

// The virtual-key code (US layout) of a physical key: from its X11 key code (the native scan
// code) when there is one, else from the Qt key and the keypad modifier. 0 when unknown.
int VirtualKey(uint32_t nativeScanCode, int qtKey, Qt::KeyboardModifiers mods);

}  // namespace KeyScheme
