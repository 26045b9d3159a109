#include "platform/SettingKeys.h"

#include "platform/Product.h"
#include "platform/Settings.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <cmath>
#include <iterator>

namespace platform {
namespace {

using K = SettingKind;
using R = SettingRange;

constexpr double kTwips = 15;

// One table for the whole program, grouped by the window that owns the keys.
const SettingKey kKeys[] = {
    // Program-wide
    {"SoundFont", K::Text, ""},
    {"Devices", K::Number, "-1", R::Fixed, -1, 255},
    {"Intrumentval", K::Number, "24", R::Fixed, 0, 127},
    {"Intrumentval2", K::Number, "128", R::Fixed, 128, 174},
    {"Inst Name", K::Text, "Nylon Guitar"},
    {"Playing position", K::Flag, "True"},
    {"Line_Height", K::Number, "8", R::Fixed, 4, 16},
    {"XPInterface", K::Flag, "True"},

    // Main window
    {"form1 left", K::Number, "100", R::ScreenX, 0, 0, kTwips},
    {"form1 top", K::Number, "200", R::ScreenY, 0, 0, kTwips},
    {"form1 width", K::Number, nullptr, R::ScreenWidth, 0, 0, kTwips},
    {"form1 Height", K::Number, nullptr, R::ScreenHeight, 0, 0, kTwips},
    {"Percussion", K::Flag, "True"},
    {"CopyonlyOneTrack", K::Flag, "False"},
    {"NumBytes", K::Number, "10000", R::Fixed, 0, 16 * 1024 * 1024},

    // Setup toolbar
    {"form3 left", K::Number, nullptr, R::ScreenX, 0, 0, kTwips},
    {"form3 top", K::Number, nullptr, R::ScreenY, 0, 0, kTwips},
    {"Form3", K::Flag, "True"},

    // Editing toolbar
    {"form2 left", K::Number, nullptr, R::ScreenX, 0, 0, kTwips},
    {"form2 top", K::Number, nullptr, R::ScreenY, 0, 0, kTwips},
    {"Notes", K::Number, "60", R::Fixed, 0, 99},
    {"Repeat", K::Number, "12", R::Fixed, 0, 99},
    {"Beats", K::Number, "12", R::Fixed, 0, 99},
    {"Spaces", K::Number, "1", R::Fixed, 0, 99},

    // Synthesizer keyboard window
    {"formS left", K::Number, "100", R::ScreenX, 0, 0, kTwips},
    {"formS top", K::Number, "200", R::ScreenY, 0, 0, kTwips},
    {"formS width", K::Number, nullptr, R::ScreenWidth, 0, 0, kTwips},
    {"formS Height", K::Number, nullptr, R::ScreenHeight, 0, 0, kTwips},
    {"keyfile", K::Text, "None"},
    {"Volume", K::Number, "127", R::Fixed, 0, 127},

    // Recorder
    {"record left", K::Number, nullptr, R::ScreenX, 0, 0, kTwips},
    {"record top", K::Number, nullptr, R::ScreenY, 0, 0, kTwips},
    {"autoencode", K::Number, "1", R::Fixed, 0, 2},
    {"Delete WAV", K::Number, "1", R::Fixed, 0, 2},
    {"Show note position", K::Number, "1", R::Fixed, 0, 2},
    {"MP3 quality", K::Number, "9", R::Fixed, -1, 32767},
    {"MP3 bitrate", K::Number, "11", R::Fixed, -1, 32767},
    {"WAV format", K::Number, "3", R::Fixed, -1, 32767},
    {"Mixer program", K::Text, ""},

    // Wizard
    {"Show tips", K::Number, "1", R::Fixed, 0, 1},
    {"Wiz left", K::Number, nullptr, R::ScreenX, 0, 0, kTwips},
    {"Wiz top", K::Number, nullptr, R::ScreenY, 0, 0, kTwips},
};

QRect screensArea() {
  QRect area;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    for (QScreen* s : QGuiApplication::screens()) area = area.united(s->geometry());
  return area;
}

std::optional<double> parseNumber(const QString& text) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return -1.0;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return 0.0;
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

QString declaredDefault(const SettingKey* key, const std::optional<QString>& def) {
  if (def) return *def;
  return key && key->defaultText ? QString::fromLatin1(key->defaultText) : QString();
}

}  // namespace

const SettingKey* settingKey(const QString& name) {
  for (const SettingKey& k : kKeys)
    if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) return &k;
  return nullptr;
}

bool settingInRange(const SettingKey& key, double value) {
  if (!std::isfinite(value)) return false;
  if (key.range == R::Any) return std::abs(value) <= 2147483647.0;
  if (key.range == R::Fixed) return value >= key.min && value <= key.max;
  QRect area = screensArea();
  if (area.isEmpty()) area = QRect(0, 0, 4096, 4096);
  const double u = key.unit;
  switch (key.range) {
    // A window may stand partly off the screens, never wholly beyond them.
    case R::ScreenX: return value >= (area.left() - area.width()) * u && value < (area.right() + 1) * u;
    case R::ScreenY: return value >= (area.top() - area.height()) * u && value < (area.bottom() + 1) * u;
    case R::ScreenWidth: return value >= 0 && value <= area.width() * u;
    case R::ScreenHeight: return value >= 0 && value <= area.height() * u;
    default: return false;
  }
}

bool settingStored(const QString& name) { return platform::settingExists(SettingsApp, SettingsSection, name); }

QString settingText(const QString& name, const std::optional<QString>& def) {
  const SettingKey* key = settingKey(name);
  const QString fallback = declaredDefault(key, def);
  if (!settingStored(name)) return fallback;
  const QString text = GetSetting(SettingsApp, SettingsSection, name, fallback);
  if (key && key->kind == K::Number) {
    const std::optional<double> v = parseNumber(text);
    if (v && !settingInRange(*key, *v)) return fallback;
  }
  return text;
}

std::optional<double> settingNumber(const QString& name, std::optional<double> def) {
  const SettingKey* key = settingKey(name);
  std::optional<double> fallback = def;
  if (!fallback && key && key->defaultText) fallback = parseNumber(QString::fromLatin1(key->defaultText));
  if (!settingStored(name)) return fallback;
  const std::optional<double> v = parseNumber(GetSetting(SettingsApp, SettingsSection, name));
  if (!v) return std::nullopt;
  if (key && !settingInRange(*key, *v)) return fallback;
  return v;
}

std::optional<int32_t> settingInt(const QString& name, std::optional<double> def) {
  const std::optional<double> v = settingNumber(name, def);
  if (!v) return std::nullopt;
  const double r = std::nearbyint(*v);  // the default rounding mode rounds halves to even
  if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
  return static_cast<int32_t>(r);
}

bool settingFlag(const QString& name, bool current, std::optional<bool> def) {
  const SettingKey* key = settingKey(name);
  bool fallback = current;
  if (def) fallback = *def;
  else if (key && key->defaultText) fallback = platform::settingToBool(QString::fromLatin1(key->defaultText), current);
  if (!settingStored(name)) return fallback;
  return platform::settingToBool(GetSetting(SettingsApp, SettingsSection, name), current);
}

void saveSetting(const QString& name, const QString& value) { SaveSetting(SettingsApp, SettingsSection, name, value); }

}  // namespace platform
