// The statements a[s, e] = v and a[s, e] ,= v.
#include "vm/array_ranges.h"
#include "vm/vm.h"

// Once the first argument names a variable, start, end and value are evaluated before the lookup,
// so they still run when the name is not an existing array. The result is the whole array only
// when keep is set.
Value VM::evaluateRangeAssign(const AST::CallNode& node, bool concat, bool keep) {
    const AST::NodeList& args = node.arguments;
    if (!args[0] || args[0]->kind != NodeType::VARIABLE) return Value();
    const std::string& name = static_cast<const AST::VariableNode&>(*args[0]).name;
    const int32_t start = evaluate(args[1].get()).asInt();
    const int32_t end = evaluate(args[2].get()).asInt();
    const Value value = evaluate(args[3].get());
    Value* stored = findVariable(name);
    if (!stored || stored->getType() != ValueType::ARRAY) return Value();
    if (concat) {
        rangeConcatAssignArray(*stored, start, end, value);
    } else {
        rangeAssignArray(*stored, start, end, value);
    }
    return keep ? *stored : Value();
}
