#pragma once
// The encoder's result codes as texts.
#include <QString>
#include <cstdint>

namespace modLAME {
QString LameErrorText(uint32_t code);
}  // namespace modLAME
