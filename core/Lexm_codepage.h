#pragma once
// Code pages of the game's stored texts. Every text lives as UTF-16 in memory and is
// converted only at the file boundary, through one cached converter per page.
#include <QByteArray>
#include <QString>
#include <QStringList>

// Appends s and its NUL to fstream, after a 4-byte little-endian length (counting the NUL)
// when stringheader is set. Returns the number of bytes appended, header included.
using tWriteStringCodepage = qint32 (*)(const QString &s, QByteArray &fstream, bool stringheader);
// b := s and its NUL as a plugin field holds it (at most 65535 bytes). Returns b's length.
using tWriteBufferCodepage = qint32 (*)(const QString &s, QByteArray &b);

struct rCodepage {
  tWriteStringCodepage f = nullptr;
  tWriteBufferCodepage fb = nullptr;
  quint16 c = 1252; // Windows code page number, 0 for UTF-8
  QString s;        // display name for the log
  bool isUtf8 = false;
};

// The largest field a plugin can hold (its size is 16 bits).
constexpr qsizetype maxFieldBytes = 65535;

// The longest prefix of the UTF-8 bytes of at most limit bytes that ends on a whole character:
// a text cut to a field's limit never ends in half a character.
qsizetype utf8CutLength(const QByteArray &utf8, qsizetype limit);

// The language a name carries, lower-cased: the part of its file name (never a folder)
// after the last "_", without the extension; empty without "_". This is where the program
// writes the language itself (add-on + "_" + language), so "Voices_German_russian" is
// Russian.
QString languageOfName(const QString &name);

// Chooses the code page for a name that carries "_" + language: a file name or path, or
// "_" + a language name. langTable is codepageList (lines "language=number" or
// "language=utf8"); the line whose language equals languageOfName(name), without regard to
// case, decides; no such line gives 1252. forceUtf8 overrides the table.
void getCodepage(const QString &name, const QStringList &langTable, bool forceUtf8, rCodepage &c);
rCodepage getCodepage(const QString &name, const QStringList &langTable, bool forceUtf8);

// The row of the supported pages for a number (65001 gives UTF-8; anything else that is
// not supported gives 1252).
rCodepage codepageByNumber(int number);

// Stored bytes of one text -> UTF-16. Undefined bytes give U+FFFD.
void decodeBytes(const QByteArray &raw, const rCodepage &c, QString &s);
QString decodeBytes(const char *data, qsizetype len, const rCodepage &c);

struct tPageConverter;

// Decodes many texts of one code page, looking the page's converter up once: the readers of
// whole tables decode hundreds of thousands of texts. Decodes exactly as decodeBytes, on the
// thread that made it (the converters are per thread).
class tTextDecoder {
public:
  explicit tTextDecoder(const rCodepage &c);
  QString decode(const char *data, qsizetype len) const;
  // For a single-byte page, the low byte of the UTF-16 unit each byte decodes to (what
  // strHash reads), so that a text can be hashed from its stored bytes; null for other pages.
  const uchar *hashBytes() const;
  // For a single-byte page: out[i] := the unit of data[i], for len units (decode without the
  // allocation, for readers that decode a whole block at once). False for other pages.
  bool decodeSingleByteInto(const char *data, qsizetype len, char16_t *out) const;

private:
  bool utf8 = false;
  tPageConverter *pc = nullptr;
};

// Encodes without a NUL; characters the page cannot hold become "?", except the
// default-ignorable ones (zero-width space U+200B, word joiner U+2060, U+FEFF ...), which
// are dropped, as they always have been.
QByteArray encodeText(const QString &s, const rCodepage &c);
// How many characters this thread's encoders of c's page have written as "?" because the
// page cannot hold them, since the program started (always 0 for UTF-8): the "?" the written
// bytes hold, neither the dropped characters nor those cut off with a field's end. A writer
// takes the difference across its work.
quint64 unmappedCharacters(const rCodepage &c);

qint32 writeStringUtf8(const QString &s, QByteArray &fstream, bool stringheader);
qint32 writeString932(const QString &s, QByteArray &fstream, bool stringheader);
qint32 writeString1250(const QString &s, QByteArray &fstream, bool stringheader);
qint32 writeString1251(const QString &s, QByteArray &fstream, bool stringheader);
qint32 writeString1252(const QString &s, QByteArray &fstream, bool stringheader);
qint32 writeString1253(const QString &s, QByteArray &fstream, bool stringheader);
qint32 writeString1254(const QString &s, QByteArray &fstream, bool stringheader);

qint32 writeBufferUtf8(const QString &s, QByteArray &b);
qint32 writeBuffer932(const QString &s, QByteArray &b);
qint32 writeBuffer1250(const QString &s, QByteArray &b);
qint32 writeBuffer1251(const QString &s, QByteArray &b);
qint32 writeBuffer1252(const QString &s, QByteArray &b);
qint32 writeBuffer1253(const QString &s, QByteArray &b);
qint32 writeBuffer1254(const QString &s, QByteArray &b);
