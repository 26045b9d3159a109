#pragma once
// General helpers: folders and the reading of typed numbers.
#include <QString>
#include <cstdint>
#include <optional>

namespace modGeneral {

// True when the path names an existing entry, file or folder.
bool FolderExists(const QString& path);

// The leading decimal number of a text: blanks anywhere are ignored; an optional sign, digits,
// an optional point with digits and an optional exponent; reading stops at the first other
// character. No number gives 0 (and *found false).
double Val(const QString& text, bool* found = nullptr);
double Val(const char* text, size_t length, bool* found = nullptr);

// Rounds to the nearest integer, halves to the even neighbour.
double RoundHalfEven(double v);

// Val rounded half-to-even as a 16-bit integer; empty when it does not fit in 16 bits.
std::optional<int16_t> ValToInt16(const QString& text);
std::optional<int16_t> ValToInt16(const char* text, size_t length);

}  // namespace modGeneral
