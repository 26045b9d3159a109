#include <QApplication>

#include "core/Form1.h"
#include "platform/Form.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Mellora J4"));
  Form1* main = Form1::instance();
  main->resize(1000, 700);
  main->Show();
  const int rc = QApplication::exec();
  platform::destroyPendingNow();
  return rc;
}
