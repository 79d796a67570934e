/*
 * Maps operator texts and call names to the codes the tree stores, and codes back to stored
 * spellings. Both directions use a spelling's index in the tables, so enum order and table order
 * must agree. Operator texts outside the tables get a lasting spelling kept in a locked set.
 * Literal nodes decide at construction whether their value is constant and build that value on
 * first request.
 */
#include "syntax/ast.h"

#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "syntax/number_literal.h"

namespace AST {

namespace {

// Indexed by the operator's code.
constexpr std::string_view kBinarySpellings[] = {
    "+", "-", "*", "/", "%", "==", "!=", "<", ">", "<=", ">=", "&&", "||", "&", "_in_",
};
// Compilation fails if an operator is added to the enum without a spelling, since Unknown's value
// must equal the table length.
static_assert(std::size(kBinarySpellings) == static_cast<size_t>(BinaryOperator::Unknown));
constexpr std::string_view kUnarySpellings[] = {"!", "-", "&"};
static_assert(std::size(kUnarySpellings) == static_cast<size_t>(UnaryOperator::Unknown));

}  // namespace

BinaryOperator binaryOperatorOf(std::string_view op) {
    for (size_t i = 0; i < std::size(kBinarySpellings); ++i) {
        if (kBinarySpellings[i] == op) return static_cast<BinaryOperator>(i);
    }
    return BinaryOperator::Unknown;
}

// Known texts return views into the constant tables, which last for the whole program.
std::string_view operatorSpelling(std::string_view op) {
    for (std::string_view spelling : kBinarySpellings) {
        if (spelling == op) return spelling;
    }
    for (std::string_view spelling : kUnarySpellings) {
        if (spelling == op) return spelling;
    }
    // Texts the parser never makes (nodes built by hand) are kept once for
    // the rest of the program; the set's elements never move.
    static std::mutex mutex;
    static std::set<std::string, std::less<>> others;
    // The lock makes the find and the insert a single step when nodes are built from several
    // threads.
    const std::lock_guard<std::mutex> lock(mutex);
    auto found = others.find(op);
    // Each distinct text is stored once, and later requests for it return a view of the same
    // element.
    if (found == others.end()) found = others.emplace(op).first;
    return *found;
}

UnaryOperator unaryOperatorOf(std::string_view op) {
    for (size_t i = 0; i < std::size(kUnarySpellings); ++i) {
        if (kUnarySpellings[i] == op) return static_cast<UnaryOperator>(i);
    }
    return UnaryOperator::Unknown;
}

std::string_view spellingOf(BinaryOperator op) {
    const auto index = static_cast<size_t>(op);
    // Unknown, or any other code past the table's end, gives an empty view.
    return index < std::size(kBinarySpellings) ? kBinarySpellings[index] : std::string_view();
}

std::string_view spellingOf(UnaryOperator op) {
    const auto index = static_cast<size_t>(op);
    return index < std::size(kUnarySpellings) ? kUnarySpellings[index] : std::string_view();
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
    // Any name without an exact entry, including a different case of one, is a General call.
    return it == kinds.end() ? CallKind::General : it->second;
}

namespace {

// One pass over the text: every "%" is looked at once.
bool hasEmbedding(std::string_view text) {
    // A "%" as the last character cannot start an embedding and ends the search: "50%" is
    // constant, while "%(x)" and "a%[0]" are not.
    for (size_t at = text.find('%'); at != std::string_view::npos && at + 1 < text.size();
         at = text.find('%', at + 1)) {
        if (text[at + 1] == '(' || text[at + 1] == '[') return true;
    }
    return false;
}

}  // namespace

// Members are initialised in declaration order, so isConstant reads t before text takes it over.
LiteralNode::LiteralNode(std::string&& t, bool s)
    : Node(NodeType::LITERAL),
      isString(s),
      isConstant(!s || !hasEmbedding(t)),
      text(std::move(t)) {}

LiteralNode::LiteralNode(const std::string& t, bool s)
    : Node(NodeType::LITERAL), isString(s), isConstant(!s || !hasEmbedding(t)), text(t) {}

const Value& LiteralNode::makeConstant() const {
    // A string literal's value is its text, while a number literal is parsed once; after this,
    // value() returns constant_ without coming here.
    constant_ = isString ? Value(text) : parseNumberLiteral(text);
    hasConstant_ = true;
    return constant_;
}

}  // namespace AST
