/*
 * Supports the keyboard scheme: a fixed number of key texts with defaults, saved and loaded as
 * code page 1252 lines, a wildcard matcher and a map from key events to Windows virtual-key codes.
 * Write and Read share CharOfCode and CodeOfChar through the kHigh table and agree on the count
 * Lines, so a key is known by its position in the list. Like and VirtualKey keep no state and do
 * not depend on the saved scheme.
 */
#include "synth/KeyScheme.h"

#include <array>

namespace KeyScheme {

QStringList DesignLetters() {
  // Lines must match the number of letters: a larger value would leave null pointers, a smaller
  // one would not compile. G, H and J stand twice, so a letter alone does not give its position.
  static const char* const letters[Lines] = {
      "Z", "S", "X", "D", "C", "V", "G", "B", "H", "N", "J", "M",  //
      ",", "F", "G", "H", "J", "K", "L", ":", "\"", "Q", "W", "E",  //
      "R", "T", "Y", "U", "I", "O", "P", "{", "}", "1", "2", "3",   //
      "4", "5", "6", "7", "8", "9", "0", "]"};
  QStringList out;
  for (const char* l : letters) out << QString::fromLatin1(l);
  return out;
}

namespace {
// 0x80..0x9F of code page 1252; 0 where the page has no character.
const std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

QChar CharOfCode(int code) {
  code &= 0xFF;
  if (code >= 0x80 && code <= 0x9F) {
    const char16_t c = kHigh[static_cast<size_t>(code - 0x80)];
    // A code without a character maps to the control character of the same number, so it survives
    // reading and writing: 0x81 becomes U+0081 and goes back to 0x81, while 0x80 becomes the euro
    // sign.
    return c ? QChar(c) : QChar(static_cast<char16_t>(code));
  }
  return QChar(static_cast<char16_t>(code));
}

int CodeOfChar(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
  // The zero entries cannot match here, because U+0000 has already returned above.
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == u) return static_cast<int>(0x80 + i);
  if (u >= 0x80 && u <= 0x9F) return u;
  return '?';
}

QByteArray Write(const QStringList& boxes) {
  QByteArray out;
  for (int i = 0; i < Lines; ++i) {
    // Boxes that are absent give empty lines and surplus ones are dropped, so the output has
    // exactly Lines lines. Trimming means blanks around a key text are not kept.
    const QString t = i < boxes.size() ? boxes[i].trimmed() : QString();
    for (QChar c : t) out.append(static_cast<char>(CodeOfChar(c)));
    out.append("\r\n");
  }
  return out;
}

QStringList Read(const QByteArray& bytes) {
  QStringList out;
  QString last;
  int pos = 0;
  const int n = static_cast<int>(bytes.size());
  for (int i = 0; i < Lines; ++i) {
    // Once the bytes run out, the last line read fills the remaining places: "A", CR LF, "B" gives
    // A, B, B and so on. Empty input gives empty texts throughout.
    if (pos < n) {
      QString line;
      while (pos < n && bytes[pos] != '\r' && bytes[pos] != '\n') line += CharOfCode(static_cast<uint8_t>(bytes[pos++]));
      // CR, LF or the pair ends one line, so files with any of these endings load alike.
      if (pos < n && bytes[pos] == '\r') ++pos;
      if (pos < n && bytes[pos] == '\n') ++pos;
      last = line;
    }
    out << last;
  }
  return out;
}

namespace {
// Matches text[ti..] against pattern[pi..]; -1 when the pattern is not well formed.
int likeFrom(const QString& text, int ti, const QString& pat, int pi) {
  while (pi < pat.size()) {
    const QChar p = pat[pi];
    if (p == QLatin1Char('*')) {
      // Tries the star with zero characters first, then one more each time, up to the whole
      // remaining text. For "abc" against "*c" the match comes at k = 2. A malformed rest of the
      // pattern ends the search at once.
      for (int k = ti; k <= text.size(); ++k) {
        const int r = likeFrom(text, k, pat, pi + 1);
        if (r != 0) return r;
      }
      return 0;
    }
    if (p == QLatin1Char('[')) {
      const int close = pat.indexOf(QLatin1Char(']'), pi + 1);
      // Tested before the end of the text, so an unclosed bracket reached there still counts as
      // malformed.
      if (close < 0) return -1;
      if (ti >= text.size()) return 0;
      QString list = pat.mid(pi + 1, close - pi - 1);
      bool negate = false;
      if (list.startsWith(QLatin1Char('!'))) {
        negate = true;
        list.remove(0, 1);
      }
      const QChar c = text[ti];
      bool in = false;
      for (int k = 0; k < list.size(); ++k) {
        // A hyphen makes a range only with a character on both sides; first or last in the list it
        // stands for itself, as in "[a-]".
        if (k + 2 < list.size() && list[k + 1] == QLatin1Char('-')) {
          if (c >= list[k] && c <= list[k + 2]) in = true;
          k += 2;
        } else if (list[k] == c) {
          in = true;
        }
      }
      // One test serves both forms: a plain list fails when the character is absent, a negated one
      // when it is present. "[]" therefore matches no character, and "[!]" takes any one.
      if (in == negate) return 0;
      ++ti;
      pi = close + 1;
      continue;
    }
    if (ti >= text.size()) return 0;
    const QChar c = text[ti];
    // Any character will do; the length test above has made sure there is one.
    if (p == QLatin1Char('?')) {
    } else if (p == QLatin1Char('#')) {
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
    } else if (p != c) {
      return 0;
    }
    ++ti;
    ++pi;
  }
  // The whole text must be used up, so "ab" does not match "a".
  return ti == text.size() ? 1 : 0;
}
}  // namespace

// A malformed pattern (-1) counts as no match, so callers cannot tell the two apart.
bool Like(const QString& text, const QString& pattern) { return likeFrom(text, 0, pattern, 0) == 1; }

int VirtualKey(uint32_t scan, int qtKey, Qt::KeyboardModifiers mods) {
  // A native code decides alone: the key's place counts, not the letter the active layout gives
  // it. An unlisted code returns 0 without trying qtKey.
  if (scan != 0) {
    // X11 key codes of the evdev keyboard (Linux key number + 8), by their place on a US board.
    static const char row1[] = "1234567890";
    // Virtual-key codes of digits and letters equal their ASCII codes, so the characters serve as
    // results: code 10 gives '1' (49), code 24 gives 'Q' (81).
    if (scan >= 10 && scan <= 19) return row1[scan - 10];
    static const char rowQ[] = "QWERTYUIOP";
    if (scan >= 24 && scan <= 33) return rowQ[scan - 24];
    static const char rowA[] = "ASDFGHJKL";
    if (scan >= 38 && scan <= 46) return rowA[scan - 38];
    static const char rowZ[] = "ZXCVBNM";
    if (scan >= 52 && scan <= 58) return rowZ[scan - 52];
    switch (scan) {
      case 9: return 27;    // Escape
      case 20: return 189;  // - _
      case 21: return 187;  // = +
      case 22: return 8;    // Backspace
      case 23: return 9;    // Tab
      case 34: return 219;  // [ {
      case 35: return 221;  // ] }
      case 36: return 13;   // Return
      // Left and right modifiers share one code, so the side pressed is lost.
      case 37: case 105: return 17;  // Control
      case 47: return 186;  // ; :
      case 48: return 222;  // ' "
      case 49: return 192;  // ` ~
      case 50: case 62: return 16;  // Shift
      case 51: return 220;  // \ |
      case 59: return 188;  // , <
      case 60: return 190;  // . >
      case 61: return 191;  // / ?
      case 63: return 106;  // keypad *
      case 64: case 108: return 18;  // Alt
      case 65: return 32;   // space
      case 66: return 20;   // Caps Lock
      // The digit pad gives its number codes whatever the Num Lock state, which is not looked at
      // here.
      case 79: return 103; case 80: return 104; case 81: return 105;  // keypad 7 8 9
      case 82: return 109;  // keypad -
      case 83: return 100; case 84: return 101; case 85: return 102;  // keypad 4 5 6
      case 86: return 107;  // keypad +
      case 87: return 97; case 88: return 98; case 89: return 99;  // keypad 1 2 3
      case 90: return 96;   // keypad 0
      case 91: return 110;  // keypad .
      case 104: return 13;  // keypad Enter
      case 106: return 111;  // keypad /
      case 110: return 36;  // Home
      case 111: return 38;  // Up
      case 112: return 33;  // Page Up
      case 113: return 37;  // Left
      case 114: return 39;  // Right
      case 115: return 35;  // End
      case 116: return 40;  // Down
      case 117: return 34;  // Page Down
      case 118: return 45;  // Insert
      case 119: return 46;  // Delete
      default: break;
    }
    if (scan >= 67 && scan <= 76) return static_cast<int>(112 + scan - 67);  // F1..F10
    // F11 and F12 do not follow F10 in the native numbering, so the range above cannot cover them.
    if (scan == 95) return 122;
    if (scan == 96) return 123;
    return 0;
  }
  // No native code (a synthetic event): the key as a US layout gives it.
  const bool keypad = mods.testFlag(Qt::KeypadModifier);
  // Qt's digit keys also have ASCII values and pass unchanged; from the keypad they move to 96 and
  // up, so 5 gives 101.
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return keypad ? 96 + (qtKey - Qt::Key_0) : qtKey;
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;
  switch (qtKey) {
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    // A shifted character goes back to the key that carries it on a US board: '!' gives 49, the
    // code of '1'.
    case Qt::Key_Exclam: return 49; case Qt::Key_At: return 50; case Qt::Key_NumberSign: return 51;
    case Qt::Key_Dollar: return 52; case Qt::Key_Percent: return 53; case Qt::Key_AsciiCircum: return 54;
    case Qt::Key_Ampersand: return 55; case Qt::Key_ParenLeft: return 57; case Qt::Key_ParenRight: return 48;
    case Qt::Key_Asterisk: return keypad ? 106 : 56;
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma: case Qt::Key_Less: return 188;
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Greater: return 190;
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 222;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Left: return 37; case Qt::Key_Up: return 38; case Qt::Key_Right: return 39; case Qt::Key_Down: return 40;
    case Qt::Key_Home: return 36; case Qt::Key_End: return 35; case Qt::Key_Insert: return 45; case Qt::Key_Delete: return 46;
    default: break;
  }
  // Qt numbers these keys in sequence, so F1 gives 112 and F12 gives 123, as in the native branch.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return 112 + (qtKey - Qt::Key_F1);
  return 0;
}

}  // namespace KeyScheme
