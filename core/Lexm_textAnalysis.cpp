#include "core/Lexm_textAnalysis.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

quint32 strHash(const QChar *s, qsizetype n) {
  quint32 h = fnvOffsetBasis;
  for (qsizetype i = 0; i < n; ++i)
    h = (h ^ (s[i].unicode() & 0xFFu)) * fnvPrime;
  return h;
}

quint32 strHash(const QString &s) {
  return strHash(s.constData(), s.size());
}

namespace {
// One text being hashed by hashInLanes.
template <typename Unit> struct rHashLane {
  const Unit *p = nullptr;
  const Unit *end = nullptr;
  quint32 h = fnvOffsetBasis;
  qsizetype owner = -1;
};

// Four lanes, each stepping its own text one unit at a time; a lane whose text ends writes
// its hash and takes the next text. The four chains are independent, so their multiplies
// overlap. Text i is the units [begin(i), begin(i) + length(i)); low gives a unit's hashed byte.
template <typename Unit, typename Texts, typename Low>
void hashInLanes(const Texts &texts, qsizetype n, quint32 *hashes, Low low) {
  qsizetype next = 0;
  auto take = [&](rHashLane<Unit> &l) {
    while (next < n) {
      const qsizetype i = next++;
      const qsizetype len = texts.length(i);
      if (len == 0) {
        hashes[i] = fnvOffsetBasis;
        continue;
      }
      l.p = texts.begin(i);
      l.end = l.p + len;
      l.h = fnvOffsetBasis;
      l.owner = i;
      return true;
    }
    l.owner = -1;
    return false;
  };
  rHashLane<Unit> a, b, c, d;
  if (take(a) && take(b) && take(c) && take(d)) {
    auto step = [&](rHashLane<Unit> &l) {
      l.h = (l.h ^ low(*l.p++)) * fnvPrime;
      if (Q_UNLIKELY(l.p == l.end)) {
        hashes[l.owner] = l.h;
        return take(l);
      }
      return true;
    };
    for (;;) {
      // Each lane must step once per round even after another ran out, so that no lane is
      // left holding a finished text: no short-circuit between the steps.
      const bool moreA = step(a), moreB = step(b), moreC = step(c), moreD = step(d);
      if (!(moreA && moreB && moreC && moreD))
        break;
    }
  }
  for (rHashLane<Unit> *l : {&a, &b, &c, &d}) {
    if (l->owner < 0)
      continue;
    quint32 v = l->h;
    while (l->p != l->end)
      v = (v ^ low(*l->p++)) * fnvPrime;
    hashes[l->owner] = v;
  }
}

struct tViews {
  const QStringView *v;
  qsizetype length(qsizetype i) const { return v[i].size(); }
  const char16_t *begin(qsizetype i) const { return v[i].utf16(); }
};

struct tByteViews {
  const QByteArrayView *v;
  qsizetype length(qsizetype i) const { return v[i].size(); }
  const uchar *begin(qsizetype i) const { return reinterpret_cast<const uchar *>(v[i].data()); }
};
} // namespace

void strHashes(const QStringView *texts, quint32 *hashes, qsizetype n) {
  hashInLanes<char16_t>(tViews{texts}, n, hashes, [](char16_t u) { return quint32(u & 0xFFu); });
}

void strHashesOfBytes(const QByteArrayView *texts, const uchar *lowByte, quint32 *hashes, qsizetype n) {
  hashInLanes<uchar>(tByteViews{texts}, n, hashes, [lowByte](uchar b) { return quint32(lowByte[b]); });
}

quint32 fnv1aStep(quint32 h, quint32 v) {
  return ((h != 0 ? h : fnvOffsetBasis) ^ v) * fnvPrime;
}

namespace {
int longTagIndex(const QString &tag) {
  if (tag.size() < 6)
    return -1;
  char16_t head[6];
  for (int i = 0; i < 6; ++i)
    head[i] = lowerUnitAt(tag, i);
  for (int k = 0; k < int(longTagPrefixes.size()); ++k) {
    const QLatin1StringView p = longTagPrefixes[size_t(k)];
    bool same = true;
    for (int i = 0; i < 6 && same; ++i)
      same = head[i] == char16_t(uchar(p[i].toLatin1()));
    if (same)
      return k;
  }
  return -1;
}

// The long tags of s become their short forms in r.sLD, and each joins r.sTag (and tagList);
// returns how many there were.
int shortenTags(const QString &s, QStringList *tagList, rParse &r) {
  r.sLD.reserve(s.size());
  QString buf;
  bool inTag = false;
  int tagCount = 0;
  for (const QChar ch : s) {
    if (ch == QLatin1Char('<')) {
      if (inTag) {
        r.sLD += buf; // an unclosed "<" is text
        buf.clear();
      }
      inTag = true;
    }
    if (inTag)
      buf += ch;
    else
      r.sLD += ch;
    if (ch == QLatin1Char('>') && inTag) {
      const int k = longTagIndex(buf);
      if (k >= 0) {
        r.sTag += buf;
        if (tagList)
          tagList->append(buf);
        r.sLD += shortTags[size_t(k)];
        ++tagCount;
      } else {
        r.sLD += buf;
      }
      buf.clear();
      inTag = false;
    }
  }
  if (inTag)
    r.sLD += buf;
  return tagCount;
}
} // namespace

void parseTags(const QString &s, QStringList *tagList, rParse &r) {
  r = rParse();
  int tagCount = 0;
  // Most texts hold no tag: their comparison text is the text itself, shared, not rebuilt unit
  // by unit.
  if (!s.contains(QLatin1Char('<')))
    r.sLD = s;
  else
    tagCount = shortenTags(s, tagList, r);

  if (r.sLD.size() >= 2 && r.sLD.size() <= 24) {
    r.sOneWord = ansiLowerCase(replacePunct(r.sLD));
    r.sIsOneWord = !r.sOneWord.contains(QLatin1Char(' '));
  }
  // The count is one byte; it saturates rather than wrapping to "no tags".
  r.sTagCount = quint8(std::min(tagCount, 255));
  r.sTagHash = tagCount > 0 ? strHash(ansiLowerCase(r.sTag)) : 0;
}

QString replacePunct(const QString &s) {
  QString t(s);
  for (QChar &c : t)
    if (isPunctChar(c.unicode()))
      c = QLatin1Char(' ');
  return t;
}

namespace {
// strHash of the lower-cased word, without making the lower-cased copy.
quint32 wordHash(QStringView word) {
  quint32 h = fnvOffsetBasis;
  for (qsizetype i = 0; i < word.size(); ++i)
    h = (h ^ (lowerUnitAt(word, i) & 0xFFu)) * fnvPrime;
  return h;
}
} // namespace

void addWordHash(QStringView word, tWordHashes &aWords) {
  if (word.size() <= 2)
    return;
  aWords.append(wordHash(word));
}

int splitWords(QStringView s, quint32 *words, int count) {
  auto add = [&](QStringView word) {
    if (word.size() > 2 && count < tWordHashes::capacity)
      words[count++] = wordHash(word);
  };

  // The word is gathered in a buffer because a CR inside it is dropped, not a break.
  constexpr qsizetype stackWord = 256;
  QChar local[stackWord];
  QString heap;
  qsizetype n = 0;
  auto flush = [&] {
    add(n <= stackWord ? QStringView(local, n) : QStringView(heap));
    n = 0;
    heap.clear();
  };
  for (const QChar ch : s) {
    const char16_t u = ch.unicode();
    if (u == ' ' || u == '\n' || isPunctChar(u)) {
      flush();
    } else if (u != '\r') {
      if (n < stackWord) {
        local[n] = ch;
      } else {
        if (n == stackWord)
          heap = QString(local, stackWord);
        heap += ch;
      }
      ++n;
    }
    if (count > 30)
      break;
  }
  if (n > 0 && count <= 30)
    flush();
  return count;
}

void splitWords(const QString &s, tWordHashes &aWords) {
  // Gathered here and stored in one exact-size block at the end.
  quint32 words[tWordHashes::capacity];
  const int before = aWords.size();
  std::copy(aWords.begin(), aWords.end(), words);
  const int count = splitWords(s, words, before);
  if (count != before)
    aWords.assign(words, count);
}

int compareWords(const tSkyStr *a, const tSkyStr *b) {
  const tWordSpan aWords = a->aWords();
  const tWordSpan bWords = b->aWords();
  const int n = aWords.size();
  if (n == 0)
    return 2;
  int need;
  int allowed;
  if (n <= 2) {
    need = 1;
    allowed = 10;
  } else {
    need = n == 3 ? 2 : n / 2;
    allowed = std::min(int(std::lround(double(a->sLD().size()) / 1.5)), 25);
  }
  int matched = 0;
  int missed = 0;
  for (const quint32 h : aWords) {
    if (bWords.contains(h))
      ++matched;
    else
      ++missed;
    if (matched >= need)
      return allowed;
    if (missed >= need + 1)
      return 0;
  }
  return 0;
}

int levenshtein(QStringView a, QStringView b) {
  const qsizetype la = a.size();
  const qsizetype lb = b.size();
  if (la == 0)
    return int(lb);
  if (lb == 0)
    return int(la);
  // Row by row over the matrix; only the previous row is ever read.
  std::vector<int> prev(size_t(lb) + 1);
  std::vector<int> cur(size_t(lb) + 1);
  for (qsizetype j = 0; j <= lb; ++j)
    prev[size_t(j)] = int(j);
  for (qsizetype i = 1; i <= la; ++i) {
    cur[0] = int(i);
    const QChar ca = a[i - 1];
    for (qsizetype j = 1; j <= lb; ++j) {
      const int cost = ca == b[j - 1] ? 0 : 1;
      cur[size_t(j)] = std::min({cur[size_t(j - 1)] + 1, prev[size_t(j)] + 1, prev[size_t(j - 1)] + cost});
    }
    std::swap(prev, cur);
  }
  return prev[size_t(lb)];
}

int levenshtein(const QString &a, const QString &b) {
  return levenshtein(QStringView(a), QStringView(b));
}

int levenshteinBounded(QStringView a, QStringView b, int limit) {
  if (limit <= 0)
    return 0;
  const qsizetype la = a.size();
  const qsizetype lb = b.size();
  if (std::abs(la - lb) >= limit)
    return limit;
  if (la == 0)
    return int(lb);
  if (lb == 0)
    return int(la);

  // Values are clipped at limit: min(x, L) + 1 clipped again equals min(x + 1, L), so the
  // clipped matrix ends in min(distance, limit). Cells outside the band |i - j| <= limit are
  // at least limit and stand as limit.
  constexpr qsizetype stackRow = 258;
  int stackRows[2][stackRow];
  thread_local std::vector<int> heapRows;
  int *prev;
  int *cur;
  if (lb + 2 <= stackRow) {
    prev = stackRows[0];
    cur = stackRows[1];
  } else {
    if (heapRows.size() < size_t(2 * (lb + 2)))
      heapRows.resize(size_t(2 * (lb + 2)));
    prev = heapRows.data();
    cur = prev + lb + 2;
  }

  const int L = limit;
  const qsizetype first = std::min<qsizetype>(lb, L + 1);
  for (qsizetype j = 0; j <= first; ++j)
    prev[j] = int(std::min<qsizetype>(j, L));
  if (first + 1 <= lb)
    prev[first + 1] = L;

  for (qsizetype i = 1; i <= la; ++i) {
    const qsizetype jlo = std::max<qsizetype>(1, i - L);
    const qsizetype jhi = std::min<qsizetype>(lb, i + L);
    int rowMin;
    if (jlo == 1) {
      cur[0] = int(std::min<qsizetype>(i, L));
      rowMin = cur[0];
    } else {
      cur[jlo - 1] = L;
      rowMin = L;
    }
    const QChar ca = a[i - 1];
    for (qsizetype j = jlo; j <= jhi; ++j) {
      const int cost = ca == b[j - 1] ? 0 : 1;
      int v = std::min({prev[j - 1] + cost, prev[j] + 1, cur[j - 1] + 1});
      if (v > L)
        v = L;
      cur[j] = v;
      if (v < rowMin)
        rowMin = v;
    }
    if (jhi < lb)
      cur[jhi + 1] = L;
    if (rowMin >= L)
      return L;
    std::swap(prev, cur);
  }
  return prev[lb];
}
