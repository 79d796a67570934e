// Function heads, statement lists, blocks and the choice of statement form.
#include <string_view>
#include <utility>

#include "base/ascii_case.h"
#include "syntax/parser.h"

namespace {
bool isIdentifier(const Token& token, std::string_view text) {
    return token.type == TokenType::IDENTIFIER && std::string_view(token.text) == text;
}
}  // namespace

std::shared_ptr<AST::FunctionNode> Parser::parseFunction() {
    if (!check(TokenType::IDENTIFIER)) return nullptr;
    std::string name = current().text;
    advance();
    while (check(TokenType::DOT) && peek(1).type == TokenType::IDENTIFIER) {
        name += "." + peek(1).text;
        advance();
        advance();
    }

    skipNewlines();
    std::string options;
    if (match(TokenType::COLON)) {
        skipNewlines();
        while (check(TokenType::IDENTIFIER)) {
            if (!options.empty()) options += " ";
            options += current().text;
            advance();
            skipNewlines();
        }
    }

    consume(TokenType::LBRACE, "Expected '{' after function name");
    AST::NodeList body = parseStatementList(&name);
    if (check(TokenType::RBRACE)) {
        consume(TokenType::RBRACE, "Expected '}' at end of function");
        match(TokenType::IDENTIFIER);
    } else {
        log("[Parser] WARNING: Function '" + name + "' ended at EOF instead of '}'");
    }

    auto function = AST::makeNode<AST::FunctionNode>(std::move(name), std::move(body));
    function->options = asciiLower(options);
    return function;
}

AST::NodeList Parser::parseStatementList(const std::string* functionName) {
    // The statements gather on a stack that every list shares (nested lists
    // end before their outer list goes on), so each list is allocated once,
    // at its final size, instead of growing step by step.
    ScratchList statements(pendingStatements);
    // Every pass consumes at least one token, so valid input never reaches
    // this bound; it only guards against a parser fault.
    uint64_t passes = 0;
    skipNewlines();
    while (!check(TokenType::RBRACE) && !check(TokenType::END_OF_INPUT)) {
        const uint64_t start = pos;
        if (auto statement = parseStatement()) statements.push(std::move(statement));
        skipNewlines();
        if (pos == start) {
            if (functionName != nullptr) {
                log("[Parser] WARNING: No progress in function '" + *functionName + "' at token " +
                    describe(current()));
            }
            advance();
        }
        if (functionName != nullptr && ++passes > passLimit) {
            log("[Parser] ERROR: Infinite loop detected in function '" + *functionName +
                "', aborting parse");
            break;
        }
    }
    return statements.take();
}

AST::NodePtr Parser::parseBlock() {
    skipNewlines();
    consume(TokenType::LBRACE, "Expected '{' to start block");
    AST::NodeList statements = parseStatementList(nullptr);
    consume(TokenType::RBRACE, "Expected '}' to close block");
    match(TokenType::IDENTIFIER);
    return AST::makeNode<AST::BlockNode>(std::move(statements));
}

AST::NodePtr Parser::parseStatement() {
    DepthGuard guard(*this);
    skipNewlines();
    // What this needs of the current token, taken before any further token
    // is read (reading may move the tokens already read).
    const TokenType type = current().type;
    const int32_t line = current().line;
    const bool isParallel = isIdentifier(current(), "parallel");
    const bool isVoid = isIdentifier(current(), "void");
    const TokenType next = peek(1).type;

    switch (type) {
        case TokenType::END_OF_INPUT:
            return nullptr;
        case TokenType::LBRACE:
            // "{{name{" opens one block; the two outer braces are dropped.
            if (next == TokenType::LBRACE && peek(2).type == TokenType::IDENTIFIER) {
                advance();
                advance();
                advance();
            }
            return parseBlock();
        case TokenType::FOR:
            return parseFor();
        case TokenType::FOREACH:
            return parseForeach();
        case TokenType::IF:
            return parseIf();
        case TokenType::WHILE:
            return parseWhile();
        default:
            break;
    }

    if (isParallel) {
        const bool namedBlock = next == TokenType::IDENTIFIER && peek(2).type == TokenType::LBRACE;
        switch (next) {
            case TokenType::IDENTIFIER:
            case TokenType::STRING:
            case TokenType::NUMBER:
            case TokenType::LPAREN:
            case TokenType::MINUS:
            case TokenType::NOT:
            case TokenType::AMPERSAND:
                if (namedBlock) break;
                advance();
                return AST::makeNode<AST::ParallelNode>(parseExpression());
            default:
                break;
        }
    }

    if (type == TokenType::IDENTIFIER) {
        if (next == TokenType::LBRACE) {
            advance();
            return parseBlock();
        }
        if (next == TokenType::IDENTIFIER && peek(2).type == TokenType::LBRACE) {
            advance();
            advance();
            return parseBlock();
        }
    }

    switch (type) {
        case TokenType::SWITCH:
            return parseSwitch();
        case TokenType::CASE:
            return parseCase();
        case TokenType::WHEN:
            return parseStandaloneWhen();
        case TokenType::BREAK:
            advance();
            return AST::makeNode<AST::BreakNode>();
        case TokenType::CONTINUE:
            advance();
            return AST::makeNode<AST::ContinueNode>();
        case TokenType::DECREMENT:
            advance();
            return AST::makeNode<AST::CombineNode>();
        case TokenType::RETURN:
            return parseReturn();
        default:
            break;
    }

    if (isVoid && (next == TokenType::IDENTIFIER || next == TokenType::DOT)) {
        advance();
        return AST::makeNode<AST::VoidNode>(parseExpression());
    }

    if (startsAssignment()) return parseAssignment();

    if (type == TokenType::UNKNOWN) {
        log("[Parser] Skipping unknown token at line " + std::to_string(line));
        advance();
        return nullptr;
    }

    return parseExpressionStatement();
}

AST::NodePtr Parser::parseReturn() {
    advance();
    if (match(TokenType::SEMICOLON)) return AST::makeNode<AST::ReturnNode>(nullptr);
    if (check(TokenType::NEWLINE) || check(TokenType::END_OF_INPUT) || check(TokenType::RBRACE)) {
        return AST::makeNode<AST::ReturnNode>(nullptr);
    }
    return AST::makeNode<AST::ReturnNode>(parseExpression());
}

// The parser's main recovery point: an unparsable statement costs that
// statement and the token it stopped at, not the whole text.
AST::NodePtr Parser::parseExpressionStatement() {
    AST::NodePtr expression;
    const auto error = recoverable([&] { expression = parseExpression(); });
    if (!error) return expression;
    log("[Parser] Error parsing expression: " + *error);
    if (!check(TokenType::END_OF_INPUT) && !check(TokenType::RBRACE)) advance();
    return nullptr;
}

// Looks, without consuming anything, for a name (dotted, or starting with a
// point) followed by an assignment operator, directly or after one bracket
// group.
bool Parser::startsAssignment() {
    uint64_t at = pos;
    auto typeAt = [&](uint64_t index) { return tokenAt(index).type; };
    if (typeAt(at) == TokenType::IDENTIFIER) {
        ++at;
    } else if (typeAt(at) == TokenType::DOT && typeAt(at + 1) == TokenType::IDENTIFIER) {
        at += 2;
    } else {
        return false;
    }
    while (typeAt(at) == TokenType::DOT && typeAt(at + 1) == TokenType::IDENTIFIER)
        at += 2;

    if (typeAt(at) == TokenType::LBRACKET) at = findClosingBracket(at) + 1;
    return isAssignmentOperator(typeAt(at));
}

// Brackets are matched as tokens are read (`append`), so the assignment
// lookahead stays linear even when many statements start with an unclosed
// "[": an unclosed one reads to the end of input once.
uint64_t Parser::findClosingBracket(uint64_t open) {
    while (slotAt(open).closing == kUnmatched && !sourceDone)
        fill(windowBase + windowSize);
    const uint64_t closing = slotAt(open).closing;
    // Unclosed: past the last token, where only the end of input is read.
    return closing == kUnmatched ? windowBase + windowSize : closing;
}
