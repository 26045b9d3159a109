#pragma once
// Every settings key the program reads, declared once with its kind, default and range, and the
// one place that reads them: a stored value that is missing or outside its range reads as the
// default, so no window has to clamp what it reads.
#include <QString>
#include <cstdint>
#include <optional>

namespace platform {

// The program's settings keys, one for each row of the table in SettingKeys.cpp and in its order
// (a check there fails to compile when the two part). The readers and the writer below take only
// these, so a misspelled key does not compile; the key's text lives in the table alone.
namespace keys {
enum Key : uint8_t {
  // Program-wide
  SoundFont, Devices, Intrumentval, Intrumentval2, InstName, PlayingPosition, LineHeight, XPInterface,
  // Main window
  Form1Left, Form1Top, Form1Width, Form1Height, Percussion, CopyonlyOneTrack, NumBytes,
  // Setup toolbar
  Form3Left, Form3Top, Form3,
  // Editing toolbar
  Form2Left, Form2Top, Notes, Repeat, Beats, Spaces,
  // Synthesizer keyboard window
  FormSLeft, FormSTop, FormSWidth, FormSHeight, Keyfile, Volume,
  // Recorder
  RecordLeft, RecordTop, Autoencode, DeleteWAV, ShowNotePosition, MP3Quality, MP3Bitrate, WAVFormat, MixerProgram,
  // Wizard
  ShowTips, WizLeft, WizTop
};
// The number of keys. Not a key itself, so no reader or writer takes it; a key added after
// WizTop must move it on (the table's size check in SettingKeys.cpp fails to compile until then).
inline constexpr int End = WizTop + 1;
}  // namespace keys

using SettingKeyId = keys::Key;

enum class SettingKind { Text, Number, Flag };

// Geometry ranges are checked against the area of all screens when the key is read.
enum class SettingRange { Any, Fixed, ScreenX, ScreenY, ScreenWidth, ScreenHeight };

struct SettingKey {
  SettingKeyId id;
  const char* name;
  SettingKind kind;
  const char* defaultText;  // nullptr: the reader passes the default (it depends on the screen or window)
  SettingRange range = SettingRange::Any;
  double min = 0, max = 0;  // SettingRange::Fixed
  double unit = 1;          // stored units per pixel for the screen ranges (15 for twips)
  const char* writtenAs = nullptr;  // the spelling the program writes, where it is not `name`
};

// The declaration of a key.
const SettingKey& settingKey(SettingKeyId key);

// Whether the key has a stored value (under any spelling: names are compared without case).
bool settingStored(SettingKeyId key);

// The stored text, or the default (the declared one unless `def` is given) when missing; a
// number key whose text is a number outside its range also reads as the default.
QString settingText(SettingKeyId key, const std::optional<QString>& def = std::nullopt);

// A number key: missing, or a number outside the range, gives the default; a stored text that is
// no number gives nothing, so the caller keeps what it has.
std::optional<double> settingNumber(SettingKeyId key, std::optional<double> def = std::nullopt);

// settingNumber rounded to a whole number, halves to the even neighbour (a stored 8.5 reads as 8).
std::optional<int32_t> settingInt(SettingKeyId key, std::optional<double> def = std::nullopt);

// A flag key ("True"/"False" or a number): missing gives the default; a text that is neither
// keeps `current`.
bool settingFlag(SettingKeyId key, bool current, std::optional<bool> def = std::nullopt);

// Writes a key under the program's settings identity. Every read sees the write at once; the
// writes are saved together at the next idle turn of the event loop and at the program's end.
void saveSetting(SettingKeyId key, const QString& value);

// Whether a number lies in the key's range (screen ranges against the screens' area now).
bool settingInRange(const SettingKey& key, double value);

}  // namespace platform
