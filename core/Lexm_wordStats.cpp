// Word statistics and word suggestions.
#include "core/Lexm_wordStats.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_text.h"
#include "core/Lexm_textAnalysis.h"

#include <algorithm>

// ---- the one-word entries --------------------------------------------------------------

void tOneWordVocab::clear() {
  m_entries.clear();
  m_byWord.clear();
  m_byTrans.clear();
  m_indexed = false;
}

void tOneWordVocab::push_back(tSkyStr *sk) {
  m_entries.push_back(sk);
  m_indexed = false;
}

// Pairs each entry's one-word hash and translation hash with its position, then sorts by hash and
// then position, so forEachIn's lower_bound finds the run of equal hashes and walks it in list
// order.
void tOneWordVocab::buildIndex() const {
  m_byWord.clear();
  m_byTrans.clear();
  m_byWord.reserve(m_entries.size());
  m_byTrans.reserve(m_entries.size());
  for (quint32 i = 0; i < quint32(m_entries.size()); ++i) {
    m_byWord.push_back({oneWordHash(m_entries[i]), i});
    m_byTrans.push_back({m_entries[i]->hashTrans, i});
  }
  std::sort(m_byWord.begin(), m_byWord.end());
  std::sort(m_byTrans.begin(), m_byTrans.end());
  m_indexed = true;
}

// ---- the word-count list ---------------------------------------------------------------

rStrSearch *tWordCountList::find(QStringView word) {
  // Entries that share a hash are told apart by comparing the text, so a hash collision never
  // returns a different word.
  auto [it, end] = m_index.equal_range(strHash(word.data(), word.size()));
  for (; it != end; ++it)
    if (items[it->second].s == word)
      return &items[it->second];
  return nullptr;
}

rStrSearch &tWordCountList::append(QStringView word, qint32 nb, bool banned) {
  // The index stores the new item's position in items rather than a pointer, so later growth of
  // the vector does not invalidate it.
  m_index.emplace(strHash(word.data(), word.size()), items.size());
  items.push_back(rStrSearch{banned, word.toString(), nb});
  return items.back();
}

void tWordCountList::clear() {
  items.clear();
  m_index.clear();
}

// ---- counting --------------------------------------------------------------------------

qint32 countWord(tWordCountList &list, QStringView word, qint32 inc, qint32 minLen, quint32 srcHash) {
  // Words of minLen characters or fewer are not counted: with minLen 3, "the" returns 0 but "they"
  // is counted.
  if (word.size() <= minLen)
    return 0;
  if (rStrSearch *e = list.find(word)) {
    if (e->banned)
      return e->nb;
    e->nb += inc;
    return e->nb;
  }
  // A new word is banned when wordFree rejects it for the source hash; with srcHash 0 it is never
  // banned.
  list.append(word, inc, !wordFree(srcHash, strHash(word.data(), word.size())));
  return inc;
}

bool wordFree(quint32 srcHash, quint32 wordHash) {
  if (srcHash == 0)
    return true;
  // A word is barred when it is the known translation of some other single word, unless one
  // of the entries that translate to it has the asked word as its source.
  bool seen = false;
  // free holds the result for the last entry visited; the walk stops at the first entry whose word
  // is the source, so a single match frees the word.
  bool free = false;
  oneWordVocab.forEachOfTrans(wordHash, [&](const tSkyStr *sk) {
    seen = true;
    free = oneWordHash(sk) == srcHash;
    return !free;
  });
  return !seen || free;
}

namespace {

// AnsiLowerCase(replacePunct(s)) in one copy, without the CRs that the word walk drops.
QString wordText(const QString &s) {
  QString t;
  t.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s[i].unicode();
    if (u == u'\r')
      continue;
    // Punctuation becomes a space, so it ends a word in countWordsInString.
    t.append(QChar(isPunctChar(u) ? u' ' : lowerUnitAt(s, i)));
  }
  return t;
}

bool endsWord(char16_t u) {
  return u == u' ' || u == u'\'' || u == u'\n';
}

} // namespace

qint32 countWordsInString(const QString &s, tWordCountList &list, quint32 srcHash) {
  const QString t = wordText(s);
  qint32 best = 0;
  qsizetype start = 0;
  const qsizetype n = t.size();
  // i runs one past the end, so the last word, which has no separator after it, is counted too:
  // "hello world" counts "hello" at i=5 and "world" at i=11.
  for (qsizetype i = 0; i <= n; ++i) {
    if (i < n && !endsWord(t.at(i).unicode()))
      continue;
    if (i > start)
      best = std::max(best, countWord(list, QStringView(t).mid(start, i - start), 1, 3, srcHash));
    start = i + 1;
  }
  return best;
}

// ---- the two lists ---------------------------------------------------------------------

void listWords(QStringList &strings, const QString &s, qint32 max) {
  strings.clear();
  tWordCountList list;
  // srcHash 0 makes wordFree accept every word, so nothing is banned here.
  countWordsInString(s, list, 0);
  std::vector<const rStrSearch *> order;
  order.reserve(list.items.size());
  for (const rStrSearch &e : list.items)
    order.push_back(&e);
  std::stable_sort(order.begin(), order.end(),
                   [](const rStrSearch *a, const rStrSearch *b) { return cmpWordText(a, b) > 0; });
  for (const rStrSearch *e : order) {
    if (strings.size() >= max)
      break;
    strings.append(e->s);
  }
}

namespace {

QString trimBlanks(const QString &s) {
  qsizetype b = 0;
  qsizetype e = s.size();
  while (b < e && s.at(b).unicode() <= 32)
    ++b;
  while (e > b && s.at(e - 1).unicode() <= 32)
    --e;
  return s.mid(b, e - b);
}

bool holdsWord(const tSkyStr *sk, quint32 h) {
  for (const quint32 w : sk->aWords())
    if (w == h)
      return true;
  return false;
}

} // namespace

bool suggestionRanking(const QString &word, std::vector<rStrSearch> &ranking) {
  ranking.clear();
  // The word is lower-cased and trimmed of spaces and control characters before hashing; a word of
  // fewer than 3 characters has nothing to look up.
  const QString w = trimBlanks(ansiLowerCase(word));
  if (w.size() < 3)
    return false;
  const quint32 h = strHash(w);
  tWordCountList list;
  qint32 best = 0;

  // Each one-word entry with this source adds its whole lower-cased translation as one candidate
  // with weight 99, and sets best to 99 so that the statistics below are skipped.
  oneWordVocab.forEachOfWord(h, [&](const tSkyStr *sk) {
    countWord(list, ansiLowerCase(replacePunct(sk->gTrans)), 99, 1, 0);
    best = 99;
    return true;
  });

  if (best == 0) {
    // Otherwise, count the translation words of entries in the suggestion tables whose source
    // holds the word, banning translations of other single words; stop once any word passes 99.
    for (const int t : suggestListIndexes) {
      for (const std::unique_ptr<tSkyStr> &sk : vocabLists[size_t(t)]) {
        if (!holdsWord(sk.get(), h))
          continue;
        best = std::max(best, countWordsInString(sk->gTrans, list, h));
        if (best > 99)
          break;
      }
      if (best > 99)
        break;
    }
  }

  // Only words seen at least about a third as often as the best are offered: best 10 gives 5, and
  // best 99 gives 34. Best 0 gives 1, so the ranking stays empty and the call returns true.
  const qint32 threshold = (best + 5) / 3;
  if (threshold <= 1)
    return true;
  for (rStrSearch &e : list.items)
    if (!e.banned && e.nb >= threshold)
      ranking.push_back(std::move(e));
  std::stable_sort(ranking.begin(), ranking.end(),
                   [](const rStrSearch &a, const rStrSearch &b) { return cmpWordCount(&a, &b) > 0; });
  return true;
}

void suggestWords(QStringList &strings, const QString &word, qint32 max) {
  std::vector<rStrSearch> ranking;
  if (!suggestionRanking(word, ranking))
    return;
  strings.clear();
  for (const rStrSearch &e : ranking) {
    if (strings.size() >= max)
      break;
    strings.append(e.s);
  }
}
