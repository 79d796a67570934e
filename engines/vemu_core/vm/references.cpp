// By-reference arguments ("&x", "&a[1][2]") and E.Swap.
#include "vm/element_access.h"
#include "vm/vm.h"

// Recurses to the variable first, so indices are appended in source order: &a[1][2] gives name a
// and indices [1, 2]. Each index expression is evaluated once, here, when the reference is made.
bool VM::resolveReferencePath(const AST::Node* node, RefTarget& target) {
    if (!node) return false;
    switch (node->kind) {
        case NodeType::VARIABLE:
            target.name = static_cast<const AST::VariableNode*>(node)->name;
            return !target.name.empty();
        case NodeType::ARRAY_ACCESS: {
            const auto* access = static_cast<const AST::ArrayAccessNode*>(node);
            if (access->name.empty()) return false;
            target.name = access->name;
            target.indices.push_back(evaluate(access->index.get()).asInt());
            return true;
        }
        case NodeType::CALL: {
            const auto* call = static_cast<const AST::CallNode*>(node);
            if (call->name != "__index__" || call->arguments.size() != 2) return false;
            if (!resolveReferencePath(call->arguments[0].get(), target)) return false;
            target.indices.push_back(evaluate(call->arguments[1].get()).asInt());
            return true;
        }
        default:
            return false;
    }
}

std::optional<VM::RefTarget> VM::tryResolveReference(const AST::NodePtr& node) {
    if (!node || node->kind != NodeType::UNARY_OP) return std::nullopt;
    const auto& unary = static_cast<const AST::UnaryOpNode&>(*node);
    if (unary.opcode != AST::UnaryOperator::Reference) return std::nullopt;
    RefTarget target;
    if (!resolveReferencePath(unary.operand.get(), target)) return std::nullopt;
    // A name starting with an underscore is local only while a call frame exists. It is pinned to
    // the innermost frame at this moment, so a later read or write goes to that frame index even
    // from a deeper call. It reads void, or writes nothing, when no frame stands there.
    target.isLocal = target.name[0] == '_' && !localFrames.empty();
    target.frameIndex = target.isLocal ? localFrames.size() - 1 : 0;
    return target;
}

namespace {

// The variable a target names, in its recorded frame or among the globals;
// null when it (or its frame) no longer exists. Const follows the frames.
template <typename Frames, typename Globals>
auto* referenceBase(Frames& frames, Globals& globals, const VM::RefTarget& target) {
    // A null pointer typed like a pointer to the maps' values, const when the maps are, so that
    // every branch returns one type.
    decltype(&globals.begin()->second) none = nullptr;
    if (target.isLocal) {
        if (target.frameIndex >= frames.size()) return none;
        auto& frame = frames[target.frameIndex];
        const auto it = frame.find(target.name);
        return it == frame.end() ? none : &it->second;
    }
    const auto it = globals.find(target.name);
    return it == globals.end() ? none : &it->second;
}

}  // namespace

Value VM::readReference(const RefTarget& target) const {
    const Value* current = referenceBase(localFrames, globals, target);
    // A missing, non-array or too-short level yields void: a[5] of a three-element array reads as
    // void.
    for (const int32_t index : target.indices) {
        if (!current || current->getType() != ValueType::ARRAY || index < 0 ||
            static_cast<size_t>(index) >= current->array().size()) {
            return Value();
        }
        current = &current->array()[static_cast<size_t>(index)];
    }
    return current ? *current : Value();
}

void VM::writeReference(const RefTarget& target, const Value& value) {
    if (target.indices.empty()) {
        if (target.isLocal) {
            if (target.frameIndex < localFrames.size()) {
                // A plain variable is created when missing, unlike an element path, whose base
                // must already exist.
                localFrames[target.frameIndex][target.name] = value;
            }
        } else {
            globals[target.name] = value;
        }
        return;
    }
    // Every level must already be an array and every index non-negative;
    // otherwise nothing is written.
    Value* current = referenceBase(localFrames, globals, target);
    for (size_t level = 0; level < target.indices.size(); ++level) {
        const int32_t index = target.indices[level];
        if (!current || current->getType() != ValueType::ARRAY || index < 0) return;
        const auto position = static_cast<size_t>(index);
        // Intermediate levels must already hold the element; only the last level may grow its
        // array.
        if (level + 1 < target.indices.size()) {
            current =
                position < current->arraySize() ? &current->asArrayMutable()[position] : nullptr;
            continue;
        }
        // Nothing is written when exceedsGrowthLimit rejects the index for the current size.
        if (exceedsGrowthLimit(index, current->arraySize())) return;
        Value copy = value;  // the value may live inside the array being written
        Value::Array& elements = current->asArrayMutable();
        // Writing past the end pads with default-constructed values: index 4 into two elements
        // makes five.
        if (position >= elements.size()) elements.resize(position + 1);
        elements[position] = std::move(copy);
    }
}

Value VM::evaluateSwap(const AST::CallNode& node) {
    const std::optional<RefTarget> first = tryResolveReference(node.arguments[0]);
    const std::optional<RefTarget> second = tryResolveReference(node.arguments[1]);
    if (first && second) {
        // Both values are read before either write, so the two places really exchange. If either
        // argument is not a reference, nothing changes and the call still yields void.
        Value firstValue = readReference(*first);
        Value secondValue = readReference(*second);
        writeReference(*first, secondValue);
        writeReference(*second, firstValue);
    }
    return Value();
}
