/*
 * The constructor builds a fixed-size window filled by one non-wrapping text box, and Form_Load
 * later centres it and copies the log text in.
 */
#include "recorder/frmLog.h"

#include <QPlainTextEdit>

#include "platform/ControlTable.h"
#include "platform/Windowing.h"
#include "recorder/Record.h"

frmLog::frmLog() : platform::Form(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmLog"));
  setWindowTitle(QStringLiteral("Recording Log"));
  setFixedSize(platform::twipsToPixels(DesignWidth), platform::twipsToPixels(DesignHeight));
  using namespace platform::rows;
  platform::buildControls(this, {control(Kind::TextArea, "Text1", {}, {0, 0, DesignWidth, DesignHeight}, Text1)});
  QFont f(QStringLiteral("Tahoma"));
  f.setPointSize(9);
  Text1->setFont(f);
  Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
}

void frmLog::Form_Load() {
  // Screen sizes come in pixels and Move takes twips, 15 to the pixel: on a screen 1920 wide,
  // (28800 - 6885) / 2 puts the left edge at 10957.
  const QRect screen = platform::screenArea(this);
  Move((screen.width() * 15 - Width()) / 2, (screen.height() * 15 - Height()) / 2);
  // The log's CR LF line ends show as plain line breaks.
  QString text = Record::instance()->RecordingLog();
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Text1->setPlainText(text);
}
