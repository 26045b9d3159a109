/*
 * Turns result codes 0 to 5 into fixed English texts; a code outside that range gives a null
 * QString, which callers can test with isEmpty.
 */
#include "recorder/modLAME.h"

namespace modLAME {
QString LameErrorText(uint32_t code) {
  switch (code) {
    case 0: return QStringLiteral("No Error");
    case 1: return QStringLiteral("Invalid format");
    case 2: return QStringLiteral("Invalid format parameters");
    case 3: return QStringLiteral("No more handles");
    case 4: return QStringLiteral("Invalid handle");
    case 5: return QStringLiteral("Buffer too small");
    default: return QString();
  }
}
}  // namespace modLAME
