#include "core/Module1.h"

namespace Module1 {
void CloseMidiOut() {}
}  // namespace Module1
