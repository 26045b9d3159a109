#pragma once
// String helpers of the recorder's file commands.
#include <QString>
#include <optional>

namespace ModWave {
// The path with the extension of its file name replaced (the part after the name's last "."), or
// added after a "." when the name has none; dots in folder names do not count.
QString ChangeExtension(const QString& path, const QString& newExtension);
}  // namespace ModWave

namespace modGeneral {
// The part before the first NUL; empty (an invalid argument) when the text holds no NUL.
std::optional<QString> TrimAtNull(const QString& text);
}  // namespace modGeneral
