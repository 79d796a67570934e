// Memory for syntax tree nodes and their lists of children.
//
// A dictionary's trees are hundreds of thousands of small nodes and lists
// made one after another and released together; the general heap spends
// far more on each of them than the node's own work costs. Here every thread keeps
// chunks of a few sizes: a node takes a chunk from its thread's list of
// released chunks, or else the next one from a large block, and a released
// node gives its chunk back to the list of the thread that releases it.
// Blocks are never given back to the system: what a tree held is there for
// the next tree.
//
// Nodes are still made and owned through shared pointers, one allocation
// holding the count and the node (`makeNode`). Under AddressSanitizer every
// chunk comes from the ordinary heap, so that a node used after its release
// is still caught.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace AST {

// Chunks are handed out for requests up to this size; larger ones come
// from the ordinary heap.
inline constexpr size_t kPooledNodeBytes = 256;

void* allocateNodeMemory(size_t bytes);
void releaseNodeMemory(void* memory, size_t bytes) noexcept;

template <typename T>
struct NodeAllocator {
    using value_type = T;

    NodeAllocator() = default;
    template <typename U>
    NodeAllocator(const NodeAllocator<U>&) noexcept {}

    T* allocate(size_t n) { return static_cast<T*>(allocateNodeMemory(n * sizeof(T))); }
    void deallocate(T* memory, size_t n) noexcept { releaseNodeMemory(memory, n * sizeof(T)); }

    template <typename U>
    bool operator==(const NodeAllocator<U>&) const noexcept {
        return true;
    }
};

// A node with its count in one chunk of the pool.
template <typename T, typename... Args>
std::shared_ptr<T> makeNode(Args&&... args) {
    return std::allocate_shared<T>(NodeAllocator<T>(), std::forward<Args>(args)...);
}

}  // namespace AST
