// The seven lessons' step tables and the closing sentences of their tips.
#include "wizard/Wiz.h"

namespace WizLessons {

std::map<int16_t, Step>& Steps(Lesson lesson) {
  // Filled by the lessons; an index without an entry does nothing.
  static std::array<std::map<int16_t, Step>, LessonCount> tables;
  return tables[static_cast<size_t>(lesson) < tables.size() ? static_cast<size_t>(lesson) : 0];
}

QString ClosingSentence(Lesson lesson) {
  if (lesson == Setup || lesson == Polyphonics)
    return QStringLiteral("This step will be performed automatically when you close this window.");
  return QStringLiteral(
      "Close this window to continue. (Double-click on it or click the X button).This step will then be performed "
      "automatically.");
}

}  // namespace WizLessons
