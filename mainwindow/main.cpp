#include "mainwindow/Lexm_editorPlaceholder.h"
#include "mainwindow/Lexm_main.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char **argv)
{
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lexmora"));

  // The first argument names a file to open; a relative name is taken from where we started,
  // before anything can change the current folder.
  const QStringList args = QApplication::arguments();
  QString fileName;
  if (args.size() > 1 && !args[1].isEmpty())
    fileName = QFileInfo(args[1]).absoluteFilePath();

  TForm1 form(QString(), fileName);
  tEditorPlaceholder editor;
  form.setEditor(&editor);
  form.show();
  return app.exec();
}
