#include "core/ScoreFile.h"

#include "core/Module1.h"
#include "core/modGeneral.h"

#include <string_view>
#include <vector>

namespace ScoreFile {
namespace {
using namespace Module1;

void appendRow(QByteArray& out, const ScoreArray& a, int row, int first, int last) {
  bool any = false;
  for (int c = first; c <= last && c <= MaxColumn; ++c) {
    if (any) out += ',';
    out += QByteArray::number(a.get(row, c));
    any = true;
  }
  out += "\r\n";
}

// Splits the text into lines at CR LF (a lone CR or LF also ends a line). A Ctrl-Z ends the
// text, as it always has for text files; whatever follows it is not read.
class LineReader {
 public:
  explicit LineReader(const QByteArray& text) : data_(text.constData()), size_(static_cast<size_t>(text.size())) {
    for (size_t i = 0; i < size_; ++i)
      if (data_[i] == 0x1A) {
        size_ = i;
        break;
      }
  }
  bool atEnd() const { return pos_ >= size_; }
  std::string_view next() {
    const size_t start = pos_;
    while (pos_ < size_ && data_[pos_] != '\r' && data_[pos_] != '\n') ++pos_;
    const std::string_view line(data_ + start, pos_ - start);
    if (pos_ < size_ && data_[pos_] == '\r') ++pos_;
    if (pos_ < size_ && data_[pos_] == '\n') ++pos_;
    return line;
  }

 private:
  const char* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Calls store(j, value) for field j of the line; fields that do not fit 16 bits are skipped.
template <class F>
void forEachField(std::string_view line, F store) {
  if (line.empty()) return;  // an empty line has no fields
  size_t j = 0, start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    const size_t end = comma == std::string_view::npos ? line.size() : comma;
    if (auto v = modGeneral::ValToInt16(line.data() + start, end - start)) {
      if (!store(j, *v)) return;
    } else if (!store(j, std::nullopt)) {
      return;
    }
    if (comma == std::string_view::npos) return;
    start = comma + 1;
    ++j;
  }
}

// Stores field j in row `row` of `a` at column j + shift; fields past MaxColumn are dropped.
void readRow(std::string_view line, ScoreArray& a, int row, int shift, bool* anyPositive = nullptr) {
  forEachField(line, [&](size_t j, std::optional<int16_t> v) {
    const size_t col = j + static_cast<size_t>(shift);
    if (col > static_cast<size_t>(MaxColumn)) return false;
    if (v) {
      a.set(row, static_cast<int>(col), *v);
      if (anyPositive && *v >= 1) *anyPositive = true;
    }
    return true;
  });
}
}  // namespace

void ClearNoteArrays() {
  for (int t = 0; t <= 12; ++t)
    for (int c = 0; c <= MaxColumn; ++c) {
      NoteArray.set(t, c, EmptyCell);
      InstrumentArray.set(t, c, 0);
      if (t <= 7) PolyArray.set(t + 1, c, 0);
    }
}

QByteArray Write(const TrackInstruments& trackInstrument) {
  QByteArray out;
  out.reserve(64 * 1024);
  int m = 0;
  for (int t = 0; t <= 12; ++t) {
    int last = 0;
    for (int c = MaxColumn; c >= 0; --c)
      if (NoteArray.get(t, c, EmptyCell) >= 0) {
        last = c;
        break;
      }
    if (last > m) m = last;
    appendRow(out, NoteArray, t, 0, last);
    appendRow(out, InstrumentArray, t, 0, last);
  }
  // The tempo as the text printer writes a number: sign place (blank), digits, blank.
  out += (Tempo < 0 ? QByteArray::number(Tempo) : " " + QByteArray::number(Tempo)) + " \r\n";
  for (int t = 0; t <= 12; ++t) {
    if (t) out += ',';
    out += QByteArray::number(trackInstrument[static_cast<size_t>(t)]);
  }
  out += "\r\nPolyphonics\r\n";
  for (int p = 0; p <= 8; ++p) appendRow(out, PolyArray, p, 0, m + 1);
  out += "Volume\r\n";
  for (int t = 0; t <= 12; ++t) appendRow(out, VolumeArray, t, 1, m + 1);
  return out;
}

ReadOutcome Read(const QByteArray& text, bool full, TrackInstruments& trackInstrument) {
  ReadOutcome outcome;
  ClearNoteArrays();
  LineReader in(text);

  for (int t = 0; t <= 12; ++t) {
    if (!in.atEnd()) readRow(in.next(), NoteArray, t, 0);
    if (!in.atEnd()) readRow(in.next(), InstrumentArray, t, 0, t > 7 ? &outcome.percussionShown : nullptr);
  }

  if (!in.atEnd()) {
    const std::string_view line = in.next();
    // The tempo is the line's leading number; a line without one leaves the tempo as it was.
    const size_t comma = line.find(',');
    const std::string_view field = line.substr(0, comma);
    bool found = false;
    modGeneral::Val(field.data(), field.size(), &found);
    if (found)
      if (auto v = modGeneral::ValToInt16(field.data(), field.size())) Tempo = *v > 400 ? int16_t{400} : *v;
  }

  if (in.atEnd()) {
    for (int t = 0; t <= 12; ++t) trackInstrument[static_cast<size_t>(t)] = InstrumentArray.get(t, 0);
  } else {
    forEachField(in.next(), [&](size_t j, std::optional<int16_t> v) {
      if (j > 12) return false;
      if (v) trackInstrument[j] = *v;
      return true;
    });
  }

  if (!full) return outcome;

  if (!in.atEnd()) in.next();  // "Polyphonics"
  if (!in.atEnd())
    for (int p = 0; p <= 8 && !in.atEnd(); ++p) readRow(in.next(), PolyArray, p, 0);
  if (!in.atEnd()) in.next();  // "Volume"
  if (!in.atEnd())
    for (int t = 0; t <= 12 && !in.atEnd(); ++t) readRow(in.next(), VolumeArray, t, 1);
  return outcome;
}

}  // namespace ScoreFile
