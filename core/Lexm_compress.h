#pragma once
// zlib streams of archive entries and compressed plugin records, inflated and deflated in one
// place so that both readers apply the same size checks.
#include <QByteArray>

// No deflate stream inflates to more than about 1032 times its own size; a declared size
// beyond that is damage, and trusting it would allocate whatever the file claims.
constexpr qint64 maxInflateRatio = 1032;

// Inflates the zlib stream src[0..srcLen) into exactly originalSize bytes. A declared size
// beyond the ratio limit raises eReadError before anything is allocated. False when the
// stream is damaged or ends before originalSize bytes (out is then empty).
bool inflateExact(const char *src, qint64 srcLen, qint64 originalSize, QByteArray &out);

// A zlib stream of data at a zlib level (0-9, or Z_DEFAULT_COMPRESSION = -1), with zlib's
// default window and memory level, as compress2 writes it.
QByteArray deflateBytes(const char *data, qint64 size, int level);
inline QByteArray deflateBytes(const QByteArray &data, int level) {
  return deflateBytes(data.constData(), data.size(), level);
}
