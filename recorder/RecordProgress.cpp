// The score player's progress in the recorder's progress box.
#include "recorder/Record.h"

#include <algorithm>
#include <cmath>

void Record::ShowPlayProgress(int32_t columnsPlayed, int16_t songEnd) {
  if (!P2 || !L2 || !Status) return;
  // An empty song is played through by its one column.
  const double f = songEnd > 0 ? static_cast<double>(columnsPlayed) / songEnd : 1.0;
  L2->resize(static_cast<int>(std::lround(std::clamp(f, 0.0, 1.0) * P2->width())), L2->height());
  if (f <= 1.0) {
    const long pct = std::lround(std::floor(f * 100.0 + 0.5));
    Status->SetCaption((pct == 0 ? QString() : QString::number(pct)) + QStringLiteral(" %"));
  }
}

void Record::ClearPlayProgress() {
  if (!L2 || !Status) return;
  L2->resize(1, L2->height());
  Status->SetCaption(QString());
}
