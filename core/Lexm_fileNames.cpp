#include "core/Lexm_fileNames.h"

QString stripExtension(const QString &name)
{
  const qsizetype dot = name.lastIndexOf(u'.');
  const qsizetype sep = qMax(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  if (dot < 0 || dot < sep)
    return name;
  return name.left(dot);
}
