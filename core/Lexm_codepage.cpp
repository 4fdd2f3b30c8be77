#include "core/Lexm_codepage.h"

#include "core/Lexm_text.h"

#include <QtEndian>
#include <unicode/ucnv.h>

#include <array>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr quint16 utf8Page = 0;
constexpr std::array<quint16, 6> icuPages = {932, 1250, 1251, 1252, 1253, 1254};
} // namespace

// ICU's substitution, counting the characters it writes as "?" (not the converter's own
// resets). ICU writes nothing for a default-ignorable character (U+200B, U+2060, U+FEFF ...)
// and drops it, as every file written so far has it: only what reached the target counts, so
// that the notice says how many "?" the file holds.
static void U_CALLCONV countingSubstitute(const void *context, UConverterFromUnicodeArgs *args,
                                          const UChar *codeUnits, int32_t length, UChar32 codePoint,
                                          UConverterCallbackReason reason, UErrorCode *err) {
  const char *const targetBefore = args->target;
  UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, codeUnits, length, codePoint, reason, err);
  // A substitute that does not fit is kept by the converter and written later: it counts too.
  const bool wrote = args->target != targetBefore || *err == U_BUFFER_OVERFLOW_ERROR;
  if (reason <= UCNV_IRREGULAR && wrote)
    ++*static_cast<quint64 *>(const_cast<void *>(context));
}

// One ICU converter per page, opened on first use and kept: string tables decode and
// encode hundreds of thousands of texts, so nothing may be opened per text. Single-byte
// pages also get a byte -> UTF-16 table taken from the converter once, which makes
// decoding a plain table lookup.
struct tPageConverter {
  UConverter *conv = nullptr;
  quint64 unmapped = 0; // characters written as the substitute so far
  bool singleByte = false;
  bool asciiSame = false; // bytes 0-127 decode to themselves
  bool latinSame = false; // bytes 160-255 do as well (1252): only 128-159 need the table
  std::array<char16_t, 256> toUnicode{};
  std::array<uchar, 256> lowByte{}; // toUnicode's low bytes

  explicit tPageConverter(quint16 page) {
    UErrorCode err = U_ZERO_ERROR;
    const QByteArray name = "windows-" + QByteArray::number(page);
    conv = ucnv_open(name.constData(), &err);
    if (U_FAILURE(err) || !conv) {
      conv = nullptr;
      return;
    }
    // Never let an unmappable character turn into a control byte inside a game file; and
    // count each one, so a writer can say that a text lost characters.
    err = U_ZERO_ERROR;
    ucnv_setSubstChars(conv, "?", 1, &err);
    err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(conv, countingSubstitute, &unmapped, nullptr, nullptr, &err);
    singleByte = ucnv_getMaxCharSize(conv) == 1;
    if (singleByte) {
      for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        UChar out[4];
        err = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(conv, out, 4, &byte, 1, &err);
        toUnicode[size_t(b)] = (U_SUCCESS(err) && n == 1) ? char16_t(out[0]) : char16_t(0xFFFD);
        lowByte[size_t(b)] = uchar(toUnicode[size_t(b)] & 0xFF);
      }
      asciiSame = true;
      for (int b = 0; b < 128; ++b)
        asciiSame = asciiSame && toUnicode[size_t(b)] == char16_t(b);
      latinSame = asciiSame;
      for (int b = 160; b < 256; ++b)
        latinSame = latinSame && toUnicode[size_t(b)] == char16_t(b);
    }
  }
  ~tPageConverter() {
    if (conv)
      ucnv_close(conv);
  }
  tPageConverter(const tPageConverter &) = delete;
  tPageConverter &operator=(const tPageConverter &) = delete;

  void decodeSingleByte(const uchar *in, qsizetype len, char16_t *out) const {
#if defined(__SSE2__)
    // Sixteen bytes at a time are widened as they stand when none needs the table; a block
    // with one goes through the table, byte by byte (patching each such byte after widening
    // costs more than the lookup where most letters are above 127, as in Cyrillic). In a page
    // whose bytes from 160 on decode to themselves only 128-159 need the table, and those are
    // rare (quotes, dashes): they are patched after widening. The last block overlaps the one
    // before instead of leaving a tail byte by byte.
    if (asciiSame && len >= 16) {
      const __m128i zero = _mm_setzero_si128();
      const __m128i below160 = _mm_set1_epi8(char(160 - 256)); // signed: 128-159 lie below it
      auto block = [&](qsizetype i) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        int special = _mm_movemask_epi8(b);
        if (special != 0 && latinSame)
          special = _mm_movemask_epi8(_mm_cmplt_epi8(b, below160));
        if (special == 0 || latinSame) {
          _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(b, zero));
          _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(b, zero));
          for (; special != 0; special &= special - 1) {
            const qsizetype k = i + __builtin_ctz(unsigned(special));
            out[k] = toUnicode[in[k]];
          }
          return;
        }
        for (qsizetype k = i; k < i + 16; ++k)
          out[k] = toUnicode[in[k]];
      };
      qsizetype i = 0;
      for (; i + 16 <= len; i += 16)
        block(i);
      if (i < len)
        block(len - 16);
      return;
    }
#endif
    for (qsizetype i = 0; i < len; ++i)
      out[i] = toUnicode[in[i]];
  }
};

namespace {

// ICU converters must not be shared between threads; the program has one, tests may not.
tPageConverter *converterFor(quint16 page) {
  thread_local std::array<std::unique_ptr<tPageConverter>, icuPages.size()> cache;
  for (size_t i = 0; i < icuPages.size(); ++i) {
    if (icuPages[i] == page) {
      if (!cache[i])
        cache[i] = std::make_unique<tPageConverter>(page);
      return cache[i]->conv ? cache[i].get() : nullptr;
    }
  }
  return nullptr;
}

void ensureCapacity(QByteArray &out, qsizetype needed) {
  if (out.capacity() < needed)
    out.reserve(qMax(needed, out.capacity() * 2));
}

// Appends s encoded in page (0: UTF-8), without NUL. With offsets, offsets[i] receives the
// index of the source unit that produced output byte i.
void appendEncoded(const QString &s, quint16 page, QByteArray &out, std::vector<int32_t> *offsets = nullptr) {
  if (s.isEmpty())
    return;
  if (page == utf8Page) {
    out.append(s.toUtf8());
    return;
  }
  tPageConverter *pc = converterFor(page);
  if (!pc) {
    out.append(s.toLatin1());
    return;
  }
  const qsizetype start = out.size();
  const qsizetype maxBytes = UCNV_GET_MAX_BYTES_FOR_STRING(s.size(), ucnv_getMaxCharSize(pc->conv));
  ensureCapacity(out, start + maxBytes);
  out.resize(start + maxBytes);
  if (offsets)
    offsets->assign(size_t(maxBytes), -1);
  char *target = out.data() + start;
  const UChar *source = reinterpret_cast<const UChar *>(s.utf16());
  UErrorCode err = U_ZERO_ERROR;
  ucnv_resetFromUnicode(pc->conv);
  ucnv_fromUnicode(pc->conv, &target, target + maxBytes, &source, source + s.size(),
                   offsets ? offsets->data() : nullptr, true, &err);
  const qsizetype written = U_SUCCESS(err) ? qsizetype(target - (out.data() + start)) : 0;
  out.resize(start + written);
  if (offsets)
    offsets->resize(size_t(written));
}

template <quint16 Page> qint32 writeStringIn(const QString &s, QByteArray &fstream, bool stringheader) {
  // The string-table format has 32-bit lengths, so the whole text is written: a cut text
  // would lose its NUL and run into the next one when read back.
  const qsizetype start = fstream.size();
  if (stringheader)
    fstream.append(4, '\0');
  const qsizetype textStart = fstream.size();
  appendEncoded(s, Page, fstream);
  fstream.append('\0');
  if (stringheader)
    qToLittleEndian<quint32>(quint32(fstream.size() - textStart), fstream.data() + start);
  return qint32(fstream.size() - start);
}

} // namespace

qsizetype utf8CutLength(const QByteArray &utf8, qsizetype limit) {
  if (utf8.size() <= limit)
    return utf8.size();
  qsizetype n = limit < 0 ? 0 : limit;
  // Byte n starts the first character left out; continuation bytes belong to the one before.
  while (n > 0 && (uchar(utf8.at(n)) & 0xC0) == 0x80)
    --n;
  return n;
}

namespace {

// The substitutes among the first n bytes of out, encoded from s with offsets: a "?" whose
// source character is not one. (In 932 no second byte of a pair is "?".)
quint64 substitutesIn(const QByteArray &out, qsizetype n, const std::vector<int32_t> &offsets, const QString &s) {
  quint64 count = 0;
  for (qsizetype i = 0; i < n && size_t(i) < offsets.size(); ++i) {
    const int32_t from = offsets[size_t(i)];
    count += out[i] == '?' && from >= 0 && from < s.size() && s[from] != u'?';
  }
  return count;
}

template <quint16 Page> qint32 writeBufferIn(const QString &s, QByteArray &b) {
  b.clear();
  tPageConverter *pc = converterFor(Page);
  const quint64 unmappedBefore = pc ? pc->unmapped : 0;
  appendEncoded(s, Page, b);
  constexpr qsizetype maxText = maxFieldBytes - 1; // the NUL stays inside the field
  if (b.size() > maxText) {
    qsizetype n = maxText;
    if (Page == utf8Page) {
      n = utf8CutLength(b, maxText);
    } else {
      // Bytes that came from the same source character share an offset; never split them.
      std::vector<int32_t> offsets;
      b.clear();
      appendEncoded(s, Page, b, &offsets);
      while (n > 0 && size_t(n) < offsets.size() && offsets[size_t(n)] == offsets[size_t(n) - 1])
        --n;
      // Encoded twice, and the end cut off: only the substitutes the field keeps are counted.
      if (pc)
        pc->unmapped = unmappedBefore + substitutesIn(b, n, offsets, s);
    }
    b.truncate(n);
  }
  b.append('\0');
  return qint32(b.size());
}

} // namespace

qint32 writeStringUtf8(const QString &s, QByteArray &f, bool h) {
  return writeStringIn<0>(s, f, h);
}
qint32 writeString932(const QString &s, QByteArray &f, bool h) {
  return writeStringIn<932>(s, f, h);
}
qint32 writeString1250(const QString &s, QByteArray &f, bool h) {
  return writeStringIn<1250>(s, f, h);
}
qint32 writeString1251(const QString &s, QByteArray &f, bool h) {
  return writeStringIn<1251>(s, f, h);
}
qint32 writeString1252(const QString &s, QByteArray &f, bool h) {
  return writeStringIn<1252>(s, f, h);
}
qint32 writeString1253(const QString &s, QByteArray &f, bool h) {
  return writeStringIn<1253>(s, f, h);
}
qint32 writeString1254(const QString &s, QByteArray &f, bool h) {
  return writeStringIn<1254>(s, f, h);
}

qint32 writeBufferUtf8(const QString &s, QByteArray &b) {
  return writeBufferIn<0>(s, b);
}
qint32 writeBuffer932(const QString &s, QByteArray &b) {
  return writeBufferIn<932>(s, b);
}
qint32 writeBuffer1250(const QString &s, QByteArray &b) {
  return writeBufferIn<1250>(s, b);
}
qint32 writeBuffer1251(const QString &s, QByteArray &b) {
  return writeBufferIn<1251>(s, b);
}
qint32 writeBuffer1252(const QString &s, QByteArray &b) {
  return writeBufferIn<1252>(s, b);
}
qint32 writeBuffer1253(const QString &s, QByteArray &b) {
  return writeBufferIn<1253>(s, b);
}
qint32 writeBuffer1254(const QString &s, QByteArray &b) {
  return writeBufferIn<1254>(s, b);
}

rCodepage codepageByNumber(int number) {
  rCodepage c;
  switch (number) {
  case 65001:
    c = {writeStringUtf8, writeBufferUtf8, 0, QStringLiteral("Utf8"), true};
    break;
  case 932:
    c = {writeString932, writeBuffer932, 932, QStringLiteral("932"), false};
    break;
  case 1250:
    c = {writeString1250, writeBuffer1250, 1250, QStringLiteral("1250"), false};
    break;
  case 1251:
    c = {writeString1251, writeBuffer1251, 1251, QStringLiteral("1251"), false};
    break;
  case 1253:
    c = {writeString1253, writeBuffer1253, 1253, QStringLiteral("1253"), false};
    break;
  case 1254:
    c = {writeString1254, writeBuffer1254, 1254, QStringLiteral("1254"), false};
    break;
  default:
    c = {writeString1252, writeBuffer1252, 1252, QStringLiteral("1252"), false};
    break;
  }
  return c;
}

namespace {

// The file name of a path; folders never decide a code page ("x_polish/y_russian.strings"
// is Russian).
QString fileNamePart(const QString &name) {
  const qsizetype sep = qMax(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  return sep < 0 ? name : name.mid(sep + 1);
}

int pageFromTable(const QString &name, const QStringList &langTable) {
  const QString language = languageOfName(name);
  if (language.isEmpty())
    return 1252;
  for (const QString &line : langTable) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
      continue;
    if (ansiLowerCase(line.left(eq).trimmed()) != language)
      continue;
    const QString value = ansiLowerCase(line.mid(eq + 1).trimmed());
    if (value == u"utf8")
      return 65001;
    bool ok = false;
    const int page = value.toInt(&ok, 10);
    return ok ? page : 1252;
  }
  return 1252;
}

} // namespace

QString languageOfName(const QString &name) {
  const QString file = fileNamePart(name);
  const qsizetype underscore = file.lastIndexOf(u'_');
  if (underscore < 0)
    return QString();
  // The extension goes after the language; a dot before the last "_" belongs to the add-on
  // ("Lanterns v8.1_english" names English).
  QString language = file.mid(underscore + 1);
  const qsizetype dot = language.indexOf(u'.');
  if (dot >= 0)
    language.truncate(dot);
  return ansiLowerCase(language.trimmed());
}

void getCodepage(const QString &name, const QStringList &langTable, bool forceUtf8, rCodepage &c) {
  c = codepageByNumber(forceUtf8 ? 65001 : pageFromTable(name, langTable));
}

rCodepage getCodepage(const QString &name, const QStringList &langTable, bool forceUtf8) {
  rCodepage c;
  getCodepage(name, langTable, forceUtf8, c);
  return c;
}

tTextDecoder::tTextDecoder(const rCodepage &c) : utf8(c.isUtf8), pc(c.isUtf8 ? nullptr : converterFor(c.c)) {}

QString tTextDecoder::decode(const char *data, qsizetype len) const {
  if (len <= 0)
    return QString();
  if (utf8)
    return QString::fromUtf8(data, len);
  if (!pc)
    return QString::fromLatin1(data, len);
  if (pc->singleByte) {
    QString s(len, Qt::Uninitialized);
    pc->decodeSingleByte(reinterpret_cast<const uchar *>(data), len, reinterpret_cast<char16_t *>(s.data()));
    return s;
  }
  // A multi-byte page never yields more UTF-16 units than bytes plus a pending
  // substitution; twice the length is a safe bound.
  const qsizetype cap = len * 2 + 2;
  QString s(cap, Qt::Uninitialized);
  UChar *target = reinterpret_cast<UChar *>(s.data());
  UChar *const targetStart = target;
  const char *source = data;
  UErrorCode err = U_ZERO_ERROR;
  ucnv_resetToUnicode(pc->conv);
  ucnv_toUnicode(pc->conv, &target, target + cap, &source, data + len, nullptr, true, &err);
  if (U_FAILURE(err))
    return QString::fromLatin1(data, len);
  s.truncate(target - targetStart);
  return s;
}

const uchar *tTextDecoder::hashBytes() const {
  return pc && pc->singleByte ? pc->lowByte.data() : nullptr;
}

bool tTextDecoder::decodeSingleByteInto(const char *data, qsizetype len, char16_t *out) const {
  if (!pc || !pc->singleByte)
    return false;
  pc->decodeSingleByte(reinterpret_cast<const uchar *>(data), len, out);
  return true;
}

QString decodeBytes(const char *data, qsizetype len, const rCodepage &c) {
  return tTextDecoder(c).decode(data, len);
}

void decodeBytes(const QByteArray &raw, const rCodepage &c, QString &s) {
  s = decodeBytes(raw.constData(), raw.size(), c);
}

QByteArray encodeText(const QString &s, const rCodepage &c) {
  QByteArray out;
  appendEncoded(s, c.isUtf8 ? utf8Page : c.c, out);
  return out;
}

quint64 unmappedCharacters(const rCodepage &c) {
  if (c.isUtf8)
    return 0;
  const tPageConverter *pc = converterFor(c.c);
  return pc ? pc->unmapped : 0;
}
