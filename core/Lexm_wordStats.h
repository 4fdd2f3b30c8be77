#pragma once
// Word statistics and word suggestions: the distinct words of a text, and for one word a few
// likely translations from the loaded dictionaries. Whole-word dictionary entries answer
// first; failing those, the words of the translations of every entry whose source holds the
// word are counted and the frequent ones offered.
//
// Cost: the one-word entries are found through an index by first word hash and by
// translation hash (tOneWordVocab), and a word-count list finds its words through a hash of
// their text, so neither walks a list per word. The statistics still read the word hashes of
// every entry of tables 0 and 2 once, stopping when one word was seen more than 99 times.
#include "core/Lexm_typedef.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <unordered_map>
#include <vector>

// The STRINGS dictionary entries whose source is one word, in list order, with an index of
// them by their word's hash and by their translation hash. Any change of the list drops the
// index; the next question builds it again.
class tOneWordVocab {
public:
  using const_iterator = tSkyStrRefs::const_iterator;

  const_iterator begin() const { return m_entries.begin(); }
  const_iterator end() const { return m_entries.end(); }
  std::size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  tSkyStr *operator[](std::size_t i) const { return m_entries[i]; }

  void clear();
  void push_back(tSkyStr *sk);
  template <class Pred> void removeIf(Pred pred) {
    std::erase_if(m_entries, pred);
    m_indexed = false;
  }
  // Built by the dictionary load beside the heuristic's index, so that the first suggestion
  // does not pay for it.
  void buildIndex() const;

  // The entries whose one word has hash wordHash, in list order.
  template <class Fn> void forEachOfWord(quint32 wordHash, Fn fn) const { forEachIn(m_byWord, wordHash, fn); }
  // The entries whose translation has hash transHash, in list order.
  template <class Fn> void forEachOfTrans(quint32 transHash, Fn fn) const {
    forEachIn(m_byTrans, transHash, fn);
  }

private:
  struct rKey {
    quint32 hash;
    quint32 pos;
    bool operator<(const rKey &o) const { return hash != o.hash ? hash < o.hash : pos < o.pos; }
  };
  template <class Fn> void forEachIn(const std::vector<rKey> &keys, quint32 hash, Fn &fn) const {
    if (!m_indexed)
      buildIndex();
    auto it = std::lower_bound(keys.begin(), keys.end(), rKey{hash, 0});
    for (; it != keys.end() && it->hash == hash; ++it)
      if (!fn(m_entries[it->pos]))
        return;
  }

  tSkyStrRefs m_entries;
  mutable std::vector<rKey> m_byWord;
  mutable std::vector<rKey> m_byTrans;
  mutable bool m_indexed = false;
};

// The first word hash of a one-word entry (its only one), 0 when its analysis has not run.
inline quint32 oneWordHash(const tSkyStr *sk) {
  return sk->aWords().isEmpty() ? 0 : sk->aWords()[0];
}

// A word-count list (rStrSearch records in the order their words were first counted) that
// finds a word through a hash of its text.
class tWordCountList {
public:
  std::vector<rStrSearch> items;

  rStrSearch *find(QStringView word);
  rStrSearch &append(QStringView word, qint32 nb, bool banned);
  void clear();

private:
  std::unordered_multimap<quint32, std::size_t> m_index;
};

qint32 countWord(tWordCountList &list, QStringView word, qint32 inc, qint32 minLen, quint32 srcHash);
bool wordFree(quint32 srcHash, quint32 wordHash);
// The highest count that its countWord calls returned, 0 when none.
qint32 countWordsInString(const QString &s, tWordCountList &list, quint32 srcHash);
// strings := the distinct words of s longer than 3 characters, in CompareText order, at most max.
void listWords(QStringList &strings, const QString &s, qint32 max);
// The suggestions for word with their counts, best first (the order within one count is
// not fixed): every word suggestWords may offer, before its max applies. False when the word
// is too short to be looked up.
bool suggestionRanking(const QString &word, std::vector<rStrSearch> &ranking);
// strings := at most max translations of word, best first; a word of fewer than 3
// characters leaves strings as it was.
void suggestWords(QStringList &strings, const QString &word, qint32 max);
