// Loops and conditionals: for, foreach, if/elseif/else and while.
#include <utility>

#include "syntax/parser.h"

// for init ; condition ; step { body }, without parentheses. A part that
// does not parse is left empty; its tokens are skipped up to the separator.
AST::NodePtr Parser::parseFor() {
    consume(TokenType::FOR, "Expected 'for'");

    // "{" or a line break where a part should start means the part is empty,
    // as ";" does: otherwise the body would be read as a braced list.
    auto partIsEmpty = [&](TokenType separator) {
        return check(separator) || check(TokenType::LBRACE) || check(TokenType::NEWLINE);
    };

    AST::NodePtr init = partIsEmpty(TokenType::SEMICOLON) ? nullptr : parseForPart();
    skipUntil({TokenType::SEMICOLON, TokenType::LBRACE});
    while (match(TokenType::SEMICOLON)) {
    }

    AST::NodePtr condition;
    if (!partIsEmpty(TokenType::SEMICOLON)) {
        recoverable([&] { condition = parseExpression(); });
    }
    skipUntil({TokenType::SEMICOLON, TokenType::LBRACE});
    while (match(TokenType::SEMICOLON)) {
    }

    AST::NodePtr step = partIsEmpty(TokenType::LBRACE) ? nullptr : parseForPart();
    skipUntil({TokenType::LBRACE, TokenType::NEWLINE});
    skipNewlines();

    consume(TokenType::LBRACE, "Expected '{' after for header");
    AST::NodeList body = parseStatementList(nullptr);
    consume(TokenType::RBRACE, "Expected '}' after for body");
    return AST::makeNode<AST::ForNode>(std::move(init), std::move(condition), std::move(step),
                                       std::move(body));
}

// The init or step of a for header: an assignment to a plain name, whose
// errors are raised, or any expression, whose errors leave the part empty.
AST::NodePtr Parser::parseForPart() {
    if (check(TokenType::IDENTIFIER) && isAssignmentOperator(peek(1).type)) {
        return parseAssignment();
    }
    AST::NodePtr part;
    recoverable([&] { part = parseExpression(); });
    return part;
}

void Parser::skipUntil(std::initializer_list<TokenType> stops) {
    while (!check(TokenType::END_OF_INPUT)) {
        for (TokenType stop : stops) {
            if (check(stop)) return;
        }
        advance();
    }
}

AST::NodePtr Parser::parseForeach() {
    consume(TokenType::FOREACH, "Expected 'foreach'");
    skipNewlines();
    AST::NodePtr collection = parseExpression();

    if (!check(TokenType::SEMICOLON)) {
        const Token& token = current();
        throw std::runtime_error("Expected ';' after array in foreach (got '" + token.text +
                                 "' type=" + kindNumber(token.type) + ") at line " +
                                 std::to_string(token.line));
    }
    skipNewlines();
    if (!check(TokenType::IDENTIFIER)) {
        throw syntaxError("Expected identifier after ';' in foreach");
    }
    std::string valueVar = current().text;
    std::string keyVar;
    advance();
    skipNewlines();

    if (match(TokenType::COMMA)) {
        skipNewlines();
        keyVar = std::move(valueVar);
        if (!check(TokenType::IDENTIFIER)) {
            throw syntaxError("Expected value identifier after ',' in foreach");
        }
        valueVar = current().text;
        advance();
        skipNewlines();
    }

    consume(TokenType::LBRACE, "Expected '{' after foreach header");
    AST::NodeList body = parseStatementList(nullptr);
    consume(TokenType::RBRACE, "Expected '}' after foreach body");
    return AST::makeNode<AST::ForeachNode>(std::move(collection), std::move(valueVar),
                                           std::move(body), std::move(keyVar));
}

AST::NodePtr Parser::parseIf() {
    consume(TokenType::IF, "Expected 'if'");
    AST::NodePtr condition = parseCondition();
    auto first = AST::makeNode<AST::IfNode>(std::move(condition), parseBranch());

    // The chain is built by a loop, not by recursion; its links count
    // towards the height bound, summed over nested chains.
    uint32_t links = 0;
    struct LinkCount {
        uint32_t& open;
        uint32_t& links;
        ~LinkCount() { open -= links; }
    } linkCount{openIfLinks, links};

    AST::IfNode* latest = first.get();
    for (;;) {
        skipNewlines();
        bool chained = match(TokenType::ELSEIF);
        if (!chained && match(TokenType::ELSE)) {
            skipNewlines();
            chained = match(TokenType::IF);
            if (!chained) {
                latest->elseBranch = parseBranch();
                break;
            }
        }
        if (!chained) break;

        if (openIfLinks >= kMaxHeight) throw nestingError();
        ++links;
        ++openIfLinks;
        AST::NodePtr nextCondition = parseCondition();
        auto next = AST::makeNode<AST::IfNode>(std::move(nextCondition), parseBranch());
        AST::IfNode* nextRaw = next.get();
        latest->elseBranch = AST::NodeList{std::move(next)};
        latest = nextRaw;
    }
    return first;
}

// An if or elseif condition that does not parse becomes the literal 1, so
// the branch is always taken; its tokens are skipped up to the "{".
AST::NodePtr Parser::parseCondition() {
    AST::NodePtr condition;
    if (recoverable([&] { condition = parseExpression(); })) {
        skipUntil({TokenType::LBRACE});
        condition = AST::makeNode<AST::LiteralNode>("1", false);
    }
    return condition;
}

AST::NodeList Parser::parseBranch() {
    skipNewlines();
    if (check(TokenType::LBRACE)) return AST::NodeList{parseBlock()};
    AST::NodeList branch;
    if (auto statement = parseStatement()) branch.push_back(std::move(statement));
    return branch;
}

AST::NodePtr Parser::parseWhile() {
    consume(TokenType::WHILE, "Expected 'while'");
    AST::NodePtr condition = parseExpression();
    skipNewlines();
    consume(TokenType::LBRACE, "Expected '{' after while condition");
    AST::NodeList body = parseStatementList(nullptr);
    consume(TokenType::RBRACE, "Expected '}' after while body");
    return AST::makeNode<AST::WhileNode>(std::move(condition), std::move(body));
}
