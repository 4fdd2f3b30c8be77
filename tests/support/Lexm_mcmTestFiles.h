#pragma once
// MCM files as the game's add-ons ship them: UTF-16LE with a byte-order mark.
#include <QByteArray>
#include <QString>

inline QByteArray utf16File(const QString &text) {
  QByteArray out("\xFF\xFE", 2);
  for (const QChar c : text) {
    out += char(c.unicode() & 0xFF);
    out += char(c.unicode() >> 8);
  }
  return out;
}
