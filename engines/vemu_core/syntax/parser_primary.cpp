// Primary expressions: literals, joined strings, names, calls, index
// suffixes, element increments and the two array-literal forms.
#include <string>
#include <utility>

#include "syntax/parser.h"

namespace {
AST::NodePtr makeVariable(const std::string& name) {
    return AST::makeNode<AST::VariableNode>(name);
}

AST::NodePtr makeLiteral(const std::string& text, bool isString) {
    return AST::makeNode<AST::LiteralNode>(text, isString);
}
}  // namespace

Parser::Expr Parser::parsePrimary() {
    DepthGuard guard(*this);
    const Token& token = current();
    switch (token.type) {
        case TokenType::DIVIDE:
            return parseJoinedString();
        case TokenType::STRING: {
            Expr literal = leaf(makeLiteral(token.text, true));
            advance();
            return parseIndexSuffixes(std::move(literal), false);
        }
        case TokenType::NUMBER: {
            // A number takes no index: "1[0]" leaves the "[" to the caller.
            Expr literal = leaf(makeLiteral(token.text, false));
            advance();
            return literal;
        }
        case TokenType::IDENTIFIER:
            return parseName();
        case TokenType::LBRACE:
            return parseBracedList();
        case TokenType::LPAREN:
            return parseParenthesised();
        default:
            unexpectedToken();
    }
}

// Writes the tokens around the current one, then raises the error that
// names it.
void Parser::unexpectedToken() const {
    std::string context = "[Parser] Context: ";
    for (int32_t offset = -2; offset <= 2; ++offset)
        context += "'" + peek(offset).text + "' ";
    log(context);
    const Token& token = current();
    throw std::runtime_error("Unexpected token '" + token.text +
                             "' (type: " + kindNumber(token.type) + ") in expression at line " +
                             std::to_string(token.line));
}

// "/" starts a string joined from the string tokens that follow, across
// "/", "+", line breaks and ";", up to the first other token.
Parser::Expr Parser::parseJoinedString() {
    std::string text;
    while (!check(TokenType::END_OF_INPUT) && !check(TokenType::COMMA) &&
           !check(TokenType::RPAREN)) {
        const TokenType type = current().type;
        if (type == TokenType::PLUS) {
            const TokenType next = peek(1).type;
            if (next != TokenType::DIVIDE && next != TokenType::STRING &&
                next != TokenType::NEWLINE) {
                break;
            }
        } else if (type == TokenType::STRING) {
            text += current().text;
        } else if (type != TokenType::DIVIDE && type != TokenType::NEWLINE &&
                   type != TokenType::SEMICOLON) {
            break;
        }
        advance();
    }
    return leaf(makeLiteral(text, true));
}

// A possibly dotted name, read as a variable, a post-increment, a call,
// and then with index suffixes and an element increment.
Parser::Expr Parser::parseName() {
    std::string name = current().text;
    advance();
    while (match(TokenType::DOT)) {
        if (!check(TokenType::IDENTIFIER)) throw syntaxError("Expected identifier after '.'");
        name += "." + current().text;
        advance();
    }

    if (match(TokenType::INCREMENT)) return call("__postinc__", {leaf(makeVariable(name))});
    // Inside alternatives "--" separates them and is left to the list.
    if (!inAlternatives && match(TokenType::DECREMENT)) {
        return call("__postdec__", {leaf(makeVariable(name))});
    }

    Expr result = check(TokenType::LPAREN) ? parseArguments(name) : leaf(makeVariable(name));
    result = parseIndexSuffixes(std::move(result), false);
    if (isElementLvalue(result.node)) {
        if (match(TokenType::INCREMENT)) {
            return call("__plus_assign__", {std::move(result), leaf(makeLiteral("1", false))});
        }
        if (!inAlternatives && match(TokenType::DECREMENT)) {
            return call("__minus_assign__", {std::move(result), leaf(makeLiteral("1", false))});
        }
    }
    return result;
}

// The argument list of a call; an empty position is the empty string.
Parser::Expr Parser::parseArguments(const std::string& name) {
    advance();
    std::vector<Expr> arguments;
    if (!check(TokenType::RPAREN)) {
        do {
            if (check(TokenType::COMMA) || check(TokenType::RPAREN)) {
                arguments.push_back(leaf(makeLiteral("", true)));
            } else {
                arguments.push_back(parseTernary());
            }
        } while (match(TokenType::COMMA));
    }
    consume(TokenType::RPAREN, "Expected ')' after function arguments");
    return call(name, std::move(arguments));
}

// "{ a -- b ... }" used as a value: every expression is an element, whether
// "--" or a line break separates it from the next.
Parser::Expr Parser::parseBracedList() {
    advance();
    skipNewlines();
    std::vector<Expr> elements;
    while (!check(TokenType::RBRACE) && !check(TokenType::END_OF_INPUT)) {
        {
            AlternativesScope scope(inAlternatives, true);
            elements.push_back(parseTernary());
        }
        skipNewlines();
        if (match(TokenType::DECREMENT)) skipNewlines();
    }
    consume(TokenType::RBRACE, "Expected '}' after block literal");
    return call("__array_literal__", std::move(elements));
}

// "(e)" is e itself; "(a, b)" and "(a,)" are array literals.
Parser::Expr Parser::parseParenthesised() {
    advance();
    Expr result = parseTernary();
    if (check(TokenType::COMMA)) {
        std::vector<Expr> elements;
        elements.push_back(std::move(result));
        while (match(TokenType::COMMA)) {
            if (check(TokenType::RPAREN)) break;
            elements.push_back(parseTernary());
        }
        consume(TokenType::RPAREN, "Expected ')' after array literal");
        result = call("__array_literal__", std::move(elements));
    } else {
        consume(TokenType::RPAREN, "Expected ')' after expression");
    }
    return parseIndexSuffixes(std::move(result), true);
}

// "[i]", "[i, j]" and "[i, j, k]" groups after a target. The first single
// index on a variable is an array access; ranges name the variable afresh.
// After parentheses only single indexes are taken, each as "__index__".
Parser::Expr Parser::parseIndexSuffixes(Expr target, bool parenthesised) {
    while (match(TokenType::LBRACKET)) {
        Expr first = parseTernary();
        const AST::VariableNode* variable =
            !parenthesised && target.node->kind == NodeType::VARIABLE
                ? static_cast<const AST::VariableNode*>(target.node.get())
                : nullptr;
        if (!parenthesised && match(TokenType::COMMA)) {
            std::vector<Expr> arguments;
            arguments.push_back(variable ? leaf(makeVariable(variable->name)) : std::move(target));
            arguments.push_back(std::move(first));
            arguments.push_back(parseTernary());
            if (match(TokenType::COMMA)) arguments.push_back(parseTernary());
            target = call("__range__", std::move(arguments));
        } else if (variable) {
            target =
                grown(AST::makeNode<AST::ArrayAccessNode>(variable->name, std::move(first.node)),
                      first.height);
        } else {
            target = call("__index__", {std::move(target), std::move(first)});
        }
        consume(TokenType::RBRACKET, "Expected ']' after array index");
    }
    return target;
}

// An array access, or "__index__" of two arguments over an element target.
// Walked as a loop: index chains can be long.
bool Parser::isElementLvalue(const AST::NodePtr& node) {
    const AST::Node* at = node.get();
    while (at != nullptr) {
        if (at->kind == NodeType::ARRAY_ACCESS) return true;
        if (at->kind != NodeType::CALL) return false;
        const auto* indexCall = static_cast<const AST::CallNode*>(at);
        if (indexCall->name != "__index__" || indexCall->arguments.size() != 2) return false;
        at = indexCall->arguments[0].get();
    }
    return false;
}
