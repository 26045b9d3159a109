#pragma once
// Every settings key the program reads, declared once with its kind, default and range, and the
// one place that reads them: a stored value that is missing or outside its range reads as the
// default, so no window has to clamp what it reads.
#include <QString>
#include <cstdint>
#include <optional>

namespace platform {

enum class SettingKind { Text, Number, Flag };

// Geometry ranges are checked against the area of all screens when the key is read.
enum class SettingRange { Any, Fixed, ScreenX, ScreenY, ScreenWidth, ScreenHeight };

struct SettingKey {
  const char* name;
  SettingKind kind;
  const char* defaultText;  // nullptr: the reader passes the default (it depends on the screen or window)
  SettingRange range = SettingRange::Any;
  double min = 0, max = 0;  // SettingRange::Fixed
  double unit = 1;          // stored units per pixel for the screen ranges (15 for twips)
};

// The declaration of a key (names compared without regard to case), or null.
const SettingKey* settingKey(const QString& name);

// Whether the key has a stored value.
bool settingStored(const QString& name);

// The stored text, or the default (the declared one unless `def` is given) when missing; a
// number key whose text is a number outside its range also reads as the default.
QString settingText(const QString& name, const std::optional<QString>& def = std::nullopt);

// A number key: missing, or a number outside the range, gives the default; a stored text that is
// no number gives nothing, so the caller keeps what it has.
std::optional<double> settingNumber(const QString& name, std::optional<double> def = std::nullopt);

// settingNumber rounded to a whole number, halves to the even neighbour (a stored 8.5 reads as 8).
std::optional<int32_t> settingInt(const QString& name, std::optional<double> def = std::nullopt);

// A flag key ("True"/"False" or a number): missing gives the default; a text that is neither
// keeps `current`.
bool settingFlag(const QString& name, bool current, std::optional<bool> def = std::nullopt);

// Writes a key under the program's settings identity (written through at once).
void saveSetting(const QString& name, const QString& value);

// Whether a number lies in the key's range (screen ranges against the screens' area now).
bool settingInRange(const SettingKey& key, double value);

}  // namespace platform
