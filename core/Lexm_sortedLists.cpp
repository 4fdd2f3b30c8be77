/*
 * Orders, marks and filters string entries for the sorted lists, and keeps the pair lists that
 * link an entry to the entry it was translated from. The composite comparators weight each key so
 * that the sign always follows the first key that differs, while the size tells which key it was.
 * The pair lists are parallel vectors A and B per table, chosen by the entry's listIndex: A[i] was
 * translated from B[i].
 */
#include "core/Lexm_sortedLists.h"

#include "core/Lexm_host.h"
#include "core/Lexm_text.h"

#include <QIODevice>
#include <algorithm>

namespace {
template <typename T> int cmpUnsigned(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}
int sign(int v) {
  return v < 0 ? -1 : (v > 0 ? 1 : 0);
}
} // namespace

int cmpHash(const tSkyStr *a, const tSkyStr *b) {
  return cmpUnsigned(a->hash, b->hash);
}
int cmpHashTrans(const tSkyStr *a, const tSkyStr *b) {
  return cmpUnsigned(a->hashTrans, b->hashTrans);
}
int cmpId(const tSkyStr *a, const tSkyStr *b) {
  return cmpUnsigned(a->id, b->id);
}
int cmpSourceText(const tSkyStr *a, const tSkyStr *b) {
  return sign(compareText(a->gS, b->gS));
}
int cmpTransText(const tSkyStr *a, const tSkyStr *b) {
  return sign(compareText(a->gTrans, b->gTrans));
}

// A hash difference gives ±15 and a text difference ±1, since cmpSourceText returns only -1, 0 or
// 1.
int cmpHashSource(const tSkyStr *a, const tSkyStr *b) {
  const int h = cmpHash(a, b) * 15;
  return h != 0 ? h : cmpSourceText(a, b);
}

int cmpHashSourceId(const tSkyStr *a, const tSkyStr *b) {
  // The id adds at most ±1, so it decides only when hash and text are equal: equal hashes, a's
  // text first, a's id larger give -15 + 1 = -14, still negative.
  return cmpHashSource(a, b) * 15 + cmpId(a, b);
}

// Weights 65535, 4095, 255 and 15 over single signs keep the order of the keys: hash, source text,
// translation hash, translation text.
int cmpStringFull(const tSkyStr *a, const tSkyStr *b) {
  if (const int r = cmpHash(a, b) * 65535)
    return r;
  if (const int r = cmpSourceText(a, b) * 4095)
    return r;
  if (const int r = cmpHashTrans(a, b) * 255)
    return r;
  return cmpTransText(a, b) * 15;
}

int cmpExportTrans(const tStringExport *a, const tStringExport *b) {
  if (const int r = cmpHashTrans(a->sk, b->sk) * 255)
    return r;
  return cmpTransText(a->sk, b->sk) * 15;
}

int cmpWordText(const rStrSearch *a, const rStrSearch *b) {
  // Arguments swapped: the order is descending by text.
  return compareText(b->s, a->s);
}
int cmpWordCount(const rStrSearch *a, const rStrSearch *b) {
  return a->nb - b->nb;
}

// Only neighbours are compared, so the lists must be sorted by hash; the bit is cleared first so
// that no earlier mark survives.
void markEqualHashes(tSkyStrLists &lists, sStrInternalParam bit) {
  for (tSkyStrList &list : lists) {
    tSkyStr *prev = nullptr;
    for (const std::unique_ptr<tSkyStr> &sk : list) {
      sk->sInternalparams.exclude(bit);
      if (prev && prev->hash == sk->hash) {
        sk->sInternalparams.include(bit);
        prev->sInternalparams.include(bit);
      }
      prev = sk.get();
    }
  }
}

void initShortStrings(tSkyStrLists &lists, qsizetype total) {
  host().setProgressMax(int(total));
  int counter = 0;
  // A list sorted for look-up lies scattered on the heap: each entry is asked for some way
  // ahead of its analysis, and its source once the entry has come.
  constexpr size_t ahead = 8;
  for (tSkyStrList &list : lists) {
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
      // Each entry is fetched two strides ahead, its source text one stride ahead, once the entry
      // itself has arrived.
      if (i + 2 * ahead < n)
        __builtin_prefetch(list[i + 2 * ahead].get());
      if (i + ahead < n)
        __builtin_prefetch(list[i + ahead]->gS.constData());
      tSkyStr *sk = list[i].get();
      ++counter;
      if (sk->gS.size() < 150)
        sk->initStrings();
      stepProgress(counter, 250);
    }
  }
}

static quint32 littleEndian32(const uchar *p) {
  // The first byte is least significant: bytes 01 02 03 04 give 0x04030201.
  return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

bool checkMagic(QIODevice &stream, quint32 expected) {
  uchar buf[4];
  if (!stream.isReadable() || stream.read(reinterpret_cast<char *>(buf), 4) != 4)
    return false;
  return littleEndian32(buf) == expected;
}

bool checkMagic(const QByteArray &bytes, qsizetype &pos, quint32 expected) {
  // The length test is written as size minus pos so that pos + 4 cannot overflow.
  if (pos < 0 || pos > bytes.size() || bytes.size() - pos < 4)
    return false;
  const quint32 v = littleEndian32(reinterpret_cast<const uchar *>(bytes.constData()) + pos);
  // pos advances on a mismatch too; it stays put only when fewer than 4 bytes are left.
  pos += 4;
  return v == expected;
}

void addPair(tSkyStr *sk, tSkyStr *entry) {
  // An entry whose table has no pair list is not recorded.
  if (!sk || sk->listIndex >= ldPairs.size())
    return;
  tLdPairList &p = ldPairs[sk->listIndex];
  p.A.push_back(sk);
  p.B.push_back(entry);
}

void clearPairLists(int first, int last) {
  // The range is clamped to 0 and to the tables that exist, so out-of-range bounds clear nothing
  // beyond them.
  for (int t = std::max(first, 0); t <= last && t < int(ldPairs.size()); ++t) {
    ldPairs[size_t(t)].A.clear();
    ldPairs[size_t(t)].B.clear();
  }
}

QString pairSource(const tSkyStr *sk) {
  if (!sk || sk->listIndex >= ldPairs.size())
    return QString();
  const tLdPairList &p = ldPairs[sk->listIndex];
  for (size_t i = 0; i < p.A.size() && i < p.B.size(); ++i) {
    if (p.A[i] == sk)
      return p.B[i] ? p.B[i]->gS : QString();
  }
  return QString();
}

void dropPairsOfNode(tTreeNode node) {
  for (tLdPairList &p : ldPairs) {
    for (size_t i = 0; i < p.A.size() && i < p.B.size(); ++i) {
      if (p.B[i] && p.B[i]->pNode == node) {
        // Both sides are nulled rather than erased, so A and B stay aligned index by index.
        p.A[i] = nullptr;
        p.B[i] = nullptr;
      }
    }
  }
}

bool filterAll(const tSkyStr *) {
  return true;
}
bool filterNotTranslated(const tSkyStr *sk) {
  return !sk->sparams.contains(sStrParam::translated);
}
bool filterOpen(const tSkyStr *sk) {
  return !sk->sparams.contains(sStrParam::translated) && !sk->sparams.contains(sStrParam::validated);
}
bool isStringSelected(const tSkyStr *sk) {
  return host().isStringSelected(sk);
}

tStringFilter stringFilterFor(int index) {
  switch (index) {
  case 1:
    return filterNotTranslated;
  case 2:
    return filterOpen;
  case 3:
    return isStringSelected;
  // Index 0 and any unknown index take every entry.
  default:
    return filterAll;
  }
}
