#include "core/Lexm_sourceAnalysis.h"

#include "core/Lexm_slabPool.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

// The counts, then the word hashes, then the text's units.
struct tSourceAnalysis::rBlock {
  quint16 textUnits;
  quint8 wordCount;
  quint8 spare;

  quint32 *words() { return reinterpret_cast<quint32 *>(this + 1); }
  char16_t *text() { return reinterpret_cast<char16_t *>(words() + wordCount); }
  static std::size_t bytesFor(int units, int wordCount) {
    return sizeof(rBlock) + std::size_t(wordCount) * sizeof(quint32) + std::size_t(units) * sizeof(char16_t);
  }
};

namespace {
// Blocks up to 256 bytes (a comparison text of about 110 units with its words) come from one
// slab pool per multiple of 4 bytes, the alignment they need, so that none is rounded up
// further; the few longer ones from the heap. Few empty slabs of each are kept: the pools are
// many, and the entry slabs keep the reserve a reload needs.
constexpr std::size_t classBytes = 4;
constexpr std::size_t smallestBlock = 8; // room for the slabs' link between free slots
constexpr std::size_t classCount = 63;   // 8 to 256 bytes
constexpr std::size_t poolReserve = 4;

template <std::size_t... I> struct tPools {
  tSlabPool pool[sizeof...(I)] = {tSlabPool(smallestBlock + classBytes * I, poolReserve)...};
};
template <std::size_t... I> constexpr auto makePools(std::index_sequence<I...>) {
  return tPools<I...>{};
}
using tAnalysisPools = decltype(makePools(std::make_index_sequence<classCount>()));

// Never destroyed, as the entry slabs: entries in program-wide lists are freed during exit.
constinit tAnalysisPools pools = makePools(std::make_index_sequence<classCount>());
constinit thread_local tSlabPool::tThreadCache caches[classCount];

// The pool of a block of bytes, or classCount for the heap.
std::size_t classOf(std::size_t bytes) {
  if (!LEXM_USE_SLABS)
    return classCount;
  const std::size_t c = (std::max(bytes, smallestBlock) - smallestBlock + classBytes - 1) / classBytes;
  return c < classCount ? c : classCount;
}

void *allocateBlock(std::size_t bytes) {
  const std::size_t c = classOf(bytes);
  return c < classCount ? pools.pool[c].allocate(caches[c]) : ::operator new(bytes);
}

void freeBlock(void *p, std::size_t bytes) noexcept {
  const std::size_t c = classOf(bytes);
  if (c < classCount)
    pools.pool[c].deallocate(caches[c], p);
  else
    ::operator delete(p);
}
} // namespace

void tSourceAnalysis::assign(QStringView text, const quint32 *words, int wordCount) {
  // The counts are stored in 16 and 8 bits and choose the size class the block is freed into:
  // a size past them would be stored cut and the block freed into the wrong class.
  if (text.size() > maxTextUnits || wordCount < 0 || wordCount > maxWords)
    throw std::length_error("source analysis past its size limits");
  if (text.isEmpty() && wordCount == 0) {
    release();
    return;
  }
  const int units = int(text.size());
  // Made before the old block goes: the text or the words may lie in it.
  auto *b = static_cast<rBlock *>(allocateBlock(rBlock::bytesFor(units, wordCount)));
  b->textUnits = quint16(units);
  b->wordCount = quint8(wordCount);
  b->spare = 0;
  if (wordCount > 0)
    std::memcpy(b->words(), words, std::size_t(wordCount) * sizeof(quint32));
  if (units > 0)
    std::memcpy(b->text(), text.utf16(), std::size_t(units) * sizeof(char16_t));
  release();
  block = b;
}

QStringView tSourceAnalysis::text() const {
  return block ? QStringView(block->text(), block->textUnits) : QStringView();
}

tWordSpan tSourceAnalysis::words() const {
  return block ? tWordSpan(block->words(), block->wordCount) : tWordSpan();
}

void tSourceAnalysis::release() noexcept {
  if (!block)
    return;
  freeBlock(block, rBlock::bytesFor(block->textUnits, block->wordCount));
  block = nullptr;
}

std::size_t tSourceAnalysis::slabCount() {
  std::size_t n = 0;
  for (const tSlabPool &p : pools.pool)
    n += p.slabCount();
  return n;
}

void tSourceAnalysis::trim() noexcept {
  for (tSlabPool &p : pools.pool)
    p.trim();
}
