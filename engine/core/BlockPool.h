// Storage for many objects of one size: blocks carved from large chunks, so
// objects made together sit together in memory (a scene's objects are
// walked in creation order when they are destroyed). Freed blocks are reused
// lowest address first, so a batch made after a batch freed lies in order
// again: a free costs a push, and the free blocks are sorted once the ones
// freed since the last sort are half of them (amortised log n a free). The chunks go back when the
// pool does; every block must have been freed by then. Sanitizer builds hand every block to the
// system allocator instead, so a use after free is still caught.
//
// A class serves its instances from a pool through its own operator new and
// delete: `PooledAllocate` writes the pool in a header before the object so
// the plain delete finds it again.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class BlockPool {
 public:
  // Blocks of at least `size` bytes, rounded up to the allocator's alignment.
  explicit BlockPool(std::size_t size);
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;
  ~BlockPool();

  void* Allocate();
  void Free(void* block);
  std::size_t blockSize() const { return blockSize_; }
  std::size_t liveBlocks() const { return live_; }

 private:
  struct ChunkDelete {
    void operator()(std::byte* chunk) const;
  };
  void Grow();

  std::size_t blockSize_;
  std::size_t live_ = 0;
  // Free blocks; sorted highest address first up to the last `unsorted_`.
  std::vector<void*> free_;
  std::size_t unsorted_ = 0;
  std::byte* bump_ = nullptr;  // unused tail of the newest chunk
  std::byte* end_ = nullptr;
  std::vector<std::unique_ptr<std::byte[], ChunkDelete>> chunks_;
};

// One pool for blocks of `size` bytes that lives as long as the process,
// for objects that may outlive every context (anchors, tweens held by
// handles in static fields). Main thread only, like the engine.
template <std::size_t size>
BlockPool& ProcessBlocks() {
  static BlockPool* const pool = new BlockPool(size);
  return *pool;
}

// An allocator for std::allocate_shared that takes single objects from the
// process-wide pool of their size; arrays go to the system allocator.
template <class T>
struct ProcessPoolAllocator {
  using value_type = T;
  ProcessPoolAllocator() = default;
  template <class U>
  ProcessPoolAllocator(const ProcessPoolAllocator<U>&) {}  // NOLINT(google-explicit-constructor)

  T* allocate(std::size_t n) {
    if (n == 1 && kFits) return static_cast<T*>(ProcessBlocks<sizeof(T)>().Allocate());
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
    if (n == 1 && kFits) {
      ProcessBlocks<sizeof(T)>().Free(p);
      return;
    }
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const ProcessPoolAllocator<U>&) const {
    return true;
  }

 private:
  static constexpr bool kFits = alignof(T) <= alignof(std::max_align_t);
};

// The bytes a pool's blocks must hold for an object of `size`.
constexpr std::size_t PooledBlockSize(std::size_t size) { return size + 16; }

// An object of `size` bytes from `pool`, for a class's operator new.
void* PooledAllocate(BlockPool& pool, std::size_t size);
// Gives back what PooledAllocate gave, for the class's operator delete.
void PooledFree(void* object);

}  // namespace engine
