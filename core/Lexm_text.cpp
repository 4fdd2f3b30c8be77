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

namespace {

bool isHigh(char16_t u) {
  return (u & 0xFC00) == 0xD800;
}
bool isLow(char16_t u) {
  return (u & 0xFC00) == 0xDC00;
}

// The lower case of the pair hi lo as a pair again; a letter whose lower case would leave the
// supplementary planes keeps its units, so the length never changes.
void lowerPair(char16_t &hi, char16_t &lo) {
  const UChar32 c = 0x10000 + ((UChar32(hi) - 0xD800) << 10) + (UChar32(lo) - 0xDC00);
  const UChar32 l = u_tolower(c);
  if (l == c || l < 0x10000)
    return;
  hi = char16_t(0xD800 + ((l - 0x10000) >> 10));
  lo = char16_t(0xDC00 + ((l - 0x10000) & 0x3FF));
}

} // namespace

char16_t lowerUnitAt(QStringView s, qsizetype i) {
  const char16_t u = s[i].unicode();
  if (!QChar::isSurrogate(u))
    return lowerTable()[u];
  char16_t hi, lo;
  if (isHigh(u) && i + 1 < s.size() && isLow(s[i + 1].unicode())) {
    hi = u;
    lo = s[i + 1].unicode();
    lowerPair(hi, lo);
    return hi;
  }
  if (isLow(u) && i > 0 && isHigh(s[i - 1].unicode())) {
    hi = s[i - 1].unicode();
    lo = u;
    lowerPair(hi, lo);
    return lo;
  }
  return u; // a lone surrogate stays as it is
}

void ansiLowerInPlace(QString &s) {
  const auto &lower = lowerTable();
  const char16_t *units = reinterpret_cast<const char16_t *>(s.constData());
  const qsizetype n = s.size();
  // Up to the first unit that changes; a pair is looked at whole, since its lower case
  // changes both units.
  qsizetype i = 0;
  for (; i < n; ++i) {
    const char16_t u = units[i];
    if (lower[u] != u)
      break;
    if (isHigh(u) && i + 1 < n && isLow(units[i + 1])) {
      char16_t hi = u, lo = units[i + 1];
      lowerPair(hi, lo);
      if (hi != u || lo != units[i + 1])
        break;
      ++i;
    }
  }
  if (i == n)
    return; // nothing to change: a shared text stays shared
  char16_t *out = reinterpret_cast<char16_t *>(s.data());
  for (; i < n; ++i) {
    if (isHigh(out[i]) && i + 1 < n && isLow(out[i + 1])) {
      lowerPair(out[i], out[i + 1]);
      ++i;
    } else {
      out[i] = lower[out[i]];
    }
  }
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
