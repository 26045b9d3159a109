#include "platform/Fonts.h"

#include <QApplication>
#include <QFont>

namespace platform {

void useLayoutFonts() {
  // Without these, fontconfig gives the wide default sans, and "Percussion" no longer fits.
  for (const char* name : {"MS Sans Serif", "Tahoma", "Small Fonts", "Sans Serif", "Arial"})
    QFont::insertSubstitution(QString::fromLatin1(name), LayoutSans);
  QFont::insertSubstitution(QStringLiteral("Times New Roman"), LayoutSerif);
  QFont f(LayoutSans);
  f.setPointSizeF(8.25);
  QApplication::setFont(f);
}

}  // namespace platform
