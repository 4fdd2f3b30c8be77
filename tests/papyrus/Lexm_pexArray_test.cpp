// The array behind a function's instructions and arguments: room handed out past the end is
// taken in only by setWrittenSize, growing keeps what was taken in, copies are independent.
#include "papyrus/Lexm_pexArray.h"

#include <gtest/gtest.h>

namespace {

struct rPair {
  int a = 0;
  int b = 0;
};

TEST(PexArray, RoomIsTakenInOnlyWhenItsSizeIsSet) {
  tPexArray<rPair> arr;
  EXPECT_TRUE(arr.empty());
  rPair *room = arr.room(3);
  EXPECT_EQ(room, arr.data());
  EXPECT_GE(arr.capacity(), 3u);
  EXPECT_EQ(arr.size(), 0u); // handed out, not yet part of the array
  room[0] = {1, 2};
  room[1] = {3, 4};
  arr.setWrittenSize(2);
  ASSERT_EQ(arr.size(), 2u);
  EXPECT_EQ(arr[1].b, 4);
  // More room than the capacity holds moves the values taken in, not the room beyond them.
  const size_t before = arr.capacity();
  rPair *more = arr.room(before * 3);
  EXPECT_EQ(more, arr.data() + 2);
  EXPECT_GE(arr.capacity(), 2 + before * 3);
  EXPECT_EQ(arr[0].a, 1);
  EXPECT_EQ(arr[1].b, 4);
  // Room mostly unused is given back; the values stay.
  arr.shrinkWhenSparse();
  EXPECT_EQ(arr.capacity(), 2u);
  EXPECT_EQ(arr[1].a, 3);
  arr.shrinkWhenSparse(); // full: nothing to give back
  EXPECT_EQ(arr.capacity(), 2u);
}

TEST(PexArray, PushBackGrowsAndKeepsEveryValue) {
  tPexArray<rPair> arr;
  for (int i = 0; i < 1000; ++i)
    arr.push_back({i, -i});
  arr.emplace_back();
  ASSERT_EQ(arr.size(), 1001u);
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(arr[size_t(i)].b, -i) << i;
  EXPECT_EQ(arr.back().a, 0); // emplace_back gives the default value
  int sum = 0;
  for (const rPair &p : arr)
    sum += p.a;
  EXPECT_EQ(sum, 999 * 1000 / 2);
}

TEST(PexArray, CopiesAreIndependentAndMovesLeaveTheSourceEmpty) {
  tPexArray<rPair> arr;
  arr.push_back({1, 1});
  arr.push_back({2, 2});
  tPexArray<rPair> copy(arr);
  copy[0].a = 99;
  EXPECT_EQ(arr[0].a, 1);
  copy = arr; // assigning over values held before
  EXPECT_EQ(copy[0].a, 1);
  const tPexArray<rPair> &itself = copy;
  copy = itself;
  EXPECT_EQ(copy.size(), 2u);
  EXPECT_EQ(copy[1].a, 2);

  tPexArray<rPair> moved(std::move(copy));
  EXPECT_EQ(moved.size(), 2u);
  EXPECT_TRUE(copy.empty()); // NOLINT(bugprone-use-after-move): a moved-from array is empty
  tPexArray<rPair> empty;
  moved = empty;
  EXPECT_TRUE(moved.empty());
  moved = std::move(arr);
  EXPECT_EQ(moved[1].b, 2);
  const std::span<const rPair> view = moved;
  EXPECT_EQ(view.size(), 2u);
}

} // namespace
