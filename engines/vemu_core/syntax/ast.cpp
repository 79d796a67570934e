#include "syntax/ast.h"

#include <array>
#include <mutex>
#include <set>
#include <string>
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

std::string_view operatorSpelling(std::string_view op) {
    static constexpr std::string_view kSpellings[] = {
        "+", "-", "*", "/", "%", "==", "!=", "<", ">", "<=", ">=", "&&", "||", "&", "_in_", "!",
    };
    for (std::string_view spelling : kSpellings) {
        if (spelling == op) return spelling;
    }
    // Texts the parser never makes (nodes built by hand) are kept once for
    // the rest of the program; the set's elements never move.
    static std::mutex mutex;
    static std::set<std::string, std::less<>> others;
    const std::lock_guard<std::mutex> lock(mutex);
    auto found = others.find(op);
    if (found == others.end()) found = others.emplace(op).first;
    return *found;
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

// One pass over the text: every "%" is looked at once.
bool hasEmbedding(std::string_view text) {
    for (size_t at = text.find('%'); at != std::string_view::npos && at + 1 < text.size();
         at = text.find('%', at + 1)) {
        if (text[at + 1] == '(' || text[at + 1] == '[') return true;
    }
    return false;
}

}  // namespace

LiteralNode::LiteralNode(std::string t, bool s)
    : Node(NodeType::LITERAL), isString(s), isConstant(!s || !hasEmbedding(t)), text(std::move(t)) {}

const Value& LiteralNode::makeConstant() const {
    constant_ = isString ? Value(text) : parseNumberLiteral(text);
    hasConstant_ = true;
    return constant_;
}

}  // namespace AST
