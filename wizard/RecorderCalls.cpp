#include "wizard/RecorderCalls.h"

#include "recorder/Record.h"

namespace RecorderCalls {

QStringList& Trace() {
  static QStringList t;
  return t;
}

void Cmdrecord_Click(Record* r) {
  Trace() << QStringLiteral("Cmdrecord_Click");
  (void)r;  // the recorder's chosen-destination run is not there yet
}

void C4_Click(Record* r) {
  Trace() << QStringLiteral("C4_Click");
  (void)r;  // the recorder's open-file-for-the-tutorial command is not there yet
}

void Cmd2_Click(Record* r, int16_t Index) {
  Trace() << QStringLiteral("Cmd2_Click(%1)").arg(Index);
  if (r) r->Cmd2_Click(Index);
}

}  // namespace RecorderCalls
