// The chunks that parsed nodes live in: every live chunk is the node's
// own, whatever the sizes, the order of release and the releasing thread.
#include "syntax/node_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "syntax/ast.h"

namespace {

struct Chunk {
    unsigned char* memory;
    size_t bytes;
    unsigned char mark;
};

Chunk take(size_t bytes, unsigned char mark) {
    auto* memory = static_cast<unsigned char*>(AST::allocateNodeMemory(bytes));
    std::memset(memory, mark, bytes);
    return Chunk{memory, bytes, mark};
}

// A chunk that another one overlaps has lost some of its mark.
void expectIntact(const Chunk& chunk) {
    for (size_t i = 0; i < chunk.bytes; ++i)
        ASSERT_EQ(chunk.memory[i], chunk.mark) << "byte " << i << " of " << chunk.bytes;
}

void release(const Chunk& chunk) {
    AST::releaseNodeMemory(chunk.memory, chunk.bytes);
}

TEST(NodePool, LiveChunksNeverOverlapAcrossSizesAndReuse) {
    std::mt19937 rng(7);
    // Every pooled size, sizes between the steps, and sizes above the pool.
    std::uniform_int_distribution<size_t> size(1, AST::kPooledNodeBytes + 64);
    std::vector<Chunk> live;
    for (int round = 0; round < 20000; ++round) {
        if (!live.empty() && rng() % 3 == 0) {
            // Released in no particular order, so chunks come back mixed.
            const size_t at = rng() % live.size();
            expectIntact(live[at]);
            release(live[at]);
            live[at] = live.back();
            live.pop_back();
        } else {
            live.push_back(take(size(rng), static_cast<unsigned char>(round)));
        }
    }
    for (const Chunk& chunk : live) {
        expectIntact(chunk);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(chunk.memory) % alignof(std::max_align_t), 0u);
        release(chunk);
    }
}

TEST(NodePool, ChunksReleasedOnAnotherThreadServeThatThread) {
    std::vector<Chunk> made;
    for (int i = 0; i < 1000; ++i)
        made.push_back(take(static_cast<size_t>(8 + i % 200), static_cast<unsigned char>(i)));
    std::thread other([&made] {
        for (const Chunk& chunk : made) {
            expectIntact(chunk);
            release(chunk);
        }
        // Taken again on the releasing thread, from what it was given.
        std::vector<Chunk> again;
        for (int i = 0; i < 1000; ++i)
            again.push_back(take(static_cast<size_t>(8 + i % 200), static_cast<unsigned char>(~i)));
        for (const Chunk& chunk : again) {
            expectIntact(chunk);
            release(chunk);
        }
    });
    other.join();
}

TEST(NodePool, NodesReleaseTheirChildren) {
    std::weak_ptr<AST::Node> child;
    {
        auto literal = AST::makeNode<AST::LiteralNode>(std::string(100, 'x'), true);
        child = literal;
        auto root = AST::makeNode<AST::BinaryOpNode>(AST::BinaryOperator::Add, literal,
                                                     AST::makeNode<AST::VariableNode>("a"));
        literal.reset();
        EXPECT_FALSE(child.expired());
        EXPECT_EQ(root->op, "+");
        EXPECT_EQ(static_cast<const AST::LiteralNode&>(*root->left).text, std::string(100, 'x'));
    }
    EXPECT_TRUE(child.expired());
}

// A list grows through chunks of every size and then past the largest
// one; each move keeps its elements.
TEST(NodePool, ListsGrowAcrossChunkSizes) {
    AST::NodeList list;
    for (int i = 0; i < 100; ++i) {
        list.push_back(AST::makeNode<AST::VariableNode>("v" + std::to_string(i)));
        for (int j = 0; j <= i; ++j)
            ASSERT_EQ(static_cast<const AST::VariableNode&>(*list[static_cast<size_t>(j)]).name,
                      "v" + std::to_string(j));
    }
    AST::NodeList copy = list;
    list.clear();
    list.shrink_to_fit();
    EXPECT_EQ(copy.size(), 100u);
    EXPECT_EQ(static_cast<const AST::VariableNode&>(*copy.back()).name, "v99");
}

}  // namespace
