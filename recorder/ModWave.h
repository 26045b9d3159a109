#pragma once
// String helpers of the recorder's file commands.
#include <QString>
#include <optional>

namespace ModWave {
// The path up to and including its last "." followed by the new extension; a path without a dot
// gives the extension alone.
QString ChangeExtension(const QString& path, const QString& newExtension);
}  // namespace ModWave

namespace modGeneral {
// The part before the first NUL; empty (an invalid argument) when the text holds no NUL.
std::optional<QString> TrimAtNull(const QString& text);
}  // namespace modGeneral
