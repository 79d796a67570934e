// The operators of the language, on top of the value operators.
#include "vm/vm.h"

namespace {

Value truth(bool b) {
    return Value(int64_t{b ? 1 : 0});
}

bool isIn(const Value& needle, const Value& haystack) {
    if (haystack.getType() == ValueType::ARRAY) {
        for (const Value& element : haystack.array()) {
            if (needle == element) return true;
        }
        return false;
    }
    const std::string part = needle.asString();
    return haystack.asString().find(part) != std::string::npos;
}

}  // namespace

Value VM::evaluateBinaryOp(const std::string& op, const Value& left, const Value& right) {
    if (op.size() == 1) {
        switch (op[0]) {
            case '+':
                return left + right;
            case '-':
                return left - right;
            case '*':
                return left * right;
            case '/':
                return left / right;
            case '%':
                return left % right;
            case '<':
                return truth(left < right);
            case '>':
                return truth(left > right);
            case '&':
                return Value(static_cast<int64_t>(left.asInt() & right.asInt()));
            default:
                return Value();
        }
    }
    if (op == "==") return truth(left == right);
    if (op == "!=") return truth(left != right);
    if (op == "<=") return truth(left <= right);
    if (op == ">=") return truth(left >= right);
    if (op == "&&") return truth(left.toBool() && right.toBool());
    if (op == "||") return truth(left.toBool() || right.toBool());
    if (op == "_in_") return truth(isIn(left, right));
    return Value();
}

Value VM::evaluateUnaryOp(const std::string& op, const Value& operand) {
    if (op == "!") return truth(!operand.toBool());
    if (op == "-") {
        if (operand.getType() == ValueType::REAL) return Value(-operand.real());
        // Negation keeps 32 bits, wrapping like the machine does.
        const auto low = static_cast<uint32_t>(operand.asInt());
        return Value(static_cast<int64_t>(static_cast<int32_t>(0u - low)));
    }
    if (op == "&") return operand;
    return Value();
}
