#include "editor/Lexm_editor.h"
#include "mainwindow/Lexm_application.h"
#include "mainwindow/Lexm_main.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char **argv) {
  tApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lexmora"));

  // The first argument names a file to open; a relative name is taken from where we started,
  // before anything can change the current folder.
  const QStringList args = QApplication::arguments();
  QString fileName;
  if (args.size() > 1 && !args[1].isEmpty())
    fileName = QFileInfo(args[1]).absoluteFilePath();

  TForm1 form(QString(), fileName);
  // Another instance works on the program folder: the start-up has said so.
  if (form.folderInUse())
    return 1;
  // Created after the main window: its size, font and panel height come from the settings
  // the main window has just read.
  TForm2 editor(&form);
  form.setEditor(&editor);
  form.show();
  // A display without a window manager activates nothing by itself, and the first launch
  // waits for the window's first activation.
  form.activateWindow();
  return app.exec();
}
