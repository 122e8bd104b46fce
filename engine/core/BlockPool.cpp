/*
 * Hands out blocks of one size, taking freed blocks first and then cutting new ones from the
 * newest chunk, which is replaced by another when used up. The object-level functions put a header
 * in front of each object that records its pool, or null for the system allocator, so freeing
 * needs only the object's pointer.
 */
#include "engine/core/BlockPool.h"

#include <algorithm>
#include <functional>
#include <new>

#include "engine/core/Invariant.h"

namespace engine {

namespace {
constexpr std::size_t kLine = 64;
constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kChunkBytes = std::size_t{1} << 18;
// Room before an object for the pool it came from; keeps the object aligned
// for anything the allocator would align it for.
constexpr std::size_t kHeader = 16;
// The header size is written both here and in PooledBlockSize; the two must stay equal.
static_assert(PooledBlockSize(0) == kHeader);
static_assert(kHeader >= sizeof(BlockPool*) && kHeader % alignof(std::max_align_t) == 0);

#if defined(TOWLINE_SANITIZE)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
}  // namespace

// Rounding up keeps each block in a chunk aligned: with an alignment of 16, a size of 100 becomes
// 112, and 0 becomes 16.
BlockPool::BlockPool(std::size_t size)
    : blockSize_((std::max<std::size_t>(size, 1) + kAlign - 1) / kAlign * kAlign) {}

BlockPool::~BlockPool() { Invariant(live_ == 0, "a pool outlives every block taken from it"); }

void BlockPool::ChunkDelete::operator()(std::byte* chunk) const {
  ::operator delete[](chunk, std::align_val_t{kLine});
}

void BlockPool::Grow() {
  const std::size_t bytes = std::max(kChunkBytes, blockSize_);
  auto* chunk = static_cast<std::byte*>(::operator new[](bytes, std::align_val_t{kLine}));
  chunks_.emplace_back(chunk);
  bump_ = chunk;
  // Ends on a whole number of blocks so `bump_` meets it exactly: 48-byte blocks fit 5461 times in
  // 262144 bytes, leaving 16 unused.
  end_ = chunk + bytes / blockSize_ * blockSize_;
}

void* BlockPool::Allocate() {
  ++live_;
  if (!kPooled) {
    return ::operator new(blockSize_);
  }
  if (!free_.empty()) {
    // Sorting highest first puts the lowest address at the back, where popping is cheap.
    if (unsorted_ * 2 >= free_.size()) {
      std::sort(free_.begin(), free_.end(), std::greater<>());
      unsorted_ = 0;
    }
    void* block = free_.back();
    free_.pop_back();
    // Pops come from the unsorted tail first, so it shrinks with them.
    if (unsorted_ > 0) --unsorted_;
    return block;
  }
  if (bump_ == end_) {
    Grow();
  }
  void* block = bump_;
  bump_ += blockSize_;
  return block;
}

void BlockPool::Free(void* block) {
  Invariant(live_ > 0, "a pool frees only blocks it gave");
  --live_;
  if (!kPooled) {
    ::operator delete(block);
    return;
  }
  free_.push_back(block);
  ++unsorted_;
}

void* PooledAllocate(BlockPool& pool, std::size_t size) {
  BlockPool* from = nullptr;
  void* block = nullptr;
  // A request too large for this pool, such as a bigger derived class, goes to the system
  // allocator.
  if (PooledBlockSize(size) <= pool.blockSize()) {
    from = &pool;
    block = pool.Allocate();
  } else {
    block = ::operator new(PooledBlockSize(size));
  }
  *static_cast<BlockPool**>(block) = from;
  return static_cast<std::byte*>(block) + kHeader;
}

void PooledFree(void* object) {
  if (object == nullptr) {
    return;
  }
  void* block = static_cast<std::byte*>(object) - kHeader;
  BlockPool* from = *static_cast<BlockPool**>(block);
  if (from != nullptr) {
    from->Free(block);
  } else {
    ::operator delete(block);
  }
}

}  // namespace engine
