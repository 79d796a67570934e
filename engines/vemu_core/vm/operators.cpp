// The operators of the language, on top of the value operators.
#include "vm/vm.h"

namespace {

// Comparisons and logic yield the integer 1 or 0, not a separate boolean type.
Value truth(bool b) {
    return Value(int64_t{b ? 1 : 0});
}

// Arrays are searched element by element with Value equality; anything else compares string forms
// by substring, so an empty needle is found in every haystack.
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
    // The operator text is turned into its enum by binaryOperatorOf before being applied.
    return applyBinaryOp(AST::binaryOperatorOf(op), left, right);
}

Value VM::applyBinaryOp(AST::BinaryOperator op, const Value& left, const Value& right) {
    using AST::BinaryOperator;
    switch (op) {
        case BinaryOperator::Add:
            // Arithmetic is left wholly to the Value operators, including how mixed types combine.
            return left + right;
        case BinaryOperator::Subtract:
            return left - right;
        case BinaryOperator::Multiply:
            return left * right;
        case BinaryOperator::Divide:
            return left / right;
        case BinaryOperator::Remainder:
            return left % right;
        case BinaryOperator::Equal:
            return truth(left == right);
        case BinaryOperator::NotEqual:
            return truth(left != right);
        case BinaryOperator::Less:
            return truth(left < right);
        case BinaryOperator::Greater:
            return truth(left > right);
        case BinaryOperator::LessEqual:
            return truth(left <= right);
        case BinaryOperator::GreaterEqual:
            return truth(left >= right);
        case BinaryOperator::LogicalAnd:
            // Both operands arrive already evaluated, so neither logical operator short-circuits
            // here.
            return truth(left.toBool() && right.toBool());
        case BinaryOperator::LogicalOr:
            return truth(left.toBool() || right.toBool());
        case BinaryOperator::BitwiseAnd:
            // Each side is converted with asInt, and their bitwise and is widened to a 64-bit
            // integer.
            return Value(static_cast<int64_t>(left.asInt() & right.asInt()));
        case BinaryOperator::In:
            return truth(isIn(left, right));
        // An unrecognised operator falls out of the switch and yields void.
        case BinaryOperator::Unknown:
            break;
    }
    return Value();
}

Value VM::evaluateUnaryOp(const std::string& op, const Value& operand) {
    return applyUnaryOp(AST::unaryOperatorOf(op), operand);
}

Value VM::applyUnaryOp(AST::UnaryOperator op, const Value& operand) {
    switch (op) {
        case AST::UnaryOperator::Not:
            return truth(!operand.toBool());
        case AST::UnaryOperator::Negate: {
            // A real is negated as a real, with no 32-bit truncation.
            if (operand.getType() == ValueType::REAL) return Value(-operand.real());
            // Negation keeps 32 bits, wrapping like the machine does.
            const auto low = static_cast<uint32_t>(operand.asInt());
            // Subtracting in unsigned arithmetic avoids signed overflow: for -2147483648 the low
            // bits are 0x80000000, 0u minus them is again 0x80000000, and the result stays
            // -2147483648.
            return Value(static_cast<int64_t>(static_cast<int32_t>(0u - low)));
        }
        case AST::UnaryOperator::Reference:
            // Reference hands back the operand it was given, with no change applied.
            return operand;
        case AST::UnaryOperator::Unknown:
            break;
    }
    return Value();
}
