// The operator levels of expressions, from ternary and assignment down to
// the unary prefixes.
#include <algorithm>
#include <utility>

#include "syntax/parser.h"

namespace {
// The text a binary operator node carries for its token.
const char* binaryOperatorText(TokenType type) {
    switch (type) {
        case TokenType::OR:
            return "||";
        case TokenType::AND:
            return "&&";
        case TokenType::AMPERSAND:
            return "&";
        case TokenType::EQUAL:
            return "==";
        case TokenType::NOT_EQUAL:
            return "!=";
        case TokenType::IN:
            return "_in_";
        case TokenType::LESS:
            return "<";
        case TokenType::GREATER:
            return ">";
        case TokenType::LESS_EQUAL:
            return "<=";
        case TokenType::GREATER_EQUAL:
            return ">=";
        case TokenType::PLUS:
            return "+";
        case TokenType::MINUS:
            return "-";
        case TokenType::MULTIPLY:
            return "*";
        case TokenType::DIVIDE:
            return "/";
        case TokenType::MODULO:
            return "%";
        default:
            return "";
    }
}
}  // namespace

// Ternary and assignment: both right-associative, every branch and every
// assigned value a whole expression. Inside an expression every assignment
// lowers to an internal call; the target is not checked here.
Parser::Expr Parser::parseTernary() {
    DepthGuard guard(*this);
    Expr left = parseLogicalOr();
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
        return grown(std::make_shared<AST::TernaryNode>(
                         std::move(left.node), std::move(thenExpr.node), std::move(elseExpr.node)),
                     height);
    }
    return left;
}

Parser::Expr Parser::parseLogicalOr() {
    return parseLeftAssociative(&Parser::parseLogicalAnd, {TokenType::OR});
}

Parser::Expr Parser::parseLogicalAnd() {
    return parseLeftAssociative(&Parser::parseBitwiseAnd, {TokenType::AND});
}

Parser::Expr Parser::parseBitwiseAnd() {
    return parseLeftAssociative(&Parser::parseEquality, {TokenType::AMPERSAND});
}

// Equality and membership; "!" directly before "_in_" negates the test, and
// a "!" anywhere else ends the level.
Parser::Expr Parser::parseEquality() {
    Expr left = parseComparison();
    for (;;) {
        if (check(TokenType::NOT) && peek(1).type == TokenType::IN) {
            advance();
            advance();
            Expr right = parseComparison();
            left = unary("!", binary("_in_", std::move(left), std::move(right)));
            continue;
        }
        const TokenType type = current().type;
        if (type != TokenType::EQUAL && type != TokenType::NOT_EQUAL && type != TokenType::IN) {
            return left;
        }
        advance();
        Expr right = parseComparison();
        left = binary(binaryOperatorText(type), std::move(left), std::move(right));
    }
}

Parser::Expr Parser::parseComparison() {
    return parseLeftAssociative(
        &Parser::parseAddition,
        {TokenType::LESS, TokenType::GREATER, TokenType::LESS_EQUAL, TokenType::GREATER_EQUAL});
}

Parser::Expr Parser::parseAddition() {
    return parseLeftAssociative(&Parser::parseMultiplication, {TokenType::PLUS, TokenType::MINUS});
}

Parser::Expr Parser::parseMultiplication() {
    return parseLeftAssociative(&Parser::parseUnary,
                                {TokenType::MULTIPLY, TokenType::DIVIDE, TokenType::MODULO});
}

// One left-associative level: operands of the next level joined by the
// level's operators. The chain is built by a loop; its height is bounded by
// the node builders.
Parser::Expr Parser::parseLeftAssociative(Expr (Parser::*operand)(),
                                          std::initializer_list<TokenType> ops) {
    Expr left = (this->*operand)();
    for (;;) {
        const TokenType type = current().type;
        if (std::find(ops.begin(), ops.end(), type) == ops.end()) return left;
        advance();
        Expr right = (this->*operand)();
        left = binary(binaryOperatorText(type), std::move(left), std::move(right));
    }
}

// Prefix "!", "-" and "&" (the by-reference marker) build unary nodes; a
// prefix "+" is dropped.
Parser::Expr Parser::parseUnary() {
    DepthGuard guard(*this);
    if (match(TokenType::NOT)) return unary("!", parseUnary());
    if (match(TokenType::MINUS)) return unary("-", parseUnary());
    if (match(TokenType::AMPERSAND)) return unary("&", parseUnary());
    if (match(TokenType::PLUS)) return parseUnary();
    return parsePrimary();
}
