// The operator levels of expressions, from ternary and assignment down to
// the unary prefixes.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "syntax/parser.h"

namespace {

using AST::BinaryOperator;

// The binding levels of the binary operators, from the loosest.
constexpr uint8_t kLogicalOrLevel = 1;
constexpr uint8_t kLogicalAndLevel = 2;
constexpr uint8_t kBitwiseAndLevel = 3;
constexpr uint8_t kEqualityLevel = 4;
constexpr uint8_t kComparisonLevel = 5;
constexpr uint8_t kAdditionLevel = 6;
constexpr uint8_t kMultiplicationLevel = 7;

// What a token means between two operands; level 0 for a token that is no
// binary operator.
struct BinaryToken {
    uint8_t level = 0;
    BinaryOperator op = BinaryOperator::Unknown;
};

constexpr size_t kTokenKinds = static_cast<size_t>(TokenType::UNKNOWN) + 1;

constexpr std::array<BinaryToken, kTokenKinds> makeBinaryTokens() {
    std::array<BinaryToken, kTokenKinds> table{};
    auto set = [&table](TokenType type, uint8_t level, BinaryOperator op) {
        table[static_cast<size_t>(type)] = BinaryToken{level, op};
    };
    set(TokenType::OR, kLogicalOrLevel, BinaryOperator::LogicalOr);
    set(TokenType::AND, kLogicalAndLevel, BinaryOperator::LogicalAnd);
    set(TokenType::AMPERSAND, kBitwiseAndLevel, BinaryOperator::BitwiseAnd);
    set(TokenType::EQUAL, kEqualityLevel, BinaryOperator::Equal);
    set(TokenType::NOT_EQUAL, kEqualityLevel, BinaryOperator::NotEqual);
    set(TokenType::IN, kEqualityLevel, BinaryOperator::In);
    set(TokenType::LESS, kComparisonLevel, BinaryOperator::Less);
    set(TokenType::GREATER, kComparisonLevel, BinaryOperator::Greater);
    set(TokenType::LESS_EQUAL, kComparisonLevel, BinaryOperator::LessEqual);
    set(TokenType::GREATER_EQUAL, kComparisonLevel, BinaryOperator::GreaterEqual);
    set(TokenType::PLUS, kAdditionLevel, BinaryOperator::Add);
    set(TokenType::MINUS, kAdditionLevel, BinaryOperator::Subtract);
    set(TokenType::MULTIPLY, kMultiplicationLevel, BinaryOperator::Multiply);
    set(TokenType::DIVIDE, kMultiplicationLevel, BinaryOperator::Divide);
    set(TokenType::MODULO, kMultiplicationLevel, BinaryOperator::Remainder);
    return table;
}

constexpr std::array<BinaryToken, kTokenKinds> kBinaryTokens = makeBinaryTokens();

BinaryToken binaryTokenOf(TokenType type) {
    const auto index = static_cast<size_t>(type);
    return index < kTokenKinds ? kBinaryTokens[index] : BinaryToken{};
}

}  // namespace

// Ternary and assignment: both right-associative, every branch and every
// assigned value a whole expression. Inside an expression every assignment
// lowers to an internal call; the target is not checked here.
Parser::Expr Parser::parseTernary() {
    DepthGuard guard(*this);
    Expr left = parseBinary(kLogicalOrLevel);
    const TokenType type = current().type;
    if (isAssignmentOperator(type)) {
        advance();
        Expr value = parseTernary();
        return call(assignmentCallName(type), {std::move(left), std::move(value)});
    }
    if (match(TokenType::QUESTION)) {
        Expr thenExpr = parseTernary();
        consume(TokenType::COLON, "Expected ':' in ternary expression");
        Expr elseExpr = parseTernary();
        const uint32_t height = std::max({left.height, thenExpr.height, elseExpr.height});
        return grown(AST::makeNode<AST::TernaryNode>(std::move(left.node), std::move(thenExpr.node),
                                                     std::move(elseExpr.node)),
                     height);
    }
    return left;
}

// "!" directly before "_in_" is the negated membership test of the equality
// level (tested before that level's other operators); a "!" anywhere else
// ends every level. The trees are built by the loop, their height bounded by
// the node builders.
Parser::Expr Parser::parseBinary(uint8_t minLevel) {
    Expr left = parseUnary();
    for (;;) {
        const TokenType type = current().type;
        if (type == TokenType::NOT) {
            if (minLevel > kEqualityLevel || peek(1).type != TokenType::IN) return left;
            advance();
            advance();
            Expr right = parseBinary(kEqualityLevel + 1);
            left = unary(AST::UnaryOperator::Not,
                         binary(BinaryOperator::In, std::move(left), std::move(right)));
            continue;
        }
        const BinaryToken binaryToken = binaryTokenOf(type);
        if (binaryToken.level == 0 || binaryToken.level < minLevel) return left;
        advance();
        Expr right = parseBinary(static_cast<uint8_t>(binaryToken.level + 1));
        left = binary(binaryToken.op, std::move(left), std::move(right));
    }
}

// Prefix "!", "-" and "&" (the by-reference marker) build unary nodes; a
// prefix "+" is dropped.
Parser::Expr Parser::parseUnary() {
    DepthGuard guard(*this);
    switch (current().type) {
        case TokenType::NOT:
            advance();
            return unary(AST::UnaryOperator::Not, parseUnary());
        case TokenType::MINUS:
            advance();
            return unary(AST::UnaryOperator::Negate, parseUnary());
        case TokenType::AMPERSAND:
            advance();
            return unary(AST::UnaryOperator::Reference, parseUnary());
        case TokenType::PLUS:
            advance();
            return parseUnary();
        default:
            return parsePrimary();
    }
}
