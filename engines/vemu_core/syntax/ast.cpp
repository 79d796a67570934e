#include "syntax/ast.h"

#include <array>
#include <unordered_map>

#include "syntax/number_literal.h"

namespace AST {

BinaryOperator binaryOperatorOf(std::string_view op) {
    struct Entry {
        std::string_view text;
        BinaryOperator code;
    };
    static constexpr std::array<Entry, 15> kOperators{{
        {"+", BinaryOperator::Add},
        {"-", BinaryOperator::Subtract},
        {"*", BinaryOperator::Multiply},
        {"/", BinaryOperator::Divide},
        {"%", BinaryOperator::Remainder},
        {"==", BinaryOperator::Equal},
        {"!=", BinaryOperator::NotEqual},
        {"<", BinaryOperator::Less},
        {">", BinaryOperator::Greater},
        {"<=", BinaryOperator::LessEqual},
        {">=", BinaryOperator::GreaterEqual},
        {"&&", BinaryOperator::LogicalAnd},
        {"||", BinaryOperator::LogicalOr},
        {"&", BinaryOperator::BitwiseAnd},
        {"_in_", BinaryOperator::In},
    }};
    for (const Entry& e : kOperators) {
        if (e.text == op) return e.code;
    }
    return BinaryOperator::Unknown;
}

UnaryOperator unaryOperatorOf(std::string_view op) {
    if (op == "!") return UnaryOperator::Not;
    if (op == "-") return UnaryOperator::Negate;
    if (op == "&") return UnaryOperator::Reference;
    return UnaryOperator::Unknown;
}

CallKind callKindOf(std::string_view name) {
    static const std::unordered_map<std::string_view, CallKind> kinds = {
        {"__array_literal__", CallKind::ArrayLiteral},
        {"__array_concat_assign__", CallKind::ArrayConcatAssign},
        {"__range__", CallKind::Range},
        {"__index__", CallKind::Index},
        {"__postinc__", CallKind::PostIncrement},
        {"__postdec__", CallKind::PostDecrement},
        {"__preinc__", CallKind::PreIncrement},
        {"__predec__", CallKind::PreDecrement},
        {"__range_assign__", CallKind::RangeAssign},
        {"__range_concat_assign__", CallKind::RangeConcatAssign},
        {"__assign__", CallKind::Assign},
        {"__plus_assign__", CallKind::PlusAssign},
        {"__minus_assign__", CallKind::MinusAssign},
        {"__star_assign__", CallKind::StarAssign},
        {"__slash_assign__", CallKind::SlashAssign},
        {"__percent_assign__", CallKind::PercentAssign},
        {"__concat_assign__", CallKind::ConcatAssign},
        {"SETDELIM", CallKind::SetDelim},
        {"GETDELIM", CallKind::GetDelim},
        {"ARRAYSIZE", CallKind::ArraySize},
        {"E.Swap", CallKind::Swap},
    };
    const auto it = kinds.find(name);
    return it == kinds.end() ? CallKind::General : it->second;
}

namespace {

bool hasEmbedding(const std::string& text) {
    return text.find("%(") != std::string::npos || text.find("%[") != std::string::npos;
}

}  // namespace

LiteralNode::LiteralNode(std::string t, bool s)
    : Node(NodeType::LITERAL),
      text(std::move(t)),
      isString(s),
      isConstant(!s || !hasEmbedding(text)) {}

const Value& LiteralNode::value() const {
    if (!hasConstant_) {
        constant_ = isString ? Value(text) : parseNumberLiteral(text);
        hasConstant_ = true;
    }
    return constant_;
}

}  // namespace AST
