#pragma once
// A user dictionary on disk as text a test compares at a glance: one
// "table:status:source=translation" per record, sorted, the status as stored.
#include "dictionary/Lexm_dictFiles.h"

#include <QString>
#include <QStringList>

inline QStringList userDictRecords(const QString &path) {
  tSkyStrLists lists;
  qint32 count = 0;
  if (!readVkbFile(lists, path, 0, count, {}, {}, false))
    return {QStringLiteral("<unreadable>")};
  QStringList out;
  for (const tSkyStrList &l : lists)
    for (const auto &sk : l)
      out << QStringLiteral("%1:%2:%3=%4").arg(sk->listIndex).arg(sk->sparams.bits()).arg(sk->gS, sk->gTrans);
  out.sort();
  return out;
}
