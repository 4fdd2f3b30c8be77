#include "core/Lexm_slabPool.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__unix__)
#include <sys/mman.h>
#endif

struct tSlabPool::tSlab {
  tSlab *prev = nullptr;
  tSlab *next = nullptr;
  void *freeList = nullptr; // freed slots, each holding the next
  std::size_t used = 0;     // live objects
  std::size_t fresh = 0;    // slots handed out from the untouched end so far
  bool listed = false;      // in the pool's room list
#ifndef NDEBUG
  std::atomic<std::uint64_t> inUse[markedSlots / 64] = {}; // a bit per slot handed out
#endif

  char *slot(std::size_t i, std::size_t objectBytes) {
    return reinterpret_cast<char *>(this) + headerBytes + i * objectBytes;
  }
};

class tSlabPool::tLock {
public:
  explicit tLock(std::atomic_flag &f) : f(f) {
    while (f.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~tLock() { f.clear(std::memory_order_release); }

private:
  std::atomic_flag &f;
};

tSlabPool::tSlab *tSlabPool::slabOf(void *p) {
  return reinterpret_cast<tSlab *>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(slabBytes - 1));
}

void tSlabPool::link(tSlab *s) {
  static_assert(sizeof(tSlab) <= headerBytes);
  s->prev = nullptr;
  s->next = room;
  if (room)
    room->prev = s;
  room = s;
  s->listed = true;
}

void tSlabPool::unlink(tSlab *s) {
  if (s->prev)
    s->prev->next = s->next;
  else
    room = s->next;
  if (s->next)
    s->next->prev = s->prev;
  s->prev = s->next = nullptr;
  s->listed = false;
}

#ifndef NDEBUG
namespace {
[[noreturn]] void slabFault(const char *what, const void *p) {
  std::fprintf(stderr, "slab pool: %s (%p)\n", what, p);
  std::abort();
}
constexpr unsigned char freedFill = 0xDB;
} // namespace

void tSlabPool::markInUse(void *p) const noexcept {
  tSlab *s = slabOf(p);
  const std::size_t i = (static_cast<char *>(p) - s->slot(0, objectBytes)) / objectBytes;
  const std::uint64_t bit = std::uint64_t(1) << (i % 64);
  if (s->inUse[i / 64].fetch_or(bit, std::memory_order_acq_rel) & bit)
    slabFault("a slot handed out twice", p);
}

void tSlabPool::markFree(void *p) const noexcept {
  tSlab *s = slabOf(p);
  const std::ptrdiff_t offset = static_cast<char *>(p) - s->slot(0, objectBytes);
  if (offset < 0 || std::size_t(offset) % objectBytes != 0 ||
      std::size_t(offset) / objectBytes >= slotsPerSlab)
    slabFault("freeing a pointer that is no slot", p);
  const std::size_t i = std::size_t(offset) / objectBytes;
  const std::uint64_t bit = std::uint64_t(1) << (i % 64);
  if (!(s->inUse[i / 64].fetch_and(~bit, std::memory_order_acq_rel) & bit))
    slabFault("freeing a slot that is not in use (freed twice?)", p);
  std::memset(p, freedFill, objectBytes);
}
#else
void tSlabPool::markInUse(void *) const noexcept {}
void tSlabPool::markFree(void *) const noexcept {}
#endif

// Slabs are aligned to their size, so that any object finds its slab by masking its address.
// They come from regions of their own rather than from the heap: slabs kept between the
// heap's small blocks would cut the space those leave when freed into pieces too small for
// the next large buffer (a whole file read at once).
void *tSlabPool::newSlabMemory() {
#if defined(__unix__)
  if (regionNext == regionEnd) {
    constexpr std::size_t regionBytes = regionSlabs * slabBytes;
    void *raw =
        mmap(nullptr, regionBytes + slabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
      throw std::bad_alloc();
    // The few pages before and after the aligned slabs stay mapped and never touched: each
    // unmapping costs the system a flush on every processor.
    const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = (from + slabBytes - 1) & ~std::uintptr_t(slabBytes - 1);
    regionNext = reinterpret_cast<char *>(start);
    regionEnd = regionNext + regionBytes;
  }
  void *mem = regionNext;
  regionNext += slabBytes;
  return mem;
#else
  void *mem = std::aligned_alloc(slabBytes, slabBytes);
  if (!mem)
    throw std::bad_alloc();
  return mem;
#endif
}

void tSlabPool::releaseSlabMemory(void *first, std::size_t count) noexcept {
#if defined(__unix__)
  // Slabs are whole pages; the rest of their region stays mapped.
  munmap(first, count * slabBytes);
#else
  for (std::size_t i = 0; i < count; ++i)
    std::free(static_cast<char *>(first) + i * slabBytes);
#endif
}

void *tSlabPool::take() {
  tSlab *s = room;
  if (!s) {
    if (empty) {
      s = empty;
      empty = s->next;
      --emptyCount;
    } else {
      s = new (newSlabMemory()) tSlab();
    }
    ++slabs;
    link(s);
  }
  void *p;
  if (s->freeList) {
    p = s->freeList;
    std::memcpy(&s->freeList, p, sizeof(void *)); // a slot may be aligned to 4 only
  } else {
    p = s->slot(s->fresh++, objectBytes);
  }
  ++live;
  if (++s->used == slotsPerSlab)
    unlink(s);
  return p;
}

void tSlabPool::give(void *p) noexcept {
  tSlab *s = slabOf(p);
  std::memcpy(p, &s->freeList, sizeof(void *));
  s->freeList = p;
  --live;
  if (!s->listed)
    link(s);
  if (--s->used > 0)
    return;
  unlink(s);
  --slabs;
  // An empty slab starts over from its untouched end, so a refilled slab is laid out in
  // allocation order again.
  s->freeList = nullptr;
  s->fresh = 0;
  s->next = empty;
  empty = s;
  ++emptyCount;
}

void *tSlabPool::refill(tThreadCache &cache) {
  tLock lock(busy);
  // Half a cache, stacked so that they are handed out in the order they were taken.
  constexpr std::size_t batch = tThreadCache::capacity / 2;
  void *taken[batch];
  std::size_t n = 0;
  try {
    while (n < batch)
      taken[n++] = take();
  } catch (...) {
    if (n == 0)
      throw;
  }
  for (std::size_t i = n; i-- > 1;)
    cache.slot[cache.n++] = taken[i];
  return taken[0];
}

void tSlabPool::flush(tThreadCache &cache) noexcept {
  tLock lock(busy);
  // The older half goes back; the newer, most likely still in the processor's cache, stays.
  const std::size_t back = cache.n / 2;
  for (std::size_t i = 0; i < back; ++i)
    give(cache.slot[i]);
  for (std::size_t i = back; i < cache.n; ++i)
    cache.slot[i - back] = cache.slot[i];
  cache.n -= back;
}

std::size_t tSlabPool::slabCount() const {
  tLock lock(busy);
  return slabs;
}

void tSlabPool::trim() noexcept {
  tLock lock(busy);
  tSlab **keep = &empty;
  for (std::size_t kept = 0; *keep && kept < reserve; ++kept)
    keep = &(*keep)->next;
  tSlab *s = *keep;
  *keep = nullptr;
  // Slabs emptied one after another usually lie side by side: each run goes in one call.
  char *runStart = nullptr;
  std::size_t runCount = 0;
  while (s) {
    tSlab *next = s->next;
    char *at = reinterpret_cast<char *>(s);
    s->~tSlab();
    --emptyCount;
    if (runCount > 0 && at == runStart - slabBytes) {
      runStart = at;
      ++runCount;
    } else if (runCount > 0 && at == runStart + runCount * slabBytes) {
      ++runCount;
    } else {
      if (runCount > 0)
        releaseSlabMemory(runStart, runCount);
      runStart = at;
      runCount = 1;
    }
    s = next;
  }
  if (runCount > 0)
    releaseSlabMemory(runStart, runCount);
}

std::size_t tSlabPool::reservedCount() const {
  tLock lock(busy);
  return emptyCount;
}

std::size_t tSlabPool::liveCount() const {
  tLock lock(busy);
  return live;
}
