#pragma once
// Per-user settings store: string values by application, section and key.
// Key names are compared without regard to case. A write is seen by every read at once and goes to
// disk, together with the others since, when the event loop is next idle; flushSettings() at the
// end of the program. A file that cannot be written is told once per run.
#include <QString>

QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& defaultValue = QString());
void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value);

// "MCI"-style profile files ("system.ini"), kept in the same per-user folder; a write goes to disk
// at once.
QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue, const QString& fileName);
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value, const QString& fileName);

namespace platform {

// Folder that holds the settings file and the profile files. Tests point it at a temporary folder.
QString settingsFolder();
// A new folder drops the writes still waiting for the old one.
void setSettingsFolder(const QString& folder);
// Writes what waits now; false when a file could not be written.
bool flushSettings();
QString settingsFilePath(const QString& app);
// How often a settings or profile file has been parsed so far (once per change of the file on
// disk, never once per key read).
int settingsFileParses();
// Whether the key has a stored value.
bool settingExists(const QString& app, const QString& section, const QString& key);

// Conversions of stored texts; a text that does not convert gives the default.
int settingToInt(const QString& text, int defaultValue);
bool settingToBool(const QString& text, bool defaultValue);
inline QString boolToSetting(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace platform
