#include "core/Lexm_slabPool.h"
#include "core/Lexm_typedef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t objectBytes = 136;

// Each test builds the pool it checks, so that a test run again (or after another) starts from
// an empty pool. A pool gives no memory back when it goes: a test's slabs stay mapped, unused,
// until the test program ends.

// Objects handed out are whole, distinct, aligned and inside one slab each; freed in any
// order, they come back, and a pool whose objects are all freed holds no slab in use.
TEST(SlabPool, ObjectsAreDistinctAlignedAndComeBackInAnyOrder) {
  tSlabPool pool(objectBytes);
  tSlabPool::tThreadCache cache;
  std::mt19937 rng(3);
  std::vector<char *> live;
  for (int round = 0; round < 4; ++round) {
    const int target = round % 2 == 0 ? 5000 : 300;
    while (int(live.size()) < target) {
      char *p = static_cast<char *>(pool.allocate(cache));
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
      const std::uintptr_t slab =
          reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(tSlabPool::slabBytes - 1);
      ASSERT_GE(reinterpret_cast<std::uintptr_t>(p), slab + tSlabPool::headerBytes);
      ASSERT_LE(reinterpret_cast<std::uintptr_t>(p) + objectBytes, slab + tSlabPool::slabBytes);
      std::memset(p, round + 1, objectBytes); // a slot handed out twice would be overwritten
      live.push_back(p);
    }
    std::set<char *> distinct(live.begin(), live.end());
    ASSERT_EQ(distinct.size(), live.size());
    for (char *p : live)
      ASSERT_TRUE(p[0] == char(round + 1) || p[0] == char(round)) << round;
    std::shuffle(live.begin(), live.end(), rng);
    const std::size_t keep = round % 2 == 0 ? 300 : 0;
    while (live.size() > keep) {
      pool.deallocate(cache, live.back());
      live.pop_back();
    }
  }
  for (char *p : live)
    pool.deallocate(cache, p);
  // Only what the thread's cache holds is still out of the slabs.
  EXPECT_LE(pool.liveCount(), tSlabPool::tThreadCache::capacity);
  EXPECT_LE(pool.slabCount(), tSlabPool::tThreadCache::capacity);
}

TEST(SlabPool, ObjectsFreedOnAnotherThreadAreUsedAgain) {
  tSlabPool pool(objectBytes);
  tSlabPool::tThreadCache mine;
  std::vector<void *> objects;
  for (int i = 0; i < 2000; ++i)
    objects.push_back(pool.allocate(mine));
  std::thread other([&] {
    tSlabPool::tThreadCache theirs;
    for (void *p : objects)
      pool.deallocate(theirs, p);
    // What the other thread still caches moves to this thread's cache before it ends (as
    // free slots: freeing them again would be a double free).
    while (theirs.n > 0 && mine.n < tSlabPool::tThreadCache::capacity)
      mine.slot[mine.n++] = theirs.slot[--theirs.n];
  });
  other.join();
  // No slab is asked for anew: every object lies in a slab that held the freed ones.
  auto slabOf = [](void *p) {
    return reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(tSlabPool::slabBytes - 1);
  };
  std::set<std::uintptr_t> known;
  for (void *p : objects)
    known.insert(slabOf(p));
  for (int i = 0; i < 2000; ++i) {
    objects[size_t(i)] = pool.allocate(mine);
    ASSERT_TRUE(known.count(slabOf(objects[size_t(i)]))) << i;
  }
  for (void *p : objects)
    pool.deallocate(mine, p);
}

// After a large peak and a trim only the reserve of empty slabs stays with the pool; the others
// went back to the system, and the pool still hands out sound objects afterwards.
TEST(SlabPool, EmptySlabsBeyondTheReserveGoBack) {
  tSlabPool pool(objectBytes);
  tSlabPool::tThreadCache cache;
  std::vector<void *> objects;
  for (int i = 0; i < 40000; ++i) // some 330 slabs
    objects.push_back(pool.allocate(cache));
  EXPECT_GT(pool.slabCount(), 4 * tSlabPool::reserveSlabs);
  for (void *p : objects)
    pool.deallocate(cache, p);
  EXPECT_GT(pool.reservedCount(), tSlabPool::reserveSlabs); // kept until the large free is over
  pool.trim();
  EXPECT_EQ(pool.reservedCount(), tSlabPool::reserveSlabs);
  EXPECT_LE(pool.slabCount(), 2u); // the last objects freed, still in the thread's cache
  objects.clear();
  for (int i = 0; i < 40000; ++i) {
    char *p = static_cast<char *>(pool.allocate(cache));
    std::memset(p, 7, objectBytes);
    objects.push_back(p);
  }
  EXPECT_EQ(std::set<void *>(objects.begin(), objects.end()).size(), objects.size());
  for (void *p : objects)
    pool.deallocate(cache, p);
}

#ifndef NDEBUG
// Builds without NDEBUG check each free against the slot's in-use mark.
TEST(SlabPoolDeathTest, DoubleFreeAndForeignPointerStopTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  tSlabPool pool(objectBytes);
  EXPECT_DEATH(
      {
        tSlabPool::tThreadCache cache;
        void *p = pool.allocate(cache);
        pool.deallocate(cache, p);
        pool.deallocate(cache, p);
      },
      "not in use");
  EXPECT_DEATH(
      {
        tSlabPool::tThreadCache cache;
        char *p = static_cast<char *>(pool.allocate(cache));
        pool.deallocate(cache, p + 8);
      },
      "no slot");
}
#endif

TEST(SlabPool, EntriesComeFromSlabsAndGoBack) {
  const std::size_t before = tSkyStr::liveEntries();
  std::vector<std::unique_ptr<tSkyStr>> list;
  for (int i = 0; i < 1000; ++i)
    list.push_back(tSkyStr::init(QStringLiteral("text %1").arg(i), QString(), 0, quint32(i), 0, {}, {},
                                 nullptr, i % 10 == 0));
  if (tSkyStr::liveEntries() == 0)
    GTEST_SKIP() << "entries come from the heap in this build";
  // The count includes what the thread's cache holds.
  EXPECT_GE(tSkyStr::liveEntries(), 1000u);
  for (int i = 0; i < 1000; ++i)
    EXPECT_EQ(list[size_t(i)]->gS, QStringLiteral("text %1").arg(i));
  list.clear();
  EXPECT_LE(tSkyStr::liveEntries(), before + tSlabPool::tThreadCache::capacity);
}

} // namespace
