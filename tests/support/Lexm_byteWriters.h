#pragma once
// Byte writers for the fixtures and benches that build binary files by hand. They are written
// apart from the readers' own code on purpose, so that a reader and its fixture cannot share one
// mistake.
#include <QByteArray>
#include <QtGlobal>

// Most significant byte first, as the compiled scripts store their numbers.
inline void putBe16(QByteArray &b, quint16 v) {
  b.append(char(v >> 8));
  b.append(char(v));
}
inline void putBe32(QByteArray &b, quint32 v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    b.append(char(v >> shift));
}
// The lowest width bytes of v, least significant first.
inline void putLe(QByteArray &b, quint64 v, int width) {
  for (int i = 0; i < width; ++i)
    b.append(char(v >> (8 * i)));
}
