/*
 * Turns a keyboard capture into one track of score cells and writes the score text. Data passes
 * through text lists in a fixed order: buildPlayList, convertPlayList, thinRestRuns,
 * reduceRestsAndTranspose, then scoreFileText. A cell is a row number for a note start, the row
 * plus Module1::HoldOffset for a held tick, or "-1" for a rest. The list helpers ignore indexes
 * outside the list, and the loops lean on that when they look past the end or shrink a list while
 * walking it.
 */
#include "synth/KeyComposer.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "core/Module1.h"
#include "core/modGeneral.h"

namespace KeyComposer {
namespace {
// Rests are recognised by comparing text, so a rest must be spelled exactly like this.
const QString kRest = QStringLiteral("-1");

// Rows the keyboard's 44 keys sit on before the transposition.
constexpr int kFirstKeyRow = 48, kLastKeyRow = 91;

bool isKeyCell(const QString& t) {
  bool found = false;
  const double v = modGeneral::Val(t, &found);
  if (!found || v != std::floor(v)) return false;
  // A held cell is judged by the row under its hold offset, so a note and its held ticks pass or
  // fail together.
  const double row = v >= Module1::HoldOffset ? v - Module1::HoldOffset : v;
  return row >= kFirstKeyRow && row <= kLastKeyRow;
}

bool isScoreCell(double v) {
  return (v >= 0 && v <= 127) || (v >= Module1::HoldOffset && v <= Module1::HoldOffset + 127);
}

// A count from a factor; factors typed out of all reason still give a bounded loop.
int whole(double x) { return std::isnan(x) ? 0 : static_cast<int>(std::clamp(x, -1.0e9, 1.0e9)); }

QString join(const QString& item, int count) {
  QStringList l;
  for (int i = 0; i < count; ++i) l << item;
  return l.join(QLatin1Char(','));
}
}  // namespace

double value(const QString& t) { return modGeneral::Val(t); }
double nearest(double x) { return modGeneral::RoundHalfEven(x); }
double floorOf(double x) { return std::floor(x); }

QString text(double x) {
  if (x == 0) return QStringLiteral("0");  // also for -0
  return QString::number(x, 'g', QLocale::FloatingPointShortest);
}

QString entry(const QStringList& list, int index) {
  return index >= 0 && index < list.size() ? list.at(index) : QString();
}

void setEntry(QStringList& list, int index, const QString& t) {
  if (index >= 0 && index < list.size()) list[index] = t;
}

// Later entries move down by one, so a loop that removes at a rising index takes every second
// entry.
void removeEntry(QStringList& list, int index) {
  if (index >= 0 && index < list.size()) list.removeAt(index);
}

int16_t nextRunCounter(int16_t counter, const QString& heldChar, const QString& referenceChar) {
  if (heldChar != referenceChar) return 0;
  // Stopping at the top keeps the counter from wrapping round and passing 1 again, the value
  // buildPlayList takes for a new press.
  return counter < INT16_MAX ? static_cast<int16_t>(counter + 1) : counter;
}

QStringList buildPlayList(const QStringList& counters, const QStringList& samples, double factor) {
  QStringList out;
  const int n = static_cast<int>(samples.size());
  int c = 0;
  for (int i = 1; i <= n - 1; ++i) {
    if (entry(counters, i) == QLatin1String("1")) {
      out << kRest;  // a new press of the first key: a one-tick rest
    } else if (entry(samples, i) == entry(samples, i + 1)) {
      // c counts matching ticks since the last tail cut. The tick on which the sample changes adds
      // no entry, and a count below 5 carries on into the next run.
      ++c;
      out << entry(samples, i);
    } else if (c >= 5) {
      // d shortens the tail that becomes rest. With c = 10 and factor 5, d is 5 and the last 6
      // entries turn to rest; with factor 13, d is 13 and the start lies past the end, so nothing
      // changes.
      const int d = whole(nearest(c * factor * 0.1));
      const int last = static_cast<int>(out.size()) - 1;
      for (int k = std::max(0, last - c + d); k <= last; ++k) setEntry(out, k, kRest);
      c = 0;
    }
  }
  return out;
}

QStringList convertPlayList(const QStringList& play, double compression) {
  QStringList notes;
  const QString p0 = entry(play, 0);
  notes << text(value(p0));
  // The second tick is written as the first one held, without looking at play[1]; the loop
  // therefore starts at 2.
  notes << (p0 == kRest ? kRest : text(value(p0) + Module1::HoldOffset));
  const int m = static_cast<int>(play.size());
  int z = 0;
  for (int y = 2; y <= m - 2; ++y) {
    const QString py = entry(play, y);
    if (py == entry(play, y + 1)) {
      if (py == kRest) {
        notes << kRest;
        continue;
      }
      // z rises once per pass of the outer loop, so the held cells taken by the inner scan do not
      // add to it.
      ++z;
      if (py == entry(play, y - 1)) {
        notes << text(value(entry(play, y - 1)) + Module1::HoldOffset);
        continue;
      }
      notes << py;  // a note starts
      // Held cells up to the next rest, also of a run of another row that follows at once.
      int h = y;
      for (; h <= m - 1; ++h) {
        if (entry(play, h) == kRest) break;
        if (entry(play, h) == entry(play, h + 1)) notes << text(value(entry(play, h)) + Module1::HoldOffset);
      }
      // Resumes after the rest that ended the scan; that rest gives no cell. Rows 60, 60, 60, -1
      // thus become one start and two held cells.
      y = h;
      continue;
    }
    if (z < 100) {
      notes << kRest;
      continue;
    }
    // A long run: every second cell from a point on goes, and the tail becomes rest.
    const int t = whole(nearest(z * compression * 0.2));
    const int n = static_cast<int>(notes.size());
    // With z = 100, compression 2 and 200 notes, t is 40 and removal starts at 59. It takes 71
    // cells and leaves 129, of which the last 11 become rest. The other formula serves lists too
    // short for that start, and the loop clamps at 0.
    const int a = n - 1 - z + t < 10 ? n - 1 - t : n - 1 - z - t;
    for (int h = std::max(0, a); h <= n - 1; ++h) removeEntry(notes, h);
    const int n2 = static_cast<int>(notes.size());
    for (int h = std::max(0, whole(nearest(n2 - 1 - t * 0.25))); h <= n2 - 1; ++h) setEntry(notes, h, kRest);
    z = 0;
  }
  // Ticks before the first key ("0") and an empty play list hold no key: they are rests.
  for (QString& cell : notes)
    if (!isKeyCell(cell)) cell = kRest;
  return notes;
}

void thinRestRuns(QStringList& notes) {
  int z = 0;
  const int bound = static_cast<int>(notes.size());
  for (int y = 0; y <= bound; ++y) {
    if (entry(notes, y) != kRest) continue;
    const int s = y;
    ++z;
    while (entry(notes, y) == kRest && y <= static_cast<int>(notes.size()) - 1) {
      ++y;
      ++z;
    }
    const int e = y;
    // The count is one more than the run's length, plus what z kept from the run before. A first
    // run of 20 rests gives 21, so z is 2: two rests are passed over, then every second one goes,
    // 9 in all.
    z = static_cast<int>(floorOf(z * 0.1));
    int h = s + z;
    for (; h <= e; ++h)
      if (entry(notes, h) == kRest) removeEntry(notes, h);
    y = h + 2;
  }
}

void reduceRestsAndTranspose(QStringList& notes, double compression, int noteOffset) {
  int c = 0;
  const int bound = static_cast<int>(notes.size());
  for (int y = 0; y <= bound; ++y) {
    if (entry(notes, y) != kRest) continue;
    const int s = y;
    ++c;
    while (entry(notes, y) == kRest && y <= static_cast<int>(notes.size()) - 1) {
      ++y;
      ++c;
    }
    const int e = y;
    // Here the factor sets how many rests stay: 50 rests at compression 20 count as 51, giving c =
    // 10. From the eleventh on, all rests up to the old end index are removed.
    c = whole(floorOf(c * compression * 0.01));
    int h = s + c;
    for (; h <= e; ++h) {
      if (entry(notes, h) == kRest) {
        removeEntry(notes, h);
        --h;  // stay on this index until a note stands there
      }
    }
    y = h + 2;
  }
  for (QString& cell : notes) {
    // Rests must be skipped before the subtraction: with an offset of -1, a rest would become row
    // 0, a valid cell.
    if (cell == kRest) continue;
    const double moved = value(cell) - noteOffset;
    // A transposition that leaves the score's rows makes a rest, never a stray cell.
    cell = isScoreCell(moved) ? text(moved) : kRest;
  }
}

QStringList convertCapture(const QStringList& counters, const QStringList& samples, double compression,
                           int noteOffset, QStringList* playList) {
  // The one compression value also serves as the play list's tail factor.
  const QStringList play = buildPlayList(counters, samples, compression);
  if (playList) *playList = play;
  QStringList notes = convertPlayList(play, compression);
  thinRestRuns(notes);
  reduceRestsAndTranspose(notes, compression, noteOffset);
  return notes;
}

QByteArray scoreFileText(const QStringList& notes, int instrument, int tempo) {
  const int n = static_cast<int>(notes.size());
  const QString inst = QString::number(instrument);
  QStringList lines;
  QStringList first;
  // The first cell is copied as it stands; the others are rounded to whole numbers.
  for (int j = 0; j < n; ++j) first << (j == 0 ? notes.at(0) : text(nearest(value(notes.at(j)))));
  lines << first.join(QLatin1Char(','));
  lines << join(inst, n);
  for (int t = 1; t < Module1::TrackCount; ++t) lines << kRest << inst;
  lines << QStringLiteral(" %1 ").arg(tempo);
  lines << join(inst, Module1::TrackCount);
  lines << QStringLiteral("Polyphonics");
  // Row widths differ by section: 100 notes give 100 cells in the note line, 102 in each row here
  // and 101 in each controller row.
  for (int r = 0; r < Module1::PolyRows; ++r) lines << join(QStringLiteral("0"), n + 2);
  const struct {
    const char* title;
    const char* cell;
  } sections[] = {{"Volume", "127"},
                  {"Modulation_Change", "0"},
                  {"Pan_Change", "64"},
                  {"Reverb_Change", "0"},
                  {"Chorus_Change", "0"}};
  for (const auto& s : sections) {
    lines << QString::fromLatin1(s.title);
    for (int t = 0; t < Module1::TrackCount; ++t) lines << join(QString::fromLatin1(s.cell), n + 1);
  }
  QByteArray out;
  for (const QString& l : lines) out += l.toLatin1() + "\r\n";
  return out;
}

}  // namespace KeyComposer
