#pragma once
// The product's name and the identity its settings are stored under, in one place.
#include <QString>

namespace platform {
inline const QString ProductShortName = QStringLiteral("Mellora");  // the main window's caption
inline const QString ProductName = ProductShortName + QStringLiteral(" J4");
inline const QString ProductVersion = QStringLiteral("2.2.2");
inline const QString SettingsApp = ProductName + QLatin1Char(' ') + ProductVersion;  // "Mellora J4 2.2.2"
inline const QString SettingsSection = QStringLiteral("Settings");
}  // namespace platform
