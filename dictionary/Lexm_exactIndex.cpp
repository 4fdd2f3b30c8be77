#include "dictionary/Lexm_exactIndex.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_text.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {
// CompareText equality; a found source is nearly always the same text unit for unit, which a
// block comparison confirms faster than the folding loop.
bool sameSource(const QString &a, const QString &b) {
  if (a.size() != b.size())
    return false;
  if (std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0)
    return true;
  return compareText(a, b) == 0;
}

// About two entries per bucket: the bucket starts cost two bytes per entry, as the low
// halves do, and a bucket's low halves share a cache line.
int bucketBits(size_t n) {
  constexpr int most = 24;
  const size_t buckets = std::bit_ceil(std::max<size_t>(n / 2, 1));
  return std::min(std::countr_zero(buckets), most);
}
} // namespace

tExactIndex::tExactIndex(const tSkyStrList &list)
    : data(list.data()), size(list.size()), bits(bucketBits(list.size())),
      bucketStart((size_t(1) << bits) + 1), lowHash(list.size()) {
  Q_ASSERT(list.size() < none);
  // The entries are scattered on the heap: each is asked for some way ahead of its read.
  constexpr size_t ahead = 16;
  size_t next = 0; // the first bucket whose start is not yet known
  for (size_t i = 0; i < size; ++i) {
    if (i + ahead < size)
      __builtin_prefetch(list[i + ahead].get());
    const quint32 h = list[i]->hash;
    lowHash[i] = quint16(h);
    // A list out of hash order gives wrong answers, as a binary search would, but never a
    // position outside the list: the starts only grow.
    for (const size_t b = bucketOf(h); next <= b; ++next)
      bucketStart[next] = quint32(i);
  }
  for (; next < bucketStart.size(); ++next)
    bucketStart[next] = quint32(size);
}

quint32 tExactIndex::candidate(quint32 h) const {
  const quint32 b = bucketOf(h);
  const quint16 low = quint16(h);
  for (quint32 p = bucketStart[b], end = bucketStart[b + 1]; p < end; ++p)
    if (lowHash[p] == low)
      return p;
  return none;
}

const tSkyStr *tExactIndex::matchFrom(const tSkyStrList &list, quint32 pos, const tSkyStr *sk) const {
  const quint16 low = quint16(sk->hash);
  // With fewer than 16 bucket bits, entries of other hashes share a bucket and a low half.
  for (quint32 p = pos, end = bucketStart[bucketOf(sk->hash) + 1]; p < end; ++p) {
    if (lowHash[p] != low)
      continue;
    const tSkyStr *e = list[p].get();
    if (e->hash == sk->hash && sameSource(e->gS, sk->gS))
      return e;
  }
  return nullptr;
}

size_t tExactIndex::bytes() const {
  return bucketStart.capacity() * sizeof(quint32) + lowHash.capacity() * sizeof(quint16);
}

std::shared_ptr<const tExactIndex> exactIndexOf(const tSkyStrList &list) {
  for (size_t t = 0; t < vocabLists.size(); ++t) {
    if (&vocabLists[t] == &list) {
      const std::shared_ptr<const tExactIndex> &index = exactIndexes[t];
      return index && index->isFor(list) ? index : nullptr;
    }
  }
  return nullptr;
}

void buildExactIndexes() {
  for (size_t t = 0; t < vocabLists.size(); ++t)
    exactIndexes[t] = std::make_shared<const tExactIndex>(vocabLists[t]);
}

void dropExactIndexes() {
  for (auto &index : exactIndexes)
    index.reset();
}
