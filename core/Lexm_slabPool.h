#pragma once
// Fixed-size objects carved from 16 KiB slabs. String entries come by the hundred thousand
// (a dictionary load, a string table) and are freed in the same numbers; the general heap
// spends more time on each of them than the rest of their construction, and adds a header
// and rounding to every one. A slab whose objects are all freed is kept for the next ones:
// the program frees its lists to read them again (another file, a reload of the
// dictionaries), and giving the slabs back only to ask for them again costs more than
// holding them.
#include <atomic>
#include <cstddef>

class tSlabPool {
public:
  static constexpr std::size_t slabBytes = 16384;
  static constexpr std::size_t headerBytes = 64;

  // A thread's handful of free objects, taken from and given back to the slabs a batch at a
  // time, so that the pool's lock is met once per batch. A thread that ends keeps the few it
  // holds out of use.
  struct tThreadCache {
    static constexpr std::size_t capacity = 64;
    void *slot[capacity] = {};
    std::size_t n = 0;
  };

  // objectBytes: a multiple of 8, at most a quarter of a slab.
  explicit constexpr tSlabPool(std::size_t objectBytes)
      : objectBytes(objectBytes), slotsPerSlab((slabBytes - headerBytes) / objectBytes) {}
  tSlabPool(const tSlabPool &) = delete;
  tSlabPool &operator=(const tSlabPool &) = delete;

  // Throws std::bad_alloc when the heap has no room for a new slab.
  void *allocate(tThreadCache &cache) {
    if (cache.n > 0)
      return cache.slot[--cache.n];
    return refill(cache);
  }
  void deallocate(tThreadCache &cache, void *p) noexcept {
    if (!p)
      return;
    if (cache.n == tThreadCache::capacity)
      flush(cache);
    cache.slot[cache.n++] = p;
  }

  // Slabs that hold at least one object in use (or in a thread's cache), and those objects.
  std::size_t slabCount() const;
  std::size_t liveCount() const;

private:
  struct tSlab;
  class tLock;

  void *refill(tThreadCache &cache);
  void flush(tThreadCache &cache) noexcept;
  void *newSlabMemory();
  void *take();
  void give(void *p) noexcept;
  static tSlab *slabOf(void *p);
  void link(tSlab *s);
  void unlink(tSlab *s);

  const std::size_t objectBytes;
  const std::size_t slotsPerSlab;
  tSlab *room = nullptr;  // slabs with a free slot; objects are taken from the first
  tSlab *empty = nullptr; // slabs whose objects were all given back, linked through next
  static constexpr std::size_t regionSlabs = 64;
  char *regionNext = nullptr; // slabs not yet used of the last region
  char *regionEnd = nullptr;
  std::size_t slabs = 0;
  std::size_t live = 0;
  mutable std::atomic_flag busy;
};
