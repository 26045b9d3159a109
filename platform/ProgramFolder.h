#pragma once
#include <QString>

namespace platform {
// The executable's folder when it is writable, else the per-user data folder.
QString programFolder();
void setProgramFolder(const QString& folder);  // tests use a temporary folder
// Joins a folder and a name written with a leading backslash ("\Songs") with "/".
QString joinPath(const QString& folder, const QString& name);
}  // namespace platform
