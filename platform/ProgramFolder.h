#pragma once
#include <QString>

namespace platform {
// Where the program writes its folders ("Songs", "media", recordings): the per-user data folder
// (~/.local/share/Mellora J4/), created when first asked for; never the build tree.
QString programFolder();
// Where the program's own read-only files (the help file) lie: beside the executable.
QString programFilesFolder();
// Tests use a temporary folder, for both.
void setProgramFolder(const QString& folder);
// Joins a folder and a name written with a leading backslash ("\Songs") with "/".
QString joinPath(const QString& folder, const QString& name);
}  // namespace platform
