#include "core/Lexm_text.h"

#include <unicode/uchar.h>

char16_t ansiLowerUnit(char16_t u) {
  if (u < 0x80)
    return (u >= 'A' && u <= 'Z') ? char16_t(u + 32) : u;
  if (QChar::isSurrogate(u))
    return u;
  const UChar32 l = u_tolower(u);
  return l <= 0xFFFF ? char16_t(l) : u;
}

QString ansiLowerCase(const QString &s) {
  QString r(s);
  for (QChar &c : r)
    c = QChar(ansiLowerUnit(c.unicode()));
  return r;
}

QString ansiUpperCase(const QString &s) {
  QString r(s);
  for (QChar &c : r) {
    const char16_t u = c.unicode();
    if (u < 0x80) {
      if (u >= 'a' && u <= 'z')
        c = QChar(u - 32);
      continue;
    }
    if (QChar::isSurrogate(u))
      continue;
    const UChar32 l = u_toupper(u);
    if (l <= 0xFFFF)
      c = QChar(char16_t(l));
  }
  return r;
}

static inline int foldAscii(char16_t u) {
  return (u >= 'a' && u <= 'z') ? u - 32 : u;
}

int compareText(const QString &a, const QString &b) {
  const qsizetype n = qMin(a.size(), b.size());
  const char16_t *pa = reinterpret_cast<const char16_t *>(a.constData());
  const char16_t *pb = reinterpret_cast<const char16_t *>(b.constData());
  for (qsizetype i = 0; i < n; ++i) {
    const int ca = foldAscii(pa[i]);
    const int cb = foldAscii(pb[i]);
    if (ca != cb)
      return ca - cb;
  }
  return int(a.size() - b.size());
}
