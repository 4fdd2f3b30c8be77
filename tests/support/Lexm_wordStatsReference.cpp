/*
 * Reference word statistics computed by plain linear scans. naiveCountWordsInString lowercases the
 * text, replaces punctuation, splits it into words and counts each through naiveCountWord.
 * naiveCountWord searches its list from the start, and naiveWordFree decides whether a new word
 * enters as banned. naiveListWords and naiveSuggestionRanking sort the resulting list and read it
 * from its end. All of them read the shared oneWordVocab, and the ranking also reads vocabLists
 * and suggestListIndexes.
 */
#include "support/Lexm_wordStatsReference.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_text.h"
#include "core/Lexm_textAnalysis.h"

#include <algorithm>

// A word is free when no oneWordVocab entry translates to it, or when some entry that does has
// srcHash as its first source word; it is banned only when every matching entry disagrees.
bool naiveWordFree(quint32 srcHash, quint32 wordHash) {
  if (srcHash == 0)
    return true;
  bool result = true;
  for (const tSkyStr *sk : oneWordVocab) {
    if (sk->hashTrans != wordHash)
      continue;
    result = (sk->aWords().isEmpty() ? 0u : sk->aWords()[0]) == srcHash;
    if (result)
      break;
  }
  return result;
}

qint32 naiveCountWord(std::vector<rStrSearch> &list, const QString &word, qint32 inc, qint32 minLen,
                      quint32 srcHash) {
  // With minLen 3, "the" returns 0 and is never listed, while "then" is counted.
  if (word.size() <= minLen)
    return 0;
  for (rStrSearch &e : list) {
    if (e.s != word)
      continue;
    // A banned word keeps its count, which is returned unchanged.
    if (e.banned)
      return e.nb;
    e.nb += inc;
    return e.nb;
  }
  list.push_back(rStrSearch{!naiveWordFree(srcHash, strHash(word)), word, inc});
  return inc;
}

qint32 naiveCountWordsInString(const QString &s, std::vector<rStrSearch> &list, quint32 srcHash) {
  const QString t = ansiLowerCase(replacePunct(s));
  qint32 best = 0;
  QString word;
  for (const QChar c : t) {
    // Apostrophes split words too, so "don't" yields "don" and "t".
    if (c == QLatin1Char(' ') || c == QLatin1Char('\'') || c == QLatin1Char('\n')) {
      best = std::max(best, naiveCountWord(list, word, 1, 3, srcHash));
      word.clear();
    } else if (c != QLatin1Char('\r')) {
      word.append(c);
    }
  }
  // The last word has no trailing separator to flush it.
  if (!word.isEmpty())
    best = std::max(best, naiveCountWord(list, word, 1, 3, srcHash));
  return best;
}

void naiveListWords(QStringList &strings, const QString &s, qint32 max) {
  strings.clear();
  std::vector<rStrSearch> list;
  // A source hash of 0 makes every word free, so nothing is banned here.
  naiveCountWordsInString(s, list, 0);
  std::sort(list.begin(), list.end(),
            [](const rStrSearch &a, const rStrSearch &b) { return cmpWordText(&a, &b) < 0; });
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (strings.size() < max)
      strings.append(it->s);
}

std::vector<rStrSearch> naiveSuggestionRanking(const QString &word) {
  const QString w = ansiLowerCase(word).trimmed();
  if (w.size() < 3)
    return {};
  const quint32 h = strHash(w);
  std::vector<rStrSearch> list;
  qint32 best = 0;
  // Whole translations of one-word entries whose first source word is w count 99 each, which rules
  // out the fallback below.
  for (const tSkyStr *sk : oneWordVocab)
    if (!sk->aWords().isEmpty() && sk->aWords()[0] == h) {
      naiveCountWord(list, ansiLowerCase(replacePunct(sk->gTrans)), 99, 1, 0);
      best = 99;
    }
  if (best == 0) {
    for (const int t : suggestListIndexes) {
      for (const auto &sk : vocabLists[size_t(t)]) {
        if (std::find(sk->aWords().begin(), sk->aWords().end(), h) == sk->aWords().end())
          continue;
        best = std::max(best, naiveCountWordsInString(sk->gTrans, list, h));
        if (best > 99)
          break;
      }
      if (best > 99)
        break;
    }
  }
  std::sort(list.begin(), list.end(),
            [](const rStrSearch &a, const rStrSearch &b) { return cmpWordCount(&a, &b) < 0; });
  // For best 99 the threshold is 34; for best 1 it is 2; for best 0 it is 1, which yields an empty
  // ranking.
  const qint32 threshold = (best + 5) / 3;
  std::vector<rStrSearch> ranking;
  if (threshold > 1)
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      if (!it->banned && it->nb >= threshold)
        ranking.push_back(*it);
  return ranking;
}
