/*
 * Reads numbers from typed text and tests whether a path exists. Val filters the text through a
 * small state machine into a clean string and leaves the conversion to strtod. The 16-bit variants
 * pass its result through toInt16, which rounds first and then checks the range.
 */
#include "core/modGeneral.h"

#include <QByteArray>
#include <QFileInfo>
#include <cmath>
#include <cstdlib>
#include <string>

namespace modGeneral {

bool FolderExists(const QString& path) {
  if (path.isEmpty()) return false;
  return QFileInfo::exists(path);
}

double Val(const char* text, size_t length, bool* found) {
  // Collect the number's characters, skipping blanks, until the first character that cannot
  // continue it.
  std::string s;
  s.reserve(32);
  enum { Sign, Int, Frac, ExpSign, Exp } state = Sign;
  bool digits = false, expDigits = false;
  size_t expStart = 0;
  for (size_t i = 0; i < length; ++i) {
    const char ch = text[i];
    if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') continue;
    const bool digit = ch >= '0' && ch <= '9';
    // This state lasts for one non-blank character; anything but a sign falls through and is read
    // as a digit or point.
    if (state == Sign) {
      state = Int;
      if (ch == '+' || ch == '-') {
        s += ch;
        continue;
      }
    }
    if (state == Int) {
      if (digit) {
        digits = true;
        s += ch;
        continue;
      }
      if (ch == '.') {
        state = Frac;
        s += ch;
        continue;
      }
    } else if (state == Frac) {
      if (digit) {
        digits = true;
        s += ch;
        continue;
      }
    } else if (state == ExpSign) {
      state = Exp;
      if (ch == '+' || ch == '-') {
        s += ch;
        continue;
      }
    }
    if (state == Exp) {
      if (digit) {
        expDigits = true;
        if (s.size() < 4096) s += ch;
        continue;
      }
      break;
    }
    if ((state == Int || state == Frac) && digits && (ch == 'e' || ch == 'E' || ch == 'd' || ch == 'D')) {
      expStart = s.size();
      // A "d" exponent is stored as "e", the letter strtod understands, so "1d3" gives 1000. The
      // digits test above means that "e5" is no number.
      s += 'e';
      state = ExpSign;
      continue;
    }
    break;
    // Very long digit runs are kept: strtod handles them and saturates to infinity.
  }
  if (!digits) {
    if (found) *found = false;
    return 0.0;
  }
  if ((state == ExpSign || state == Exp) && !expDigits) s.resize(expStart);  // "1e" reads as 1
  if (found) *found = true;
  return std::strtod(s.c_str(), nullptr);
}

double Val(const QString& text, bool* found) {
  const QByteArray b = text.toLatin1();
  return Val(b.constData(), static_cast<size_t>(b.size()), found);
}

double RoundHalfEven(double v) { return std::nearbyint(v); }  // the default rounding mode is to even

static std::optional<int16_t> toInt16(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  const double r = RoundHalfEven(v);
  // Tested after rounding: 32767.4 becomes 32767 and fits, while 32767.5 goes to the even 32768
  // and is refused.
  if (r < -32768.0 || r > 32767.0) return std::nullopt;
  return static_cast<int16_t>(r);
}

std::optional<int16_t> ValToInt16(const QString& text) { return toInt16(Val(text)); }

std::optional<int16_t> ValToInt16(const char* text, size_t length) { return toInt16(Val(text, length)); }

}  // namespace modGeneral
