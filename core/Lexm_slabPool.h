#pragma once
// Fixed-size objects carved from 16 KiB slabs. String entries come by the hundred thousand
// (a dictionary load, a string table) and are freed in the same numbers; the general heap
// spends more time on each of them than the rest of their construction, and adds a header
// and rounding to every one. A slab whose objects are all freed is kept for the next ones:
// the program frees its lists to read them again (another file, a reload of the
// dictionaries), and giving the slabs back only to ask for them again costs more than
// holding them. Beyond a small reserve, empty slabs go back to the system when the program
// says a large free is over (trim): a list of 300,000 entries closed must not leave 40 MB
// resident, and giving slabs back one by one as they empty would pay the system's unmapping
// over and over while a list is read again.
//
// In builds without NDEBUG every slot carries an in-use mark: freeing a slot twice, or a
// pointer that is no slot, stops the program with a message, and a freed object is
// overwritten so that a stale pointer to it fails soon.
#include <atomic>
#include <cstddef>

// Address-sanitized builds take such objects from the heap, so that a use after free is caught.
#if defined(__SANITIZE_ADDRESS__)
#define LEXM_USE_SLABS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEXM_USE_SLABS 0
#endif
#endif
#ifndef LEXM_USE_SLABS
#define LEXM_USE_SLABS 1
#endif

class tSlabPool {
public:
  static constexpr std::size_t slabBytes = 16384;
  static constexpr std::size_t headerBytes = 64;
  // Empty slabs kept for the next objects by trim; those beyond go back to the system.
  static constexpr std::size_t reserveSlabs = 64;
#ifndef NDEBUG
  static constexpr bool checked = true;
  static constexpr std::size_t markedSlots = 128; // the in-use marks a slab header holds
#else
  static constexpr bool checked = false;
#endif

  // A thread's handful of free objects, taken from and given back to the slabs a batch at a
  // time, so that the pool's lock is met once per batch. A thread that ends keeps the few it
  // holds out of use.
  struct tThreadCache {
    static constexpr std::size_t capacity = 64;
    void *slot[capacity] = {};
    std::size_t n = 0;
  };

  // objectBytes: a multiple of 4 (objects are aligned to 4 at least), at least 8, at most a
  // quarter of a slab. reserve: the empty slabs trim keeps (a pool among many keeps fewer).
  explicit constexpr tSlabPool(std::size_t objectBytes, std::size_t reserve = reserveSlabs)
      : objectBytes(objectBytes), slotsPerSlab(slotsFor(objectBytes)), reserve(reserve) {}
  tSlabPool(const tSlabPool &) = delete;
  tSlabPool &operator=(const tSlabPool &) = delete;

  // Throws std::bad_alloc when the heap has no room for a new slab.
  void *allocate(tThreadCache &cache) {
    void *p = cache.n > 0 ? cache.slot[--cache.n] : refill(cache);
    if constexpr (checked)
      markInUse(p);
    return p;
  }
  void deallocate(tThreadCache &cache, void *p) noexcept {
    if (!p)
      return;
    if constexpr (checked)
      markFree(p);
    if (cache.n == tThreadCache::capacity)
      flush(cache);
    cache.slot[cache.n++] = p;
  }

  // Slabs that hold at least one object in use (or in a thread's cache), and those objects.
  std::size_t slabCount() const;
  std::size_t liveCount() const;
  // Empty slabs held.
  std::size_t reservedCount() const;
  // Gives the empty slabs beyond the reserve back to the system.
  void trim() noexcept;

private:
  struct tSlab;
  class tLock;

  static constexpr std::size_t slotsFor(std::size_t objectBytes) {
    const std::size_t fit = (slabBytes - headerBytes) / objectBytes;
#ifndef NDEBUG
    return fit < markedSlots ? fit : markedSlots;
#else
    return fit;
#endif
  }
  void markInUse(void *p) const noexcept;
  void markFree(void *p) const noexcept;
  void *refill(tThreadCache &cache);
  void flush(tThreadCache &cache) noexcept;
  void *newSlabMemory();
  static void releaseSlabMemory(void *first, std::size_t count) noexcept;
  void *take();
  void give(void *p) noexcept;
  static tSlab *slabOf(void *p);
  void link(tSlab *s);
  void unlink(tSlab *s);

  const std::size_t objectBytes;
  const std::size_t slotsPerSlab;
  const std::size_t reserve;
  tSlab *room = nullptr;  // slabs with a free slot; objects are taken from the first
  tSlab *empty = nullptr; // slabs whose objects were all given back, linked through next
  std::size_t emptyCount = 0;
  static constexpr std::size_t regionSlabs = 256;
  char *regionNext = nullptr; // slabs not yet used of the last region
  char *regionEnd = nullptr;
  std::size_t slabs = 0;
  std::size_t live = 0;
  mutable std::atomic_flag busy;
};
