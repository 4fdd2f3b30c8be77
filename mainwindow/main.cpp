#include "core/Lexm_globals.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lexmora"));
  QMainWindow window;
  window.setWindowTitle(mainCaption());
  window.resize(800, 600);
  window.show();
  return app.exec();
}
