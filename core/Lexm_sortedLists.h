#pragma once
// Sorted pointer lists of string entries: comparators with their exact orders, binary search
// with first-of-run and insertion point, insert-if-absent, duplicate marking, the pair lists
// of heuristic translations and the filters of the compares.
#include "core/Lexm_globals.h"
#include "core/Lexm_typedef.h"

#include <QByteArray>
#include <algorithm>
#include <memory>
#include <vector>

class QIODevice;

// ---- comparators: negative, 0, positive ------------------------------------------------

int cmpHash(const tSkyStr *a, const tSkyStr *b);
int cmpHashTrans(const tSkyStr *a, const tSkyStr *b);
int cmpId(const tSkyStr *a, const tSkyStr *b);
int cmpSourceText(const tSkyStr *a, const tSkyStr *b);
int cmpTransText(const tSkyStr *a, const tSkyStr *b);
int cmpHashSource(const tSkyStr *a, const tSkyStr *b);
int cmpHashSourceId(const tSkyStr *a, const tSkyStr *b);
int cmpStringFull(const tSkyStr *a, const tSkyStr *b);
int cmpExportTrans(const tStringExport *a, const tStringExport *b);
int cmpWordText(const rStrSearch *a, const rStrSearch *b);
int cmpWordCount(const rStrSearch *a, const rStrSearch *b);

using tSkyStrCompare = int (*)(const tSkyStr *, const tSkyStr *);

// ---- list helpers, for owning (unique_ptr), plain pointer and value vectors -------------

namespace sortedDetail {
template <typename T> const T *ptr(const std::unique_ptr<T> &p) {
  return p.get();
}
template <typename T> const T *ptr(T *const &p) {
  return p;
}
template <typename T> const T *ptr(const T &v) {
  return &v;
}
} // namespace sortedDetail

template <typename List, typename Cmp, typename Item>
qsizetype firstOfRun(const List &list, Cmp cmp, const Item *item, qsizetype start) {
  qsizetype result = start;
  for (qsizetype i = start - 1; i >= 0; --i) {
    if (cmp(sortedDetail::ptr(list[size_t(i)]), item) != 0)
      break;
    result = i;
  }
  return result;
}

// The comparator gets the list element first. When not found, index is the insertion point.
template <typename List, typename Cmp, typename Item>
bool findSorted(const List &list, Cmp cmp, const Item *item, qsizetype &index, bool firstOfRunFlag) {
  qsizetype lo = 0;
  qsizetype hi = qsizetype(list.size()) - 1;
  bool found = false;
  while (hi >= lo) {
    const qsizetype mid = lo + (hi - lo) / 2;
    const int r = cmp(sortedDetail::ptr(list[size_t(mid)]), item);
    if (r < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (r == 0) {
        lo = mid;
        found = true;
        if (firstOfRunFlag)
          lo = firstOfRun(list, cmp, item, mid);
        break;
      }
    }
  }
  index = lo;
  return found;
}

// Inserts unless an equal element exists; then the item is freed and the result is false.
template <typename T, typename Cmp>
bool insertSorted(std::vector<std::unique_ptr<T>> &list, Cmp cmp, std::unique_ptr<T> &&item) {
  qsizetype index = 0;
  if (findSorted(list, cmp, item.get(), index, false)) {
    item.reset();
    return false;
  }
  list.insert(list.begin() + index, std::move(item));
  return true;
}

template <typename T, typename Cmp> bool insertSorted(std::vector<T *> &list, Cmp cmp, T *item) {
  qsizetype index = 0;
  if (findSorted(list, cmp, item, index, false))
    return false;
  list.insert(list.begin() + index, item);
  return true;
}

template <typename List, typename Cmp> void sortList(List &list, Cmp cmp) {
  std::sort(list.begin(), list.end(), [&](const auto &a, const auto &b) {
    return cmp(sortedDetail::ptr(a), sortedDetail::ptr(b)) < 0;
  });
}

// For a list built by appending in the order a one-by-one sorted insertion would have met its
// elements: the stable sort and the pass that keeps the first of equal elements give the list
// that insertion gives, without its quadratic cost. Later duplicates are dropped (freed, for
// an owning list).
template <typename List, typename Cmp> void sortKeepingFirst(List &list, Cmp cmp) {
  std::stable_sort(list.begin(), list.end(), [&](const auto &a, const auto &b) {
    return cmp(sortedDetail::ptr(a), sortedDetail::ptr(b)) < 0;
  });
  list.erase(std::unique(list.begin(), list.end(),
                         [&](const auto &a, const auto &b) {
                           return cmp(sortedDetail::ptr(a), sortedDetail::ptr(b)) == 0;
                         }),
             list.end());
}

template <typename Lists, typename Cmp> void sortLists(Lists &lists, Cmp cmp) {
  for (auto &l : lists)
    sortList(l, cmp);
}

template <typename Lists> qsizetype totalCount(const Lists &lists) {
  qsizetype n = 0;
  for (const auto &l : lists)
    n += qsizetype(l.size());
  return n;
}

// Exactly the entries that share their hash with a neighbour carry bit afterwards.
void markEqualHashes(tSkyStrLists &lists, sStrInternalParam bit);
// Analyses the entries whose source is shorter than 150 units; longer ones wait for the
// heuristic.
void initShortStrings(tSkyStrLists &lists, qsizetype total);

// Reads 4 bytes as a little-endian value; false on a short or failing read, never throws.
bool checkMagic(QIODevice &stream, quint32 expected);
// The same on a byte buffer at pos; pos advances by 4 on a successful read.
bool checkMagic(const QByteArray &bytes, qsizetype &pos, quint32 expected);

// ---- pair lists ------------------------------------------------------------------------

void addPair(tSkyStr *sk, tSkyStr *entry);
// Empties the pair lists of tables first to last.
void clearPairLists(int first, int last);
// Source text of the entry sk was translated from; empty when unknown or dropped.
QString pairSource(const tSkyStr *sk);
void dropPairsOfNode(tTreeNode node);

// ---- filters of the compares -----------------------------------------------------------

using tStringFilter = bool (*)(const tSkyStr *);
bool filterAll(const tSkyStr *sk);
bool filterNotTranslated(const tSkyStr *sk);
bool filterOpen(const tSkyStr *sk);
bool isStringSelected(const tSkyStr *sk);
// The filter of a compare option index (compareOverwriteIndex); unknown indexes take all.
tStringFilter stringFilterFor(int index);
