#include "mainwindow/Lexm_editorPlaceholder.h"

tEditorPlaceholder::tEditorPlaceholder(QWidget *parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("Form2"));
  // Closing the main window ends the program even while this one is open.
  setAttribute(Qt::WA_QuitOnClose, false);
}
