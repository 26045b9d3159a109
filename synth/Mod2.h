#pragma once
// Path text helpers of the keyboard window.
#include <QString>

namespace Mod2 {
// The text after the last path separator ("\\" or "/"); the whole text when it has none or
// ends with one.
QString FileNameOfPath(const QString& path);
}  // namespace Mod2
