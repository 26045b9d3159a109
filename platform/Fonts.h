#pragma once
// The fonts the windows were laid out for. Their twips layouts and font names (a narrow dialog
// sans, "Small Fonts", "Times New Roman", ...) come from a desktop whose fonts are not here; each
// name is served by a font of the same widths, so captions fit their boxes.
#include <QString>

namespace platform {

// The family every sans name of the windows resolves to, and the serif one.
inline const QString LayoutSans = QStringLiteral("Liberation Sans");
inline const QString LayoutSerif = QStringLiteral("Liberation Serif");

// Maps the windows' font names to the layout fonts and makes the layout sans at 8.25 points the
// application's font. Call once, right after the application object is made (the program and
// the tests both do, so tests measure what users see).
void useLayoutFonts();

}  // namespace platform
