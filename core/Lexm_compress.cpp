/*
 * Compresses and uncompresses whole buffers with zlib, one call each: inflateExact checks the
 * declared size before it allocates and keeps only a stream that fills exactly that size, while
 * deflateBytes compresses into a buffer of compressBound bytes and then trims it.
 */
#include "core/Lexm_compress.h"

#include "core/Lexm_byteReader.h"

#include <stdexcept>
#include <zlib.h>

bool inflateExact(const char *src, qint64 srcLen, qint64 originalSize, QByteArray &out) {
  out.clear();
  // For example, a 100-byte stream may declare at most 103200 bytes; a larger size throws instead
  // of returning false.
  if (srcLen < 0 || originalSize < 0 || originalSize > srcLen * maxInflateRatio)
    throw eReadError();
  if (originalSize == 0)
    return true;
  out.resize(qsizetype(originalSize));
  uLongf outLen = uLongf(originalSize);
  const int rc = uncompress(reinterpret_cast<Bytef *>(out.data()), &outLen,
                            reinterpret_cast<const Bytef *>(src), uLong(srcLen));
  // A stream that ends early would leave part of the buffer undefined: that is damage too.
  if (rc != Z_OK || qint64(outLen) != originalSize) {
    out.clear();
    return false;
  }
  return true;
}

QByteArray deflateBytes(const char *data, qint64 size, int level) {
  uLongf len = compressBound(uLong(size));
  QByteArray out(qsizetype(len), Qt::Uninitialized);
  const int rc = compress2(reinterpret_cast<Bytef *>(out.data()), &len, reinterpret_cast<const Bytef *>(data),
                           uLong(size), level);
  if (rc != Z_OK)
    throw std::runtime_error("zlib could not compress a record");
  // compress2 has set len to the bytes it actually wrote.
  out.resize(qsizetype(len));
  return out;
}
