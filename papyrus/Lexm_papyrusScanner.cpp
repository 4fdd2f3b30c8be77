/*
 * Splits one Papyrus listing line into tokens and maps token kinds to the highlighter's display
 * attributes. pexScanLine walks the line once and emits a token on every step. A range state is
 * passed in and returned, so a "{", "[" or '"' opened on one line goes on into the next.
 * Identifiers are hashed without regard to ASCII case into KeyIndices, a table built on first use
 * from the keyword table, and a hit is confirmed by comparing the whole text with the keyword's
 * lower form. GetTokenAttribute and GetDefaultAttribute turn kinds and default slots into indices
 * of pexAttributes.
 */
#include "papyrus/Lexm_papyrusScanner.h"

#include <cstring>

namespace {

inline char16_t lowerAscii(char16_t u) {
  // Only A–Z is folded ('A' 65 + 32 = 'a' 97), so keyword matching ignores ASCII case only.
  return u >= 'A' && u <= 'Z' ? char16_t(u + 32) : u;
}

inline bool isLineEnd(char16_t u) {
  // NUL counts as a line end, so an open range stops before it and the NUL becomes its own tkNull
  // token.
  return u == 0 || u == '\n' || u == '\r';
}

} // namespace

const std::vector<int> &KeyIndices() {
  // A function-local static, so the table is filled once, on the first call. Each slot stays -1
  // until some keyword hashes to it.
  static const std::vector<int> indices = [] {
    std::vector<int> v(pexHashSize, -1);
    const tPexKeyword *kw = KeyWords();
    for (int i = 0; i < keyWordCount(); ++i) {
      const QString word = QString::fromLatin1(kw[i].lower);
      int length = 0;
      // Keywords go through the same HashIdent as scanned text, so a lookup lands on the keyword's
      // slot; the length it reports is not needed here.
      v[HashIdent(word.constData(), 0, int(word.size()), length)] = i;
    }
    return v;
  }();
  return indices;
}

unsigned HashIdent(const QChar *text, int from, int end, int &length) {
  quint32 h = 0;
  int i = from;
  while (i < end && IsIdentChar(text[i])) {
    // The arithmetic wraps modulo 2^32 because h is quint32. For example, "if" gives 105, then
    // 105*527+102 = 55437, and 55437 % 31751 = 23686; "IF" gives the same slot.
    h = h * 527u + lowerAscii(text[i].unicode());
    ++i;
  }
  // This is zero when text[from] is not an identifier character; callers advance by it.
  length = i - from;
  return h % pexHashSize;
}

TtkTokenKind IdentTokenKind(const QChar *text, int from, int end, int &length) {
  const int index = KeyIndices()[HashIdent(text, from, end, length)];
  if (index < 0)
    return tkIdentifier;
  const tPexKeyword &kw = KeyWords()[index];
  // Another word can share the slot, so the length is checked first and then every lower-cased
  // character.
  if (int(std::strlen(kw.lower)) != length)
    return tkIdentifier;
  for (int k = 0; k < length; ++k)
    if (lowerAscii(text[from + k].unicode()) != char16_t(kw.lower[k]))
      return tkIdentifier;
  return kw.kind;
}

// The argument is ignored; every keyword is listed in table order.
QString GetKeyWords(int) {
  QString r;
  for (int i = 0; i < keyWordCount(); ++i) {
    if (i)
      r += u',';
    r += QLatin1String(KeyWords()[i].display);
  }
  return r;
}

// Each step advances pos by at least one unit, so the tokens cover the line from 0 to length with
// no gap.
TRangeState pexScanLine(const QChar *text, int length, TRangeState range, std::vector<tPexToken> &tokens) {
  tokens.clear();
  int pos = 0;
  while (pos < length) {
    const int start = pos;
    const char16_t c = text[pos].unicode();
    TtkTokenKind kind;
    if (c == 0) {
      kind = tkNull;
      ++pos;
    } else if (c == '\n') {
      kind = tkSpace;
      ++pos;
    } else if (c == '\r') {
      kind = tkSpace;
      ++pos;
      if (pos < length && text[pos] == u'\n')
        ++pos;
    } else if (range != rsUnKnown) {
      const char16_t closer = range == rsBracket2Comment ? u'}' : range == rsBracketComment ? u']' : u'"';
      kind = range == rsBracket2Comment ? tkComment2 : range == rsBracketComment ? tkComment3 : tkString;
      while (pos < length && !isLineEnd(text[pos].unicode())) {
        if (text[pos++].unicode() == closer) {
          range = rsUnKnown;
          break;
        }
      }
    } else if (c <= 32) {
      kind = tkSpace;
      ++pos;
      while (pos < length && text[pos].unicode() <= 32 && !isLineEnd(text[pos].unicode()))
        ++pos;
    } else if (c == '"') {
      range = rsString;
      kind = tkString;
      ++pos;
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
      int n = 0;
      kind = IdentTokenKind(text, pos, length, n);
      pos += n;
    } else if (c == '[') {
      range = rsBracketComment;
      kind = tkComment3;
      ++pos;
    } else if (c == '{') {
      range = rsBracket2Comment;
      kind = tkComment2;
      ++pos;
    } else {
      // Any other unit, including non-ASCII, is a one-unit unknown token.
      kind = tkUnknown;
      ++pos;
    }
    tokens.push_back({start, pos - start, kind});
  }
  return range;
}

const tPexAttribute *pexAttributes() {
  static const tPexAttribute attributes[] = {
      {"Comment2", "Comment2", false, true, 0x808080},
      {"Comment3", "Comment3", true, false, 0x008000},
      {"Identifier", "Identifier", false, false, -1},
      {"ReservedWord", "Reserved Word", true, false, 0x800000},
      {"Papyrus", "Papyrus", true, false, 0x000000},
      {"Space", "Space", false, false, -1},
      {"String", "String", true, false, 0x000080},
      {"word0", "word0", false, true, 0x800000},
      {"word2", "word2", true, false, 0x008000},
      {"word3", "word3", true, false, 0x800080},
  };
  return attributes;
}

// Identifier and unknown share attribute 2; tkNull gets -1.
int GetTokenAttribute(TtkTokenKind kind) {
  switch (kind) {
  case tkComment2:
    return 0;
  case tkComment3:
    return 1;
  case tkIdentifier:
  case tkUnknown:
    return 2;
  case tkKey:
    return 3;
  case tkPapyrus:
    return 4;
  case tkSpace:
    return 5;
  case tkString:
    return 6;
  case tkword0:
    return 7;
  case tkword2:
    return 8;
  case tkword3:
    return 9;
  default:
    return -1;
  }
}

int GetDefaultAttribute(int index) {
  switch (index) {
  case 1:
    return 2;
  case 2:
    return 3;
  case 3:
    return 6;
  case 4:
    return 5;
  default:
    return -1;
  }
}

QString pexLanguageName() {
  return QStringLiteral("pex");
}
QString pexSampleSource() {
  return QStringLiteral("{highlighter}");
}
QString pexDefaultFilter() {
  return QStringLiteral("All files (*.*)|*.*");
}
bool pexIsFilterStored(const QString &filter) {
  return filter != pexDefaultFilter();
}
