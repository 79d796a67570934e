// Call nodes: the internal operators and the few names the interpreter
// serves itself come first; everything else is a call by name.
#include "vm/pseudo_array.h"
#include "vm/scope_exit.h"
#include "vm/vm.h"
#include "vm/vm_internal.h"

namespace {

using AST::CallKind;
using vm_internal::asVariable;

}  // namespace

// Dispatches on the call kind the parser fixed. Most operator kinds check their argument count
// and, on a mismatch, break out to be run as a general call by the node's name. ArrayLiteral,
// ArrayConcatAssign, Range and Index instead return void on bad input. keep is passed on only to
// the forms that assign.
Value VM::evaluateCall(const AST::CallNode& node, bool keep) {
    const size_t count = node.arguments.size();
    switch (node.callKind) {
        case CallKind::ArrayLiteral: {
            Value::Array elements;
            elements.reserve(count);
            // Each argument is evaluated in order and kept as one element, so an array argument
            // nests and is not flattened.
            for (const AST::NodePtr& arg : node.arguments)
                elements.push_back(evaluate(arg.get()));
            return Value(std::move(elements));
        }
        case CallKind::ArrayConcatAssign:
            // The first argument must be a plain variable to be concatenated into. Otherwise the
            // result is void, not a call by name.
            if (count >= 2 && asVariable(node.arguments[0])) {
                return evaluateArrayConcatAssign(node, keep);
            }
            return Value();
        case CallKind::Range:
            return count == 3 || count == 4 ? evaluateRange(node) : Value();
        case CallKind::Index:
            return count == 2 ? evaluateIndex(node) : Value();
        case CallKind::PostIncrement:
            // The flag marks the post forms, and the step is +1 or -1.
            if (count == 1) return evaluateIncrement(node, true, 1, keep);
            break;
        case CallKind::PostDecrement:
            if (count == 1) return evaluateIncrement(node, true, -1, keep);
            break;
        case CallKind::PreIncrement:
            if (count == 1) return evaluateIncrement(node, false, 1, keep);
            break;
        case CallKind::PreDecrement:
            if (count == 1) return evaluateIncrement(node, false, -1, keep);
            break;
        case CallKind::RangeAssign:
            if (count == 4) return evaluateRangeAssign(node, false, keep);
            break;
        case CallKind::RangeConcatAssign:
            if (count == 4) return evaluateRangeAssign(node, true, keep);
            break;
        case CallKind::Assign:
            // evaluateAssignOp receives the operator's text; "=" plainly assigns and ","
            // concatenates.
            if (count == 2) return evaluateAssignOp(node, "=", keep);
            break;
        case CallKind::PlusAssign:
            if (count == 2) return evaluateAssignOp(node, "+", keep);
            break;
        case CallKind::MinusAssign:
            if (count == 2) return evaluateAssignOp(node, "-", keep);
            break;
        case CallKind::StarAssign:
            if (count == 2) return evaluateAssignOp(node, "*", keep);
            break;
        case CallKind::SlashAssign:
            if (count == 2) return evaluateAssignOp(node, "/", keep);
            break;
        case CallKind::PercentAssign:
            if (count == 2) return evaluateAssignOp(node, "%", keep);
            break;
        case CallKind::ConcatAssign:
            if (count == 2) return evaluateAssignOp(node, ",", keep);
            break;
        case CallKind::SetDelim:
            if (count >= 2) {
                // The delimiter is evaluated even when the first argument is not a variable. It is
                // stored only for a variable, and only when it is a non-empty string; void comes
                // back either way.
                const Value delimiter = evaluate(node.arguments[1].get());
                const AST::VariableNode* variable = asVariable(node.arguments[0]);
                if (variable && delimiter.getType() == ValueType::STRING && !delimiter.text().empty()) {
                    setVariableDelimiter(variable->name, delimiter.text());
                }
                return Value();
            }
            break;
        case CallKind::GetDelim:
            if (count >= 1) {
                const AST::VariableNode* variable = asVariable(node.arguments[0]);
                // A first argument that is not a variable reads as an empty delimiter.
                return Value(variable ? variableDelimiter(variable->name) : std::string());
            }
            break;
        case CallKind::ArraySize:
            if (count == 1) {
                const AST::VariableNode* variable = asVariable(node.arguments[0]);
                // Only a variable holding a string is counted, field by field with that variable's
                // own delimiter. An unset variable, an array or any other case goes on as a
                // general call by name.
                const Value* stored = variable ? findVariable(variable->name) : nullptr;
                if (stored && stored->getType() == ValueType::STRING) {
                    const auto fields =
                        pseudoArrayCount(stored->text(), variableDelimiter(variable->name));
                    return Value(static_cast<int64_t>(fields));
                }
            }
            break;
        case CallKind::Swap:
            if (count == 2) return evaluateSwap(node);
            break;
        case CallKind::General:
            break;
    }
    return evaluateGeneralCall(node);
}

Value VM::evaluateGeneralCall(const AST::CallNode& node) {
    // Argument lists are pooled by nesting depth: argumentListsInUse_ is the next free slot, and a
    // new list is added only when every list is in use.
    if (argumentListsInUse_ == argumentLists_.size()) {
        argumentLists_.push_back(std::make_unique<std::vector<Value>>());
    }
    std::vector<Value>& args = *argumentLists_[argumentListsInUse_++];
    // Runs on a throw as well, so the in-use count always matches the nesting.
    ScopeExit keepList([this, &args] {
        args.clear();
        // Lists are given back innermost first, so this one is the last in
        // use; beyond kMaxCallDepth nested calls a list is not kept.
        if (--argumentListsInUse_ >= kMaxCallDepth) argumentLists_.pop_back();
    });
    args.reserve(node.arguments.size());
    std::vector<ReferenceArgument> referenceArgs;
    for (size_t i = 0; i < node.arguments.size(); ++i) {
        const AST::Node* arg = node.arguments[i].get();
        // Only a unary-operator node can be a "&" reference form. When tryResolveReference accepts
        // it, the current value is passed and the argument's index and target are recorded, so the
        // callee's _argv entry can be written back after the call.
        if (!arg || arg->kind != NodeType::UNARY_OP) {
            args.push_back(evaluate(arg));  // the usual argument: no "&" to look at
        } else if (auto target = tryResolveReference(node.arguments[i])) {
            args.push_back(readReference(*target));
            referenceArgs.push_back({i, std::move(*target)});
        } else {
            args.push_back(evaluate(node.arguments[i].get()));
        }
    }
    // The list goes in both as the arguments and as owned, so fillArguments may move values out
    // rather than copy them. A null referenceArgs tells callFunction to skip recording spans and
    // writing back.
    return callFunction(node.name, args, &args, &node,
                        referenceArgs.empty() ? nullptr : &referenceArgs);
}
