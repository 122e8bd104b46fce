/*
 * Checks a pool of fixed-size blocks: its live count, alignment and order of reuse, and the
 * helpers that send larger requests past it. Each test gives back all the blocks it takes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "engine/core/BlockPool.h"

namespace engine {
namespace {

std::vector<void*> Take(BlockPool& pool, int n) {
  std::vector<void*> blocks;
  for (int i = 0; i < n; ++i) blocks.push_back(pool.Allocate());
  return blocks;
}

TEST(BlockPoolTest, BlocksAreDistinctAlignedAndCounted) {
  BlockPool pool(40);
  // 40 is rounded up to 48, the next multiple of 16, which keeps neighbouring blocks aligned.
  EXPECT_EQ(pool.blockSize(), 48u);
  // More than one chunk's worth.
  std::vector<void*> blocks = Take(pool, 8000);
  EXPECT_EQ(pool.liveBlocks(), 8000u);
  EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
  for (void* b : blocks) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(std::max_align_t), 0u);
  }
  for (void* b : blocks) pool.Free(b);
  EXPECT_EQ(pool.liveBlocks(), 0u);
}

TEST(BlockPoolTest, FreedBlocksComeBackLowestAddressFirst) {
#if defined(TOWLINE_SANITIZE)
  GTEST_SKIP() << "sanitizer builds take every block from the system allocator";
#endif
  BlockPool pool(64);
  std::vector<void*> blocks = Take(pool, 1000);
  // Freed in a scrambled order, as a frame's destruction may free them.
  for (int i = 0; i < 1000; ++i) pool.Free(blocks[static_cast<std::size_t>(i * 7 % 1000)]);
  std::vector<void*> again = Take(pool, 1000);
  EXPECT_TRUE(std::is_sorted(again.begin(), again.end(), std::less<>()));
  // Sorted, the first batch must equal the second: the same 1000 blocks came back.
  std::sort(blocks.begin(), blocks.end(), std::less<>());
  EXPECT_EQ(again, blocks);
  for (void* b : again) pool.Free(b);
}

TEST(BlockPoolTest, PooledObjectsRoundTripAndOversizedOnesBypassThePool) {
  BlockPool pool(PooledBlockSize(32));
  void* small = PooledAllocate(pool, 32);
  EXPECT_EQ(pool.liveBlocks(), 1u);
  void* large = PooledAllocate(pool, 4096);
  EXPECT_EQ(pool.liveBlocks(), 1u);
  static_cast<char*>(large)[4095] = 1;
  // PooledFree is given no pool, so it has to tell from the pointer alone where the memory
  // belongs.
  PooledFree(large);
  PooledFree(small);
  PooledFree(nullptr);
  EXPECT_EQ(pool.liveBlocks(), 0u);
}

}  // namespace
}  // namespace engine
