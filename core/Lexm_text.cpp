#include "core/Lexm_text.h"

#include <array>

#include <unicode/uchar.h>

namespace {
// The lower case of every unit, asked of ICU once: each loaded source is lower-cased, and a
// call per letter of a Cyrillic or Greek text cost more than the rest of its analysis.
struct tLowerTable {
  std::array<char16_t, 0x10000> lower{};
  tLowerTable() {
    for (char32_t u = 0; u < 0x10000; ++u) {
      const char16_t unit = char16_t(u);
      if (u < 0x80) {
        lower[u] = (u >= 'A' && u <= 'Z') ? char16_t(u + 32) : unit;
      } else if (QChar::isSurrogate(u)) {
        lower[u] = unit;
      } else {
        const UChar32 l = u_tolower(UChar32(u));
        lower[u] = l <= 0xFFFF ? char16_t(l) : unit;
      }
    }
  }
};

const std::array<char16_t, 0x10000> &lowerTable() {
  static const tLowerTable table;
  return table.lower;
}
} // namespace

char16_t ansiLowerUnit(char16_t u) {
  return lowerTable()[u];
}

void ansiLowerInPlace(QString &s) {
  const auto &lower = lowerTable();
  const char16_t *units = reinterpret_cast<const char16_t *>(s.constData());
  const qsizetype n = s.size();
  qsizetype i = 0;
  while (i < n && lower[units[i]] == units[i])
    ++i;
  if (i == n)
    return; // nothing to change: a shared text stays shared
  char16_t *out = reinterpret_cast<char16_t *>(s.data());
  for (; i < n; ++i)
    out[i] = lower[out[i]];
}

QString ansiLowerCase(const QString &s) {
  QString r(s);
  ansiLowerInPlace(r);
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
