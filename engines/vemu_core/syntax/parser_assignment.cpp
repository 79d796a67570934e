// Assignment statements and the internal calls that assignments lower to.
#include <utility>

#include "syntax/parser.h"

// Every enumerator declared from ASSIGN to MODULO_ASSIGN counts, so the enum's order decides this
// set.
bool Parser::isAssignmentOperator(TokenType type) {
    return type >= TokenType::ASSIGN && type <= TokenType::MODULO_ASSIGN;
}

std::string Parser::assignmentCallName(TokenType type) {
    switch (type) {
        case TokenType::ASSIGN:
            return "__assign__";
        case TokenType::COMMA_ASSIGN:
            return "__concat_assign__";
        case TokenType::PLUS_ASSIGN:
            return "__plus_assign__";
        case TokenType::MINUS_ASSIGN:
            return "__minus_assign__";
        case TokenType::MULTIPLY_ASSIGN:
            return "__star_assign__";
        case TokenType::DIVIDE_ASSIGN:
            return "__slash_assign__";
        case TokenType::MODULO_ASSIGN:
            return "__percent_assign__";
        // Callers here ask only after isAssignmentOperator accepted the token.
        default:
            return "";
    }
}

namespace {
// The arithmetic operator of a compound assignment to a plain variable;
// Unknown for any other token.
AST::BinaryOperator compoundOperator(TokenType type) {
    switch (type) {
        case TokenType::PLUS_ASSIGN:
            return AST::BinaryOperator::Add;
        case TokenType::MINUS_ASSIGN:
            return AST::BinaryOperator::Subtract;
        case TokenType::MULTIPLY_ASSIGN:
            return AST::BinaryOperator::Multiply;
        case TokenType::DIVIDE_ASSIGN:
            return AST::BinaryOperator::Divide;
        case TokenType::MODULO_ASSIGN:
            return AST::BinaryOperator::Remainder;
        // ASSIGN and COMMA_ASSIGN also give Unknown, so parseAssignment tries its later branches
        // for them.
        default:
            return AST::BinaryOperator::Unknown;
    }
}
}  // namespace

// An assignment statement: the lookahead found a name followed by an
// assignment operator, directly or after one bracket group.
AST::NodePtr Parser::parseAssignment() {
    std::string name = parseAssignedName();
    // match consumes the "[", so parseElementAssignment starts at the first index.
    if (match(TokenType::LBRACKET)) return parseElementAssignment(name);

    const TokenType type = current().type;
    // A compound form on a plain variable becomes an ordinary assignment: "x += 1" gives
    // AssignmentNode(x, BinaryOpNode(Add, Variable x, 1)).
    if (const AST::BinaryOperator op = compoundOperator(type); op != AST::BinaryOperator::Unknown) {
        advance();
        AST::NodePtr value = parseExpression();
        // Made before the call below moves name, so the VariableNode gets a copy of the whole
        // name.
        auto variable = AST::makeNode<AST::VariableNode>(name);
        return AST::makeNode<AST::AssignmentNode>(
            std::move(name), AST::makeNode<AST::BinaryOpNode>(op, variable, std::move(value)));
    }
    // ",=" on a plain variable is no AssignmentNode but a call of "__array_concat_assign__" with
    // the variable and the value.
    if (match(TokenType::COMMA_ASSIGN)) {
        AST::NodePtr value = parseExpression();
        return AST::makeNode<AST::CallNode>(
            "__array_concat_assign__",
            AST::NodeList{AST::makeNode<AST::VariableNode>(name), std::move(value)});
    }
    // Only "=" is left; any other token throws, with " at line N" added by syntaxError.
    consume(TokenType::ASSIGN, "Expected '=' in assignment");
    return AST::makeNode<AST::AssignmentNode>(std::move(name), parseExpression());
}

// "name", "a.b" or ".name", with points written between separate tokens.
std::string Parser::parseAssignedName() {
    std::string name;
    // A leading dot stays in the name: tokens DOT a DOT b give ".a.b".
    if (match(TokenType::DOT)) {
        if (!check(TokenType::IDENTIFIER)) {
            throw syntaxError("Expected identifier after '.' in assignment");
        }
        name = ".";
    } else if (!check(TokenType::IDENTIFIER)) {
        throw syntaxError("Expected variable name in assignment");
    }
    name += current().text;
    advance();
    // Each further "." must be followed by an identifier: a DOT b DOT c gives "a.b.c", while a
    // trailing "." throws.
    while (match(TokenType::DOT)) {
        if (!check(TokenType::IDENTIFIER)) {
            throw syntaxError("Expected identifier after '.' in assignment");
        }
        name += "." + current().text;
        advance();
    }
    return name;
}

// name[i] op= v, and the range forms name[i, j] = v and name[i, j] ,= v.
AST::NodePtr Parser::parseElementAssignment(const std::string& name) {
    // At least one index is read; commas add more, in order.
    AST::NodeList indexes;
    indexes.push_back(parseExpression());
    while (match(TokenType::COMMA))
        indexes.push_back(parseExpression());
    consume(TokenType::RBRACKET, "Expected ']' after array index");

    const TokenType type = current().type;
    // One index: every assignment operator, compound ones included, lowers to the call that
    // assignmentCallName names, so "a[i] += v" gives __plus_assign__(ArrayAccess(a, i), v).
    if (indexes.size() == 1) {
        // A bracketed name not followed by an assignment operator throws here.
        if (!isAssignmentOperator(type)) {
            throw syntaxError("Internal error: array access without assignment");
        }
        advance();
        AST::NodePtr value = parseExpression();
        auto element = AST::makeNode<AST::ArrayAccessNode>(name, std::move(indexes[0]));
        return AST::makeNode<AST::CallNode>(assignmentCallName(type),
                                            AST::NodeList{std::move(element), std::move(value)});
    }

    // Two or more indexes form a range, which takes only "=" and ",=": "a[1, 3] = v" gives
    // __range_assign__(Variable a, 1, 3, v).
    std::string callName;
    if (type == TokenType::ASSIGN) {
        callName = "__range_assign__";
    } else if (type == TokenType::COMMA_ASSIGN) {
        callName = "__range_concat_assign__";
    } else if (isAssignmentOperator(type)) {
        // Other assignment operators are refused on a range.
        throw syntaxError(
            "Compound assignment on a range/slice lvalue is not supported (it would affect "
            "multiple elements)");
    } else {
        throw syntaxError("Internal error: range array access without assignment");
    }
    // Steps over the operator before the value is read.
    advance();
    AST::NodePtr value = parseExpression();
    // Indexes after the second are read and dropped.
    return AST::makeNode<AST::CallNode>(
        std::move(callName),
        AST::NodeList{AST::makeNode<AST::VariableNode>(name), std::move(indexes[0]),
                      std::move(indexes[1]), std::move(value)});
}
