// Node evaluation: the dispatch on node kind, the time limit, and the plain
// expression nodes (variables, literals, elements, operators, parallel).
#include <chrono>
#include <random>

#include "base/diagnostic_log.h"
#include "syntax/rng.h"
#include "vm/element_access.h"
#include "vm/vm.h"
#include "vm/vm_internal.h"
#include "vm/vm_log.h"

Value VM::executeNode(const AST::NodePtr& node) {
    Value v = evaluate(node.get());
    raisePendingFlow();
    return v;
}

void VM::raisePendingFlow() {
    const Flow pending = flow_;
    flow_ = Flow::Normal;
    switch (pending) {
        case Flow::Normal:
            return;
        case Flow::Return:
            throw ReturnException{std::move(flowValue_)};
        case Flow::Break:
            throw BreakException{};
        case Flow::Continue:
            throw ContinueException{};
    }
}

bool VM::takeLoopExit() {
    if (flow_ != Flow::Break && flow_ != Flow::Continue) return false;
    flow_ = Flow::Normal;
    return true;
}

bool VM::timeLimitExceeded() const {
    const auto now = clock();
    // The reading also bounds how long the run's lines wait for their write.
    vmLogTimePassed(now);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - executionStart).count();
    return elapsed > kExecutionTimeLimitMs;
}

void VM::startRunClock(std::chrono::steady_clock::time_point now) {
    executionStart = now;
    flow_ = Flow::Normal;  // nothing an earlier, failed run left pending
    timedOut_ = false;
    clockCountdown_ = kNodesPerClockCheck;
}

bool VM::readClockForLimit() {
    clockCountdown_ = kNodesPerClockCheck;
    timedOut_ = timeLimitExceeded();
    return timedOut_;
}

bool VM::logTimeout() {
    DiagnosticLine() << "[VM::executeNode] ERROR: Execution timeout (" << kExecutionTimeLimitMs
                     << "ms) exceeded. Aborting...";
    return true;
}

// Checked by every loop before each iteration, so that a loop ends once the
// time is over even when nothing in it would evaluate a node.
bool VM::loopMayContinue() {
    return callDepth <= 0 || !checkTimeLimit();
}

bool VM::mayContinueAfterWork() {
    clockCountdown_ = 1;
    return loopMayContinue();
}

// Only dispatches: every case with locals of its own has its own function,
// so that evaluating a node does not pay for saving what another kind needs.
Value VM::evaluate(const AST::Node* node, bool keep) {
    if (!node) return Value();
    if (nodePastTime()) return Value();
    switch (node->kind) {
        case NodeType::BLOCK:
            return runBlock(static_cast<const AST::BlockNode*>(node)->statements);
        case NodeType::RETURN:
            return evaluateReturn(*static_cast<const AST::ReturnNode*>(node));
        case NodeType::ASSIGNMENT:
            return evaluateAssignment(*static_cast<const AST::AssignmentNode*>(node), keep);
        case NodeType::IF:
            return evaluateIf(*static_cast<const AST::IfNode*>(node));
        case NodeType::WHILE:
            return evaluateWhile(*static_cast<const AST::WhileNode*>(node));
        case NodeType::FOR:
            return evaluateFor(*static_cast<const AST::ForNode*>(node));
        case NodeType::FOREACH:
            return evaluateForeach(*static_cast<const AST::ForeachNode*>(node));
        case NodeType::SWITCH:
            return evaluateSwitch(*static_cast<const AST::SwitchNode*>(node), keep);
        case NodeType::CASE:
            return evaluateCase(*static_cast<const AST::CaseNode*>(node));
        case NodeType::BREAK:
            flow_ = Flow::Break;
            return Value();
        case NodeType::CONTINUE:
            flow_ = Flow::Continue;
            return Value();
        case NodeType::VOID:
            return evaluateVoid(*static_cast<const AST::VoidNode*>(node));
        case NodeType::BINARY_OP:
            return evaluateBinaryNode(*static_cast<const AST::BinaryOpNode*>(node));
        case NodeType::UNARY_OP:
            return evaluateUnaryNode(*static_cast<const AST::UnaryOpNode*>(node));
        case NodeType::TERNARY:
            return evaluateTernary(*static_cast<const AST::TernaryNode*>(node), keep);
        case NodeType::CALL:
            return evaluateCall(*static_cast<const AST::CallNode*>(node), keep);
        case NodeType::VARIABLE:
            return evaluateVariable(*static_cast<const AST::VariableNode*>(node));
        case NodeType::LITERAL:
            return evaluateLiteral(*static_cast<const AST::LiteralNode*>(node));
        case NodeType::ARRAY_ACCESS:
            return evaluateArrayAccess(*static_cast<const AST::ArrayAccessNode*>(node));
        case NodeType::PARALLEL:
            return evaluateParallel(*static_cast<const AST::ParallelNode*>(node));
        default:  // function, when clause, "--" and unknown kinds
            return Value();
    }
}

Value VM::evaluateReturn(const AST::ReturnNode& node) {
    Value v = evaluate(node.value.get());
    if (flow_ == Flow::Normal) {
        flowValue_ = std::move(v);
        flow_ = Flow::Return;
    }
    return Value();
}

Value VM::evaluateIf(const AST::IfNode& node) {
    return evaluate(node.condition.get()).toBool() ? runBlock(node.thenBranch)
                                                   : runBlock(node.elseBranch);
}

Value VM::evaluateVoid(const AST::VoidNode& node) {
    evaluate(node.expression.get(), false);
    return Value();
}

Value VM::evaluateBinaryNode(const AST::BinaryOpNode& node) {
    if (const Value* left = storedOperand(node.left.get())) {
        // Two operands that are stored values or constants (i < 10, n - 1)
        // are read in place, as evaluateOperand would read them, time checks
        // and all: neither can change the other.
        if (const Value* right = storedOperand(node.right.get())) {
            static const Value kVoid;
            if (nodePastTime()) left = &kVoid;
            if (nodePastTime()) right = &kVoid;
            return applyBinaryOp(node.opcode, *left, *right);
        }
        // A left variable holding a number is copied at once, as evaluating
        // it would: the copy is cheap and nothing the right operand does to
        // the variable afterwards can reach it, so the right need not be
        // examined for side effects.
        if (node.left->kind == NodeType::VARIABLE &&
            (left->getType() == ValueType::INT || left->getType() == ValueType::REAL)) {
            const Value leftValue = nodePastTime() ? Value() : *left;
            const Operand right = evaluateOperand(node.right.get(), true);
            return applyBinaryOp(node.opcode, leftValue, right.get());
        }
    }
    const bool leftInPlace =
        node.left && node.left->kind == NodeType::VARIABLE && isSideEffectFree(node.right.get());
    const Operand left = evaluateOperand(node.left.get(), leftInPlace);
    const Operand right = evaluateOperand(node.right.get(), true);
    return applyBinaryOp(node.opcode, left.get(), right.get());
}

Value VM::evaluateUnaryNode(const AST::UnaryOpNode& node) {
    const Operand operand = evaluateOperand(node.operand.get(), true);
    return applyUnaryOp(node.opcode, operand.get());
}

Value VM::evaluateTernary(const AST::TernaryNode& node, bool keep) {
    return evaluate(node.condition.get()).toBool() ? evaluate(node.thenExpr.get(), keep)
                                                   : evaluate(node.elseExpr.get(), keep);
}

bool VM::isSideEffectFree(const AST::Node* node, int depth) {
    // Conservative and shallow: true only when evaluating the node can
    // neither run script code nor change a variable.
    if (!node || depth > 4) return false;
    switch (node->kind) {
        case NodeType::LITERAL:
        case NodeType::VARIABLE:
            return storedOperand(node) != nullptr;
        case NodeType::ARRAY_ACCESS: {
            const auto* n = static_cast<const AST::ArrayAccessNode*>(node);
            return heldValue(n->name, n->slotCache) && isSideEffectFree(n->index.get(), depth + 1);
        }
        case NodeType::BINARY_OP: {
            const auto* n = static_cast<const AST::BinaryOpNode*>(node);
            return isSideEffectFree(n->left.get(), depth + 1) &&
                   isSideEffectFree(n->right.get(), depth + 1);
        }
        case NodeType::UNARY_OP:
            return isSideEffectFree(static_cast<const AST::UnaryOpNode*>(node)->operand.get(),
                                    depth + 1);
        default:
            return false;
    }
}

VM::Operand VM::evaluateOperand(const AST::Node* node, bool laterSideEffectFree) {
    Operand result;
    // A stored variable or array element can be read in place when nothing
    // evaluated after it can change it before it is used; otherwise it is
    // copied as usual. The time limit is checked as evaluating would.
    // A constant is read where the tree keeps it, whatever comes after.
    if (node && (laterSideEffectFree || node->kind != NodeType::VARIABLE)) {
        if (const Value* stored = storedOperand(node)) {
            if (nodePastTime()) return result;
            result.stored = stored;
            return result;
        }
    }
    if (laterSideEffectFree && node && node->kind == NodeType::ARRAY_ACCESS) {
        if (nodePastTime()) return result;
        const auto& access = static_cast<const AST::ArrayAccessNode&>(*node);
        const Value index = evaluate(access.index.get());
        const Value* stored = findVariable(access.name, access.slotCache);
        if (stored && stored->getType() == ValueType::ARRAY) {
            const int32_t position = index.asInt();
            if (position >= 0 && static_cast<size_t>(position) < stored->array().size()) {
                result.stored = &stored->array()[static_cast<size_t>(position)];
            }
            return result;
        }
        result.own = elementOf(access, index);
        return result;
    }
    result.own = evaluate(node);
    return result;
}

Value VM::evaluateVariable(const AST::VariableNode& node) {
    if (const Value* stored = heldValue(node.name, node.slotCache)) return *stored;
    // An unset name that names a function is a call of it.
    if (functions.count(node.name) != 0 || builtins.count(node.name) != 0) {
        return execute(node.name, {});
    }
    return Value();
}

Value VM::evaluateLiteral(const AST::LiteralNode& node) {
    if (node.isConstant) return node.value();
    return Value(interpolateString(node.text));
}

Value VM::evaluateArrayAccess(const AST::ArrayAccessNode& node) {
    // A constant index (_argv[0]) is read where the tree keeps it; the time
    // limit is checked as evaluating it would, and a run past its time sees
    // the void index evaluating would have given.
    if (const Value* constant = constantValue(node.index.get())) {
        if (nodePastTime()) return elementOf(node, Value());
        return elementOf(node, *constant);
    }
    return elementOf(node, evaluate(node.index.get()));
}

Value VM::elementOf(const AST::ArrayAccessNode& node, const Value& index) {
    const int32_t position = index.asInt();
    const Value* stored = findVariable(node.name, node.slotCache);
    if (stored && !stored->isVoid()) {
        if (stored->getType() == ValueType::ARRAY) {
            if (position < 0 || static_cast<size_t>(position) >= stored->array().size()) {
                return Value();
            }
            return stored->array()[static_cast<size_t>(position)];
        }
        const std::string delimiter =
            stored->getType() == ValueType::STRING ? variableDelimiter(node.name) : std::string();
        return vemuIndexedGet(*stored, index, delimiter);
    }
    if (node.name == "reference") {
        if (position >= 0 && static_cast<size_t>(position) < references.size()) {
            return references[static_cast<size_t>(position)];
        }
    }
    if (functions.count(node.name) != 0 || builtins.count(node.name) != 0) {
        Value result = execute(node.name, {});
        if (result.getType() == ValueType::ARRAY && position >= 0 &&
            static_cast<size_t>(position) < result.array().size()) {
            return std::move(result.array()[static_cast<size_t>(position)]);
        }
    }
    return Value();
}

Value VM::evaluateParallel(const AST::ParallelNode& node) {
    Value v = evaluate(node.expression.get());
    if (v.getType() != ValueType::ARRAY) return v;
    if (v.array().empty()) return Value();
    std::uniform_int_distribution<uint64_t> pick(0, v.array().size() - 1);
    const uint64_t chosen = pick(vemu_rng::engine());
    lastSelectIndex = static_cast<int32_t>(chosen);
    return std::move(v.array()[static_cast<size_t>(chosen)]);
}

Value VM::evaluateAssignment(const AST::AssignmentNode& node, bool keep) {
    if (!keep && tryAppendInPlace(node)) return Value();
    Value value = evaluate(node.value.get());
    if (node.logged) {
        vmLog("[VM::assign] " + node.name + " = \"" + value.asString().substr(0, 50) + "\"");
    }
    return vm_internal::writeAndGive(std::move(value), keep, [this, &node](Value&& result) {
        variableSlot(node.name, node.slotCache) = std::move(result);
    });
}

// The statement x = x + y (also written x += y, or x = x + y + z) on a
// string x appends in place instead of copying x. x is read before y runs,
// as the sum reads it, and the sum is built from the text read; when x
// still holds that very text once y has run (whatever y did meanwhile), the
// sum is that text followed by y, which is what appending to x gives.
bool VM::tryAppendInPlace(const AST::AssignmentNode& node) {
    const AST::Node* first = vm_internal::firstAddend(node.value.get());
    if (!first || first->kind != NodeType::VARIABLE) return false;
    // The cheap test of the stored kind first: most sums are of numbers.
    const Value* target = findVariable(node.name, node.slotCache);
    if (!target || target->getType() != ValueType::STRING ||
        static_cast<const AST::VariableNode&>(*first).name != node.name || node.logged) {
        return false;
    }
    // The sums and the read of x are not evaluated as nodes here; the time
    // limit they would have checked is checked once for all.
    if (runOutOfTime()) return false;
    appendSum(
        node.value.get(), *target, [&] { return findVariable(node.name, node.slotCache); },
        [&](Value&& sum) { variableSlot(node.name, node.slotCache) = std::move(sum); });
    return true;
}

// The additions of a sum chain x + a + b ... after its first operand,
// innermost first, each right operand evaluated and added as the addition
// would add it. `total` holds x, read before; once it is a text, every
// further addition only appends, so the texts added are gathered in `tail`
// instead and `total` keeps the very text read: the sum is then `total`
// followed by `tail`.
void VM::addRightOperands(const AST::BinaryOpNode& sum, Value& total, std::string& tail) {
    if (sum.left->kind == NodeType::BINARY_OP) {
        addRightOperands(static_cast<const AST::BinaryOpNode&>(*sum.left), total, tail);
    }
    const Value right = evaluate(sum.right.get());
    if (total.getType() == ValueType::STRING) {
        if (right.getType() == ValueType::STRING) {
            tail += right.text();  // no copy of the text on the way
        } else {
            tail += right.asString();
        }
    } else {
        total = total + right;
    }
}
