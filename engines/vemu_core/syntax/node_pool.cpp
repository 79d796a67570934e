#include "syntax/node_pool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TAVRA_NODE_POOL_ENABLED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRA_NODE_POOL_ENABLED 0
#endif
#endif
#ifndef TAVRA_NODE_POOL_ENABLED
#define TAVRA_NODE_POOL_ENABLED 1
#endif

namespace AST {

#if TAVRA_NODE_POOL_ENABLED

namespace {

// Chunk sizes are multiples of the granule, which is also their alignment
// (enough for every node and its count).
constexpr size_t kGranule = alignof(std::max_align_t);
constexpr size_t kSizeClasses = kPooledNodeBytes / kGranule;
constexpr size_t kBlockBytes = 64 * 1024;
static_assert(kPooledNodeBytes % kGranule == 0 && kBlockBytes % kGranule == 0);

struct FreeChunk {
    FreeChunk* next;
};

// Trivially destructible, so a thread needs no clean-up at its end (its
// released chunks then stay unused).
struct ThreadPool {
    FreeChunk* released[kSizeClasses];
    char* next;
    char* end;
};

thread_local ThreadPool pool{};

size_t sizeClassOf(size_t bytes) {
    return (bytes + kGranule - 1) / kGranule - 1;
}

}  // namespace

void* allocateNodeMemory(size_t bytes) {
    if (bytes == 0 || bytes > kPooledNodeBytes) return ::operator new(bytes);
    const size_t sizeClass = sizeClassOf(bytes);
    ThreadPool& own = pool;
    if (FreeChunk* chunk = own.released[sizeClass]) {
        own.released[sizeClass] = chunk->next;
        return chunk;
    }
    const size_t size = (sizeClass + 1) * kGranule;
    if (static_cast<size_t>(own.end - own.next) < size) {
        // The rest of the old block is too small for this size: it is left
        // unused (at most one chunk's worth per block).
        own.next = static_cast<char*>(::operator new(kBlockBytes));
        own.end = own.next + kBlockBytes;
    }
    void* chunk = own.next;
    own.next += size;
    return chunk;
}

void releaseNodeMemory(void* memory, size_t bytes) noexcept {
    if (bytes == 0 || bytes > kPooledNodeBytes) {
        ::operator delete(memory);
        return;
    }
    ThreadPool& own = pool;
    const size_t sizeClass = sizeClassOf(bytes);
    auto* chunk = static_cast<FreeChunk*>(memory);
    chunk->next = own.released[sizeClass];
    own.released[sizeClass] = chunk;
}

#else

void* allocateNodeMemory(size_t bytes) {
    return ::operator new(bytes);
}

void releaseNodeMemory(void* memory, size_t) noexcept {
    ::operator delete(memory);
}

#endif

}  // namespace AST
