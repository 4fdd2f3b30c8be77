#pragma once
// Every reader of outside bytes goes through this reader: each read is checked against the
// bytes present, so a damaged file raises the read error instead of reading past its end.
#include <QByteArray>
#include <QString>
#include <cstring>
#include <exception>
#include <string>

// An error whose message is a UI text: the routine that catches it shows getRes(textKey()).
class eUiTextError : public std::exception {
public:
  explicit eUiTextError(const QString &key);
  ~eUiTextError() override;
  const QString &textKey() const { return key; }
  const char *what() const noexcept override;

private:
  QString key;
  std::string utf8;
};

// A read past the end of the data, or a count or offset that the data cannot hold.
class eReadError : public eUiTextError {
public:
  eReadError();
  ~eReadError() override;
};

// Little-endian reads over a byte span that the reader does not own: the bytes must outlive it.
class tByteReader {
public:
  tByteReader(const char *data, qsizetype size) : p(data), n(size < 0 ? 0 : size) {}
  explicit tByteReader(const QByteArray &bytes) : p(bytes.constData()), n(bytes.size()) {}
  tByteReader(const QByteArray &&) = delete; // a temporary would leave the span dangling

  qsizetype pos() const { return at; }
  qsizetype size() const { return n; }
  qsizetype remaining() const { return n - at; }
  bool atEnd() const { return at >= n; }
  const char *data() const { return p; }
  // The unread bytes start here; remaining() of them are valid.
  const char *current() const { return p + at; }

  // Throws unless count more bytes are present.
  void require(qsizetype count) const {
    if (count < 0 || count > n - at)
      throw eReadError();
  }
  // Position at or before the end; the end itself is allowed.
  void seek(qsizetype position) {
    if (position < 0 || position > n)
      throw eReadError();
    at = position;
  }
  void skip(qsizetype count) {
    require(count);
    at += count;
  }

  quint8 u8() {
    require(1);
    return quint8(p[at++]);
  }
  quint16 u16() { return quint16(readLE(2)); }
  quint32 u32() { return quint32(readLE(4)); }
  quint64 u64() { return readLE(8); }
  qint32 i32() { return qint32(u32()); }
  qint64 i64() { return qint64(u64()); }
  float f32() { return floatFromBits(u32()); }

  // Big-endian reads, for the formats that store their numbers most significant byte first.
  quint16 u16be() { return quint16(readBE(2)); }
  quint32 u32be() { return quint32(readBE(4)); }
  qint32 i32be() { return qint32(u32be()); }
  float f32be() { return floatFromBits(u32be()); }

  // A view of the next count bytes, valid as long as the span; the position moves past them.
  const char *take(qsizetype count) {
    require(count);
    const char *v = p + at;
    at += count;
    return v;
  }
  QByteArray bytes(qsizetype count) {
    const char *v = take(count);
    return count > 0 ? QByteArray(v, count) : QByteArray();
  }
  void read(void *dest, qsizetype count) {
    const char *v = take(count);
    if (count > 0)
      std::memcpy(dest, v, size_t(count));
  }

private:
  static float floatFromBits(quint32 bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  quint64 readBE(int width) {
    const auto *b = reinterpret_cast<const unsigned char *>(take(width));
    quint64 v = 0;
    for (int i = 0; i < width; ++i)
      v = (v << 8) | b[i];
    return v;
  }
  quint64 readLE(int width) {
    const auto *b = reinterpret_cast<const unsigned char *>(take(width));
    quint64 v = 0;
    for (int i = width - 1; i >= 0; --i)
      v = (v << 8) | b[i];
    return v;
  }

  const char *p;
  qsizetype n;
  qsizetype at = 0;
};
