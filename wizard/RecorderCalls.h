#pragma once
// The recorder procedures the lessons call, one function each, named after the procedure. The
// ones the recorder does not offer yet do nothing but note the call; each keeps a trace of its
// calls for tests.
#include <QString>
#include <QStringList>
#include <cstdint>

class Record;

namespace RecorderCalls {

// The recording run with a chosen destination, for the selected source.
void Cmdrecord_Click(Record* r);
// Opens a file for the tutorial: the file box, and for a score file the composer too.
void C4_Click(Record* r);
// The file player's commands (1 Play).
void Cmd2_Click(Record* r, int16_t Index);

// The calls made so far, as "Cmdrecord_Click", "C4_Click", "Cmd2_Click(1)".
QStringList& Trace();

}  // namespace RecorderCalls
