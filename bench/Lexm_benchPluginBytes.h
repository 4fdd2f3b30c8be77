#pragma once
// Plugin bytes written by hand for the plugin benches: little-endian numbers, fields, and
// the 24-byte headers of records and groups.
#include <QByteArray>
#include <QtGlobal>

inline void put32(QByteArray &b, quint32 v) {
  for (int i = 0; i < 4; ++i)
    b += char((v >> (8 * i)) & 0xFF);
}
inline void put16(QByteArray &b, quint16 v) {
  b += char(v & 0xFF);
  b += char(v >> 8);
}
inline void putField(QByteArray &b, const char *sig, const QByteArray &data) {
  b.append(sig, 4);
  put16(b, quint16(data.size()));
  b += data;
}
inline void putHeader(QByteArray &b, const char *sig, quint32 size, quint32 flags, quint32 id) {
  b.append(sig, 4);
  put32(b, size);
  put32(b, flags);
  put32(b, id);
  put32(b, 0);
  put32(b, 0);
}
