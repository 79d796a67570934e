// Element targets and the internal assignment operators: plain and compound
// assignment to variables and elements, ",=" on arrays, ++ and --.
#include <utility>

#include "vm/element_access.h"
#include "vm/vm.h"
#include "vm/vm_internal.h"

namespace {

using vm_internal::appendFlattened;
using vm_internal::asVariable;
using vm_internal::stillHolding;
using vm_internal::writeAndGive;

bool isIndexCall(const AST::Node* node) {
    if (!node || node->kind != NodeType::CALL) return false;
    const auto* call = static_cast<const AST::CallNode*>(node);
    return call->name == "__index__" && call->arguments.size() == 2;
}

// Writes `value` at indices[level..] below `container`. Array elements in
// range and existing dictionary entries are updated where they lie; any
// other level is read out, updated and written back as a whole.
void writeLevel(Value& container, const std::vector<Value>& indices, size_t level, Value value,
                std::string_view delimiter) {
    const Value& index = indices[level];
    if (level + 1 == indices.size()) {
        vemuIndexedSet(container, index, std::move(value), delimiter, true);
        return;
    }
    if (container.getType() == ValueType::ARRAY) {
        const int64_t i = index.asInt64();
        if (i >= 0 && static_cast<uint64_t>(i) < container.array().size()) {
            writeLevel(container.asArrayMutable()[static_cast<size_t>(i)], indices, level + 1,
                       std::move(value), ",");
            return;
        }
    } else if (container.getType() == ValueType::DICT && index.getType() != ValueType::ARRAY) {
        // (An array index would draw a random key twice; it takes the long way.)
        writeLevel(container.asDictMutable()[index.asString()], indices, level + 1, std::move(value), ",");
        return;
    }
    Value inner = vemuIndexedGet(container, index, delimiter);
    writeLevel(inner, indices, level + 1, std::move(value), ",");
    vemuIndexedSet(container, index, std::move(inner), delimiter, false);
}

// Whether `op` ("+" or ",") on a target holding `stored` gives the stored
// value with the operand appended: "+" on a text; "," on an array, or on a
// text in a whole variable (an element's text becomes a list instead).
bool appendsInPlace(const std::string& op, bool whole, const Value& stored) {
    if (stored.getType() == ValueType::STRING) return op == "+" || whole;
    return op == "," && stored.getType() == ValueType::ARRAY;
}

}  // namespace

std::optional<VM::ElementLvalue> VM::resolveElementLvalue(const AST::NodePtr& node) {
    std::vector<const AST::Node*> outerIndexes;  // innermost call first
    const AST::Node* current = node.get();
    while (isIndexCall(current)) {
        const auto* call = static_cast<const AST::CallNode*>(current);
        outerIndexes.push_back(call->arguments[1].get());
        current = call->arguments[0].get();
    }
    if (!current || current->kind != NodeType::ARRAY_ACCESS) return std::nullopt;
    const auto* access = static_cast<const AST::ArrayAccessNode*>(current);
    ElementLvalue target;
    target.name = access->name;
    target.indices.reserve(outerIndexes.size() + 1);
    target.indices.push_back(evaluate(access->index.get()));
    for (auto it = outerIndexes.rbegin(); it != outerIndexes.rend(); ++it) {
        target.indices.push_back(evaluate(*it));
    }
    return target;
}

const Value* VM::peekElement(const ElementLvalue& target, Value& scratch) {
    const Value* current = findVariable(target.name);
    if (!current) {
        scratch = Value();
        return &scratch;
    }
    Value spare;
    for (size_t level = 0; level < target.indices.size(); ++level) {
        const std::string delimiter =
            level == 0 ? elementDelimiter(target.name, *current) : std::string(",");
        // The buffers only ever hold void or a string field, which no deeper
        // level points into; alternating keeps the one being read intact.
        Value& buffer = current == &scratch ? spare : scratch;
        current = vemuIndexedPeek(*current, target.indices[level], delimiter, buffer);
    }
    if (current == &spare) {
        scratch = std::move(spare);
        return &scratch;
    }
    return current;
}

Value VM::readElementLvalue(const ElementLvalue& target) {
    Value scratch;
    const Value* found = peekElement(target, scratch);
    return found == &scratch ? std::move(scratch) : *found;
}

Value* VM::directElementSlot(const ElementLvalue& target) {
    Value* current = findVariable(target.name);
    for (const Value& index : target.indices) {
        if (!current) return nullptr;
        current = vemuIndexedSlot(*current, index);
    }
    return current;
}

void VM::writeElementLvalue(const ElementLvalue& target, Value value) {
    if (target.indices.empty()) {
        setVariable(target.name, std::move(value));
        return;
    }
    Value& stored = variableSlot(target.name);
    writeLevel(stored, target.indices, 0, std::move(value), elementDelimiter(target.name, stored));
}

// a[i] = v: one index, so the target is written without gathering it first.
// The index, then the value, are evaluated and the variable is found after
// both, as the general path does.
Value VM::assignOneElement(const AST::ArrayAccessNode& access, const AST::Node* valueNode,
                           bool keep) {
    const Value index = evaluate(access.index.get());
    if (!keep && tryAppendElementInPlace(access, index, valueNode)) return Value();
    return writeAndGive(evaluate(valueNode), keep,
                        [&](Value&& value) { writeOneElement(access, index, std::move(value)); });
}

void VM::writeOneElement(const AST::ArrayAccessNode& access, const Value& index, Value value) {
    Value& stored = variableSlot(access.name, access.slotCache);
    vemuIndexedSet(stored, index, std::move(value), elementDelimiter(access.name, stored), true);
}

// a[i] = a[j] + y (or a[j] + y + z) on a text element appends in place
// instead of copying it. The sum is evaluated as evaluating it would: a[j]
// is read, then y runs; when the element written (a[i]) then holds the very
// text read, the sum is that text followed by y, which is what appending to
// the element gives. Anything else is written as the sum of the values read.
bool VM::tryAppendElementInPlace(const AST::ArrayAccessNode& access, const Value& index,
                                 const AST::Node* valueNode) {
    const AST::Node* first = vm_internal::firstAddend(valueNode);
    if (!first || first->kind != NodeType::ARRAY_ACCESS ||
        static_cast<const AST::ArrayAccessNode&>(*first).name != access.name) {
        return false;
    }
    // The sums are not evaluated as nodes here; the time limit they would
    // have checked is checked instead (their operands check their own).
    if (runOutOfTime()) return false;
    appendSum(
        valueNode, evaluate(first),
        [&]() -> Value* {
            Value* stored = findVariable(access.name, access.slotCache);
            return stored ? vemuIndexedSlot(*stored, index) : nullptr;
        },
        [&](Value&& sum) { writeOneElement(access, index, std::move(sum)); });
    return true;
}

// a[i][j] = a[k][l] + y (at any depth, the target's indices already
// evaluated): as tryAppendElementInPlace, the first addend being any element
// of the same variable.
bool VM::tryAppendNestedInPlace(const ElementLvalue& target, const AST::Node* valueNode) {
    const AST::Node* first = vm_internal::firstAddend(valueNode);
    const AST::Node* root = first;
    while (isIndexCall(root))
        root = static_cast<const AST::CallNode*>(root)->arguments[0].get();
    if (target.indices.empty() || !root || root->kind != NodeType::ARRAY_ACCESS ||
        static_cast<const AST::ArrayAccessNode&>(*root).name != target.name) {
        return false;
    }
    if (runOutOfTime()) return false;
    appendSum(
        valueNode, evaluate(first), [&] { return directElementSlot(target); },
        [&](Value&& sum) { writeElementLvalue(target, std::move(sum)); });
    return true;
}

Value VM::evaluateAssignOp(const AST::CallNode& node, const std::string& op, bool keep) {
    const AST::Node* targetNode = node.arguments[0].get();
    if (op == "=" && targetNode && targetNode->kind == NodeType::ARRAY_ACCESS) {
        return assignOneElement(static_cast<const AST::ArrayAccessNode&>(*targetNode),
                                node.arguments[1].get(), keep);
    }
    std::optional<ElementLvalue> target = resolveElementLvalue(node.arguments[0]);
    if (!target) {
        const AST::VariableNode* variable = asVariable(node.arguments[0]);
        if (!variable) {
            evaluate(node.arguments[1].get(), false);
            return Value();
        }
        target = ElementLvalue{variable->name, {}};
    }
    if (op == "=" && !keep && tryAppendNestedInPlace(*target, node.arguments[1].get())) {
        return Value();
    }
    Value value = evaluate(node.arguments[1].get());
    const auto write = [this, &target](Value&& result) {
        writeElementLvalue(*target, std::move(result));
    };
    if (op == "=") return writeAndGive(std::move(value), keep, write);
    const bool whole = target->indices.empty();
    // The value has run and the target is read only now, so an append can
    // go where the target lies: the stored value then changes exactly as
    // rewriting it with the result would change it.
    if (op == "+" || op == ",") {
        Value* stored = whole ? findVariable(target->name) : directElementSlot(*target);
        if (stored && appendsInPlace(op, whole, *stored)) {
            if (stored->getType() == ValueType::ARRAY) {
                appendFlattened(stored->asArrayMutable(), std::move(value));
            } else {
                stored->appendText(value.asString());
            }
            return keep ? *stored : Value();
        }
    }
    Value current = readElementLvalue(*target);
    Value updated;
    if (op != ",") {
        updated = evaluateBinaryOp(op, current, value);
    } else if (!whole) {
        Value::Array joined;
        appendFlattened(joined, std::move(current));
        appendFlattened(joined, std::move(value));
        updated = Value(std::move(joined));
    } else {
        std::string text = current.asString();
        text += value.asString();
        updated = Value(std::move(text));
    }
    return writeAndGive(std::move(updated), keep, write);
}

// x ,= v: x is read before v runs, and the result is built from the array
// read. When x still holds that very array once v has run, the result is
// that array with v appended, so v is appended where x lies.
Value VM::evaluateArrayConcatAssign(const AST::CallNode& node, bool keep) {
    const auto& variable = static_cast<const AST::VariableNode&>(*node.arguments[0]);
    const Value* found = findVariable(variable.name, variable.slotCache);
    Value current = found && found->getType() == ValueType::ARRAY ? *found : Value(Value::Array{});
    Value value = evaluate(node.arguments[1].get());
    if (Value* stored = stillHolding(findVariable(variable.name, variable.slotCache), current)) {
        appendFlattened(stored->asArrayMutable(), std::move(value));
        return keep ? *stored : Value();
    }
    appendFlattened(current.asArrayMutable(), std::move(value));
    return writeAndGive(std::move(current), keep, [this, &variable](Value&& result) {
        variableSlot(variable.name, variable.slotCache) = std::move(result);
    });
}

Value VM::evaluateIncrement(const AST::CallNode& node, bool post, int64_t delta, bool keep) {
    const AST::VariableNode* variable = asVariable(node.arguments[0]);
    if (!variable) return evaluate(node.arguments[0].get(), keep);
    Value* stored = findVariable(variable->name);
    if (stored && stored->getType() == ValueType::INT) {
        const int64_t before = stored->integer();
        const auto after =
            static_cast<int64_t>(static_cast<uint64_t>(before) + static_cast<uint64_t>(delta));
        *stored = Value(after);
        return keep ? Value(post ? before : after) : Value();
    }
    Value before = stored ? *stored : Value();
    Value after = evaluateBinaryOp("+", before, Value(delta));
    if (post) {
        setVariable(variable->name, std::move(after));
        return before;
    }
    setVariable(variable->name, after);
    return after;
}
