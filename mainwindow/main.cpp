#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lexmora"));
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Lexmora - v1.3.3 - [mode: None]"));
  window.resize(800, 600);
  window.show();
  return app.exec();
}
