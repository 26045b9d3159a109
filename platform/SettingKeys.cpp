/*
 * Turns a key constant into a table row and lets that row decide what a stored text means. The
 * constant doubles as the row's index, which the compile-time checks after the table guarantee. A
 * read works out its fallback, asks whether a value is stored, and only then interprets the text:
 * numbers go through parseNumber and settingInRange, flags through settingToBool with no range
 * check. Nothing is cached here, so a read reflects the settings store and the screens as they are
 * at that moment.
 */
#include "platform/SettingKeys.h"

#include "platform/Product.h"
#include "platform/Settings.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <type_traits>

namespace platform {
namespace {

using K = SettingKind;
using R = SettingRange;
namespace k = keys;

// Screen limits are computed in pixels and multiplied by this before the comparison, so a stored
// left of 1500 stands for pixel 100.
constexpr double kTwips = 15;

// One table for the whole program, grouped by the window that owns the keys. A key is read under
// `name` and written under `writtenAs` where that is given (the two differ in case only).
constexpr SettingKey kKeys[] = {
    // Program-wide
    {k::SoundFont, "SoundFont", K::Text, ""},
    {k::Devices, "Devices", K::Number, "-1", R::Fixed, -1, 255},
    {k::Intrumentval, "Intrumentval", K::Number, "24", R::Fixed, 0, 127},
    {k::Intrumentval2, "Intrumentval2", K::Number, "128", R::Fixed, 128, 174},
    {k::InstName, "Inst Name", K::Text, "Nylon Guitar"},
    {k::PlayingPosition, "Playing position", K::Flag, "True"},
    {k::LineHeight, "Line_Height", K::Number, "8", R::Fixed, 4, 16},
    {k::XPInterface, "XPInterface", K::Flag, "True"},

    // Main window
    {k::Form1Left, "form1 left", K::Number, "100", R::ScreenX, 0, 0, kTwips},
    {k::Form1Top, "form1 top", K::Number, "200", R::ScreenY, 0, 0, kTwips},
    {k::Form1Width, "form1 width", K::Number, nullptr, R::ScreenWidth, 0, 0, kTwips, "form1 Width"},
    {k::Form1Height, "form1 Height", K::Number, nullptr, R::ScreenHeight, 0, 0, kTwips},
    {k::Percussion, "Percussion", K::Flag, "True"},
    {k::CopyonlyOneTrack, "CopyonlyOneTrack", K::Flag, "False"},
    {k::NumBytes, "NumBytes", K::Number, "10000", R::Fixed, 0, 16 * 1024 * 1024},

    // Setup toolbar
    {k::Form3Left, "form3 left", K::Number, nullptr, R::ScreenX, 0, 0, kTwips},
    {k::Form3Top, "form3 top", K::Number, nullptr, R::ScreenY, 0, 0, kTwips},
    {k::Form3, "Form3", K::Flag, "True"},

    // Editing toolbar
    {k::Form2Left, "form2 left", K::Number, nullptr, R::ScreenX, 0, 0, kTwips},
    {k::Form2Top, "form2 top", K::Number, nullptr, R::ScreenY, 0, 0, kTwips},
    {k::Notes, "Notes", K::Number, "60", R::Fixed, 0, 99},
    {k::Repeat, "Repeat", K::Number, "12", R::Fixed, 0, 99},
    {k::Beats, "Beats", K::Number, "12", R::Fixed, 0, 99},
    {k::Spaces, "Spaces", K::Number, "1", R::Fixed, 0, 99},

    // Synthesizer keyboard window
    {k::FormSLeft, "formS left", K::Number, "100", R::ScreenX, 0, 0, kTwips},
    {k::FormSTop, "formS top", K::Number, "200", R::ScreenY, 0, 0, kTwips},
    {k::FormSWidth, "formS width", K::Number, nullptr, R::ScreenWidth, 0, 0, kTwips, "formS Width"},
    {k::FormSHeight, "formS Height", K::Number, nullptr, R::ScreenHeight, 0, 0, kTwips},
    {k::Keyfile, "keyfile", K::Text, "None"},
    {k::Volume, "Volume", K::Number, "127", R::Fixed, 0, 127},

    // Recorder
    {k::RecordLeft, "record left", K::Number, nullptr, R::ScreenX, 0, 0, kTwips},
    {k::RecordTop, "record top", K::Number, nullptr, R::ScreenY, 0, 0, kTwips},
    {k::Autoencode, "autoencode", K::Number, "1", R::Fixed, 0, 2},
    {k::DeleteWAV, "Delete WAV", K::Number, "1", R::Fixed, 0, 2},
    {k::ShowNotePosition, "Show note position", K::Number, "1", R::Fixed, 0, 2},
    {k::MP3Quality, "MP3 quality", K::Number, "9", R::Fixed, -1, 32767},
    {k::MP3Bitrate, "MP3 bitrate", K::Number, "11", R::Fixed, -1, 32767},
    {k::WAVFormat, "WAV format", K::Number, "3", R::Fixed, -1, 32767},
    {k::MixerProgram, "Mixer program", K::Text, ""},

    // Wizard
    {k::ShowTips, "Show tips", K::Number, "1", R::Fixed, 0, 1},
    {k::WizLeft, "Wiz left", K::Number, nullptr, R::ScreenX, 0, 0, kTwips},
    {k::WizTop, "Wiz top", K::Number, nullptr, R::ScreenY, 0, 0, kTwips},
};

// Folds only A to Z, and is constexpr so that the table checks can run while compiling.
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool sameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (lower(*a) != lower(*b)) return false;
  // At least one string has ended here, so equality means both have: "Note" against "Notes"
  // compares the terminator with 's' and gives false.
  return *a == *b;
}

// The readers index kKeys by the constant's value, so a row out of place would silently give one
// key the name, default and range of another.
constexpr bool rowsInKeyOrder() {
  for (std::size_t i = 0; i < std::size(kKeys); ++i)
    if (static_cast<std::size_t>(kKeys[i].id) != i) return false;
  return true;
}

constexpr bool namesDistinct() {
  // Each row is compared only with those before it, which covers every pair once and never a row
  // with itself.
  for (std::size_t i = 0; i < std::size(kKeys); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (sameIgnoringCase(kKeys[i].name, kKeys[j].name)) return false;
  return true;
}

// The store looks names up in lower case, so a value written as "form1 Width" is found again under
// "form1 width"; a spelling differing in more than case would be saved where no read looks.
constexpr bool writtenSpellingsNameTheirRow() {
  for (const SettingKey& k : kKeys)
    if (k.writtenAs && !sameIgnoringCase(k.name, k.writtenAs)) return false;
  return true;
}

// End is an int, and an int does not convert implicitly to an unscoped enum; as an enumerator it
// would be accepted as a key and index one past the last row.
static_assert(!std::is_convertible_v<decltype(keys::End), SettingKeyId>, "the key count is no key a reader takes");
static_assert(std::size(kKeys) == static_cast<std::size_t>(keys::End), "every key constant has one row and every row one constant");
static_assert(rowsInKeyOrder(), "the rows stand in the order of the key constants");
static_assert(namesDistinct(), "two rows name one stored value (names are compared without case)");
static_assert(writtenSpellingsNameTheirRow(), "a written spelling differs from its row's name in case only");

// The bounding rectangle of all screens, which may start at negative coordinates. It stays empty
// without a GUI application, as the screen list is only asked for when one exists.
QRect screensArea() {
  QRect area;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    for (QScreen* s : QGuiApplication::screens()) area = area.united(s->geometry());
  return area;
}

std::optional<double> parseNumber(const QString& text) {
  const QString t = text.trimmed();
  // The words count as -1 and 0, so a number key holding "True" is still range-checked: Devices
  // accepts -1, while Volume (0 to 127) falls back to its default.
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return -1.0;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return 0.0;
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

QString nameOf(SettingKeyId key) { return QString::fromLatin1(kKeys[key].name); }

// The caller's default wins over the declared one and is not range-checked; with neither, the
// result is an empty string.
QString declaredDefault(const SettingKey& key, const std::optional<QString>& def) {
  if (def) return *def;
  return key.defaultText ? QString::fromLatin1(key.defaultText) : QString();
}

}  // namespace

const SettingKey& settingKey(SettingKeyId key) { return kKeys[key]; }

bool settingInRange(const SettingKey& key, double value) {
  if (!std::isfinite(value)) return false;
  // The bound is symmetric, so -2147483648 is refused although it would fit an int32_t.
  if (key.range == R::Any) return std::abs(value) <= 2147483647.0;
  if (key.range == R::Fixed) return value >= key.min && value <= key.max;
  QRect area = screensArea();
  // With no screen to measure, a 4096-pixel square stands in, so that stored positions are not all
  // refused; at 15 units per pixel, widths up to 61440 pass.
  if (area.isEmpty()) area = QRect(0, 0, 4096, 4096);
  const double u = key.unit;
  switch (key.range) {
    // A window may stand partly off the screens, never wholly beyond them.
    case R::ScreenX: return value >= (area.left() - area.width()) * u && value < (area.right() + 1) * u;
    // QRect's bottom() is top + height - 1, hence the + 1. One 1080-pixel-high screen at 0 gives
    // -16200 up to, but not including, 16200.
    case R::ScreenY: return value >= (area.top() - area.height()) * u && value < (area.bottom() + 1) * u;
    case R::ScreenWidth: return value >= 0 && value <= area.width() * u;
    case R::ScreenHeight: return value >= 0 && value <= area.height() * u;
    default: return false;
  }
}

bool settingStored(SettingKeyId key) { return platform::settingExists(SettingsApp, SettingsSection, nameOf(key)); }

QString settingText(SettingKeyId id, const std::optional<QString>& def) {
  const SettingKey& key = kKeys[id];
  const QString fallback = declaredDefault(key, def);
  if (!settingStored(id)) return fallback;
  const QString text = GetSetting(SettingsApp, SettingsSection, nameOf(id), fallback);
  if (key.kind == K::Number) {
    const std::optional<double> v = parseNumber(text);
    // Text that is no number passes through unchanged, unlike in settingNumber, and an accepted
    // number keeps its stored spelling because the text itself is returned.
    if (v && !settingInRange(key, *v)) return fallback;
  }
  return text;
}

std::optional<double> settingNumber(SettingKeyId id, std::optional<double> def) {
  const SettingKey& key = kKeys[id];
  std::optional<double> fallback = def;
  // Stays empty when neither the caller nor the row gives a default, as for Form1Width; a missing
  // or out-of-range value then yields nothing.
  if (!fallback && key.defaultText) fallback = parseNumber(QString::fromLatin1(key.defaultText));
  if (!settingStored(id)) return fallback;
  const std::optional<double> v = parseNumber(GetSetting(SettingsApp, SettingsSection, nameOf(id)));
  // Unreadable text does not use the fallback, even when the caller passed one.
  if (!v) return std::nullopt;
  if (!settingInRange(key, *v)) return fallback;
  return v;
}

std::optional<int32_t> settingInt(SettingKeyId key, std::optional<double> def) {
  const std::optional<double> v = settingNumber(key, def);
  if (!v) return std::nullopt;
  const double r = std::nearbyint(*v);  // the default rounding mode rounds halves to even
  // A default passed by the caller skips the range check, so the limits are tested here, after
  // rounding; casting a double beyond them would be undefined.
  if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
  return static_cast<int32_t>(r);
}

bool settingFlag(SettingKeyId id, bool current, std::optional<bool> def) {
  const SettingKey& key = kKeys[id];
  // A missing value takes `def`, then the declared default, then `current`.
  bool fallback = current;
  if (def) fallback = *def;
  else if (key.defaultText) fallback = platform::settingToBool(QString::fromLatin1(key.defaultText), current);
  if (!settingStored(id)) return fallback;
  // Unreadable stored text falls back to `current`, not to the default chosen above.
  return platform::settingToBool(GetSetting(SettingsApp, SettingsSection, nameOf(id)), current);
}

// The value is not checked against the row's range; an out-of-range number is stored as given and
// reads back as the default. The spelling chosen here matters only for a key not yet stored, since
// the store keeps the existing one.
void saveSetting(SettingKeyId id, const QString& value) {
  const SettingKey& key = kKeys[id];
  SaveSetting(SettingsApp, SettingsSection, QString::fromLatin1(key.writtenAs ? key.writtenAs : key.name), value);
}

}  // namespace platform
