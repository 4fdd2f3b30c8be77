#pragma once
// The look-up index of one dictionary list for exact translation. The list is sorted by
// source hash first, so the entries of one hash are neighbours: the index keeps, for each
// bucket of hashes (their top bits), where its entries start in the list, and beside every
// position the low half of the entry's hash. A string whose hash no entry has is told so by
// these two arrays alone, without reading an entry or a text (but for the rare entry of
// another hash with the same bucket and low half); any other gets the first list position
// that may hold its source.
#include "core/Lexm_typedef.h"

#include <memory>
#include <vector>

class tExactIndex {
public:
  static constexpr quint32 none = quint32(-1);

  // list is sorted by source hash first (cmpHashSourceId, or cmpStringFull while it is read).
  // The index holds positions: it serves this list until an entry is added, removed, edited
  // or moved to another hash order (a sort by hash and then anything keeps it valid).
  explicit tExactIndex(const tSkyStrList &list);

  // The same vector of the same length: what a list that was not changed behind the
  // index's back looks like.
  bool isFor(const tSkyStrList &list) const { return list.data() == data && list.size() == size; }

  // The first position whose entry may have the source hash h, or none. Reads the index only.
  quint32 candidate(quint32 h) const;
  // Asks the processor for what candidate(h) will read first.
  void prefetch(quint32 h) const { __builtin_prefetch(&bucketStart[bucketOf(h)]); }
  // The first entry from pos (a candidate of sk->hash) on whose source hash and source text
  // (CompareText) equal sk's, or nullptr: the first of its run in list order, as the binary
  // search with first-of-run finds it.
  const tSkyStr *matchFrom(const tSkyStrList &list, quint32 pos, const tSkyStr *sk) const;

  // Heap held by the index.
  size_t bytes() const;

private:
  quint32 bucketOf(quint32 h) const { return bits == 0 ? 0 : h >> (32 - bits); }

  const std::unique_ptr<tSkyStr> *data;
  size_t size;
  int bits = 0;
  std::vector<quint32> bucketStart; // 2^bits + 1 positions, the last one the list's size
  std::vector<quint16> lowHash;     // per position
};

// The index kept for list (one of vocabLists) since the last buildExactIndexes, or nullptr
// when there is none or the list is no longer the one it was built for. Shared, so that a
// pass that lets events run keeps it even when a drop comes in between.
std::shared_ptr<const tExactIndex> exactIndexOf(const tSkyStrList &list);
// Builds the indexes of the three lists of vocabLists (sorted for look-up).
void buildExactIndexes();
// Drops them; called wherever the loaded dictionaries' entries are freed, added or edited.
void dropExactIndexes();
