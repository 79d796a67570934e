// Loops, switch and case.
#include <utility>

#include "vm/pseudo_array.h"
#include "vm/vm.h"

namespace {

// A foreach over a string: empty text gives nothing, an empty delimiter the
// whole text, otherwise every occurrence splits (empty pieces kept).
Value::Array splitForForeach(const std::string& text, const std::string& delimiter) {
    Value::Array pieces;
    if (text.empty()) return pieces;
    if (delimiter.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    for (std::string& piece : splitPseudoArray(text, delimiter))
        pieces.emplace_back(std::move(piece));
    return pieces;
}

}  // namespace

// One pass of a loop body: its value goes to `last`; false when the body
// broke out of the loop. A continue just ends the pass.
bool VM::runLoopBody(const AST::NodeList& body, Value& last) {
    try {
        Value v = runBlock(body);
        switch (flow_) {
            case Flow::Normal:
                last = std::move(v);
                return true;
            case Flow::Continue:
                flow_ = Flow::Normal;
                return true;
            case Flow::Break:
                flow_ = Flow::Normal;
                return false;
            case Flow::Return:
                return false;  // left pending for the function
        }
    } catch (const BreakException&) {  // raised inside a built-in (EVAL)
        return false;
    } catch (const ContinueException&) {
    }
    return true;
}

Value VM::evaluateWhile(const AST::WhileNode& node) {
    Value last;
    while (loopMayContinue() && evaluate(node.condition.get()).toBool()) {
        if (!runLoopBody(node.body, last)) break;
    }
    return last;
}

Value VM::evaluateFor(const AST::ForNode& node) {
    Value last;
    if (node.init) evaluate(node.init.get(), false);
    while (loopMayContinue()) {
        if (node.condition && !evaluate(node.condition.get()).toBool()) break;
        if (!runLoopBody(node.body, last)) break;
        if (node.step) evaluate(node.step.get(), false);
    }
    return last;
}

Value VM::evaluateForeach(const AST::ForeachNode& node) {
    Value collection = evaluate(node.collection.get());
    if (collection.getType() == ValueType::STRING) {
        const bool named = node.collection && node.collection->kind == NodeType::VARIABLE;
        const std::string delimiter =
            named ? variableDelimiter(static_cast<const AST::VariableNode&>(*node.collection).name)
                  : defaultDelimiter;
        collection = Value(splitForForeach(collection.text(), delimiter));
    }
    // The pairs are fixed before the first run: the body may change the
    // collection without changing what the loop visits.
    std::vector<std::pair<Value, Value>> pairs;
    if (collection.getType() == ValueType::DICT) {
        pairs.reserve(collection.dict().size());
        for (const auto& [key, value] : collection.dict())
            pairs.emplace_back(Value(key), value);
    } else if (collection.getType() == ValueType::ARRAY) {
        pairs.reserve(collection.array().size());
        int64_t index = 0;
        for (const Value& value : collection.array())
            pairs.emplace_back(Value(index++), value);
    }
    Value last;
    for (auto& [key, value] : pairs) {
        if (!loopMayContinue()) break;
        if (!node.keyVar.empty()) setVariable(node.keyVar, std::move(key));
        setVariable(node.valueVar, std::move(value));
        if (!runLoopBody(node.body, last)) break;
    }
    return last;
}

Value VM::evaluateSwitch(const AST::SwitchNode& node, bool keep) {
    const int32_t selected = evaluate(node.selector.get()).asInt();
    if (selected < 0 || static_cast<size_t>(selected) >= node.alternatives.size()) return Value();
    return evaluate(node.alternatives[static_cast<size_t>(selected)].get(), keep);
}

Value VM::evaluateCase(const AST::CaseNode& node) {
    const Value subject = evaluate(node.subject.get());
    for (const auto& clause : node.whenClauses) {
        if (!clause) continue;
        for (const AST::NodePtr& candidate : clause->values) {
            if (subject == evaluate(candidate.get())) return runBlock(clause->body);
        }
    }
    return node.others.empty() ? Value() : runBlock(node.others);
}
