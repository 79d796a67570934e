// Index and range reads on values that are not plain variables: a[i][j],
// "text"[i], f()[i], x[i, j] and x[i, j, delimiter].
#include <algorithm>
#include <utility>

#include "vm/element_access.h"
#include "vm/pseudo_array.h"
#include "base/utf8.h"
#include "vm/vm.h"

// Evaluates the base before the index, telling evaluateOperand whether the index is free of side
// effects, and indexes with a "," delimiter; a void base falls through to the built-in "reference"
// list.
Value VM::evaluateIndex(const AST::CallNode& node) {
    const AST::Node* baseNode = node.arguments[0].get();
    const AST::Node* indexNode = node.arguments[1].get();
    const Operand base = evaluateOperand(baseNode, isSideEffectFree(indexNode));
    const Value index = evaluate(indexNode);
    const int32_t position = index.asInt();
    const Value& container = base.get();
    if (!container.isVoid()) {
        Value scratch;
        const Value* found = vemuIndexedPeek(container, index, ",", scratch);
        // vemuIndexedPeek answers either with a pointer into the container or with the scratch
        // value it filled; only the scratch is moved out, an element inside the container is
        // copied.
        return found == &scratch ? std::move(scratch) : *found;
    }
    // Only a base written as the plain variable "reference" reaches the list: with three
    // references, reference[2] gives the third, while reference[3] or reference[-1] gives void.
    if (baseNode && baseNode->kind == NodeType::VARIABLE &&
        static_cast<const AST::VariableNode*>(baseNode)->name == "reference" && position >= 0 &&
        static_cast<size_t>(position) < references.size()) {
        return references[static_cast<size_t>(position)];
    }
    return Value();
}

namespace {

// An empty value of the base's own kind, so a range that selects nothing still yields a string for
// a string and an array for an array; any other base gives void.
Value emptyLike(const Value& base) {
    if (base.getType() == ValueType::STRING) return Value(std::string());
    if (base.getType() == ValueType::ARRAY) return Value(Value::Array{});
    return Value();
}

}  // namespace

Value VM::evaluateRange(const AST::CallNode& node) {
    const AST::NodeList& args = node.arguments;
    // Four arguments mean the third is a delimiter, as in x[i, j, delimiter].
    const bool withDelimiter = args.size() == 4;
    const bool restSideEffectFree = isSideEffectFree(args[1].get()) &&
                                    isSideEffectFree(args[2].get()) &&
                                    (!withDelimiter || isSideEffectFree(args[3].get()));
    // The base is evaluated before both bounds, told whether the bounds and delimiter are free of
    // side effects.
    const Operand baseOperand = evaluateOperand(args[0].get(), restSideEffectFree);
    int32_t start = evaluate(args[1].get()).asInt();
    const Value endValue = evaluate(args[2].get());
    const Value& base = baseOperand.get();

    // x[i, "delimiter"]: one field under the given delimiter.
    if (base.getType() == ValueType::STRING && endValue.getType() == ValueType::STRING && !withDelimiter) {
        // An empty delimiter text falls back to defaultDelimiter; a negative field number or a
        // field that does not exist gives an empty string.
        const std::string& delimiter = endValue.text().empty() ? defaultDelimiter : endValue.text();
        if (start < 0) return Value(std::string());
        const auto field = pseudoArrayField(base.text(), delimiter, static_cast<size_t>(start));
        return Value(field ? std::string(*field) : std::string());
    }
    // Only strings and arrays take a numeric range; any other base gives void.
    if (base.getType() != ValueType::STRING && base.getType() != ValueType::ARRAY) return Value();

    int32_t end = endValue.asInt();
    // A negative start becomes 0, a negative end selects nothing, and reversed bounds are swapped:
    // x[-3, 2] reads items 0 to 2, and x[5, 2] reads items 2 to 5.
    start = std::max(start, 0);
    if (end < 0) return emptyLike(base);
    if (end < start) std::swap(start, end);
    // Clamps the end to a list of `length` items; false when nothing is left.
    const auto clampTo = [&](size_t length) {
        // With 4 items and end 10, end becomes 3; a start of 5 then exceeds it and the lambda
        // returns false.
        if (static_cast<size_t>(end) >= length) end = static_cast<int32_t>(length) - 1;
        return end >= start;
    };
    const auto from = static_cast<size_t>(start);

    if (base.getType() == ValueType::ARRAY) {
        if (!clampTo(base.array().size())) return emptyLike(base);
        // Both bounds are inclusive, so the copy runs up to end + 1.
        return Value(Value::Array(base.array().begin() + start, base.array().begin() + end + 1));
    }
    if (withDelimiter) {
        const std::string given = evaluate(args[3].get()).asString();
        const std::string& delimiter = given.empty() ? defaultDelimiter : given;
        // The text is split into fields, the inclusive run of fields is kept, and they are joined
        // again with the same delimiter.
        std::vector<std::string> fields = splitPseudoArray(base.text(), delimiter);
        if (!clampTo(fields.size())) return emptyLike(base);
        std::vector<std::string> picked(std::make_move_iterator(fields.begin() + start),
                                        std::make_move_iterator(fields.begin() + end + 1));
        return Value(joinPseudoArray(picked, delimiter));
    }
    // Plain strings are sliced by code point rather than byte: "héllo"[1, 3] gives "éll", a count
    // of 3 - 1 + 1 = 3.
    const std::vector<uint32_t> codePoints = decodeUtf8(base.text());
    if (!clampTo(codePoints.size())) return emptyLike(base);
    return Value(utf8Slice(codePoints, from, static_cast<size_t>(end - start) + 1));
}
