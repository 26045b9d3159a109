#include "recorder/frmLog.h"

#include <QPlainTextEdit>

#include "platform/Windowing.h"
#include "recorder/Record.h"

frmLog::frmLog() : platform::Form(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmLog"));
  setWindowTitle(QStringLiteral("Recording Log"));
  setFixedSize(6885 / 15, 3825 / 15);
  Text1 = new QPlainTextEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  QFont f(QStringLiteral("Tahoma"));
  f.setPointSize(9);
  Text1->setFont(f);
  Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Text1->setGeometry(0, 0, width(), height());
}

void frmLog::Form_Load() {
  const QRect screen = platform::screenArea(this);
  Move((screen.width() * 15 - Width()) / 2, (screen.height() * 15 - Height()) / 2);
  // The log's CR LF line ends show as plain line breaks.
  QString text = Record::instance()->RecordingLog();
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Text1->setPlainText(text);
}
