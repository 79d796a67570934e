// Small helpers shared by the interpreter's own files.
#pragma once

#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "syntax/ast.h"
#include "syntax/value.h"
#include "vm/vm.h"

namespace vm_internal {

// Option words are found by substring search in the option text.
inline bool hasOptionWord(const std::string& options, std::string_view word) {
    // Most functions have no options at all: that answer costs no search.
    return !options.empty() && options.find(word) != std::string::npos;
}

// An assignment's result: `value` goes to `write` (which takes a Value&&),
// and comes back when the caller keeps the result (`write` then takes a
// copy); a dropped result moves it there and gives void.
template <typename Write>
Value writeAndGive(Value&& value, bool keep, Write&& write) {
    if (!keep) {
        write(std::move(value));
        return Value();
    }
    write(Value(value));
    return value;
}

// Appends an array's elements (one level), or any other value itself.
inline void appendFlattened(Value::Array& list, Value value) {
    if (value.getType() == ValueType::ARRAY) {
        // Moves the elements out when this was the array's only owner;
        // otherwise they are copied, which only counts owners.
        Value::Array& elements = value.asArrayMutable();
        list.insert(list.end(), std::make_move_iterator(elements.begin()),
                    std::make_move_iterator(elements.end()));
    } else {
        list.push_back(std::move(value));
    }
}

// `stored` (a variable or element), when it still holds the very text or
// array storage that `read` was copied from: `read` is then emptied, so that
// `stored` is no longer shared with it and can grow in place. Null
// otherwise, `read` untouched. Shared storage is never changed in place
// (every write copies it first), so the same storage means the same
// contents as when `read` was taken.
inline Value* stillHolding(Value* stored, Value& read) {
    if (!stored || !stored->sharesStorageWith(read)) return nullptr;
    read.reset();
    return stored;
}

// The sum x + a + b ... is ((x + a) + b): when `node` is such a chain of
// additions (one or more), its innermost left operand x; else null.
inline const AST::Node* firstAddend(const AST::Node* node) {
    if (!node || node->kind != NodeType::BINARY_OP) return nullptr;
    do {
        const auto* sum = static_cast<const AST::BinaryOpNode*>(node);
        if (sum->opcode != AST::BinaryOperator::Add) return nullptr;
        node = sum->left.get();
    } while (node && node->kind == NodeType::BINARY_OP);
    return node;
}

// The keys of a map, in its order.
template <typename Map>
std::vector<std::string> keysOf(const Map& map) {
    std::vector<std::string> keys;
    keys.reserve(map.size());
    for (const auto& entry : map)
        keys.push_back(entry.first);
    return keys;
}

// The node as a plain variable, or null.
inline const AST::VariableNode* asVariable(const AST::NodePtr& node) {
    if (!node || node->kind != NodeType::VARIABLE) return nullptr;
    return static_cast<const AST::VariableNode*>(node.get());
}

}  // namespace vm_internal

template <class Place, class Write>
void VM::appendSum(const AST::Node* chain, Value sum, Place place, Write write) {
    std::string tail;
    addRightOperands(static_cast<const AST::BinaryOpNode&>(*chain), sum, tail);
    if (sum.getType() == ValueType::STRING) {
        if (Value* held = vm_internal::stillHolding(place(), sum)) {
            held->appendText(tail);
            return;
        }
    }
    sum.appendText(tail);
    write(std::move(sum));
}
