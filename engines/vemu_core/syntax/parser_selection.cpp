// Selections: switch with its alternatives, case with when and others
// clauses, and the when statement standing alone.
#include <utility>

#include "syntax/parser.h"

AST::NodePtr Parser::parseSwitch() {
    consume(TokenType::SWITCH, "Expected 'switch'");
    skipNewlines();
    AST::NodePtr selector = parseExpression();
    skipNewlines();
    consume(TokenType::LBRACE, "Expected '{' after switch expression");
    skipNewlines();

    AST::NodeList alternatives;
    {
        const bool outerAlternatives = inAlternatives;
        AlternativesScope scope(inAlternatives, true);
        while (!check(TokenType::RBRACE) && !check(TokenType::END_OF_INPUT)) {
            if (match(TokenType::DECREMENT)) {
                skipNewlines();
                continue;
            }
            if (check(TokenType::LBRACE)) {
                parseSwitchGroup(alternatives, outerAlternatives);
                skipNewlines();
                continue;
            }
            if (auto alternative = parseExpression())
                alternatives.push_back(std::move(alternative));
            skipNewlines();
            if (match(TokenType::DECREMENT)) skipNewlines();
        }
    }
    consume(TokenType::RBRACE, "Expected '}' after switch cases");
    return AST::makeNode<AST::SwitchNode>(std::move(selector), std::move(alternatives));
}

// Braces inside a switch body: a group of expression alternatives when they
// all parse as expressions, otherwise one block of statements.
void Parser::parseSwitchGroup(AST::NodeList& alternatives, bool outerAlternatives) {
    const uint64_t start = pos;
    AST::NodeList group;
    const auto error = recoverable([&] {
        consume(TokenType::LBRACE, "Expected '{'");
        while (!check(TokenType::RBRACE) && !check(TokenType::END_OF_INPUT)) {
            skipNewlines();
            if (match(TokenType::DECREMENT)) continue;
            // A separator or line break just before the "}" ends the group
            // rather than demanding one more alternative.
            if (check(TokenType::RBRACE) || check(TokenType::END_OF_INPUT)) break;
            if (auto expression = parseExpression()) group.push_back(std::move(expression));
            skipNewlines();
            match(TokenType::DECREMENT);
        }
        consume(TokenType::RBRACE, "Expected '}' after switch block literal");
    });
    if (!error) {
        for (auto& expression : group)
            alternatives.push_back(std::move(expression));
        return;
    }
    pos = start;
    AlternativesScope scope(inAlternatives, outerAlternatives);
    alternatives.push_back(parseBlock());
}

AST::NodePtr Parser::parseCase() {
    consume(TokenType::CASE, "Expected 'case'");
    skipNewlines();
    AST::NodePtr subject = parseExpression();
    skipNewlines();
    consume(TokenType::LBRACE, "Expected '{' after case expression");
    skipNewlines();

    std::vector<std::shared_ptr<AST::WhenClauseNode>> whenClauses;
    AST::NodeList others;
    bool othersSeen = false;
    while (!check(TokenType::RBRACE) && !check(TokenType::END_OF_INPUT)) {
        if (match(TokenType::WHEN)) {
            whenClauses.push_back(parseWhenClause());
        } else if (check(TokenType::DEFAULT) ||
                   (check(TokenType::IDENTIFIER) && current().text == "others")) {
            advance();
            skipNewlines();
            othersSeen = true;
            AST::NodeList body = parseClauseBody("Expected '{' to start others body",
                                                 "Expected '}' to close others body");
            for (auto& statement : body)
                others.push_back(std::move(statement));
        } else {
            // A bare statement belongs to the others list until an others
            // clause has been seen; its syntax errors are dropped silently.
            const uint64_t start = pos;
            recoverable([&] {
                AST::NodePtr statement = parseStatement();
                if (statement && !othersSeen) others.push_back(std::move(statement));
            });
            if (pos == start) advance();
        }
        skipNewlines();
    }
    consume(TokenType::RBRACE, "Expected '}' after case body");
    return AST::makeNode<AST::CaseNode>(std::move(subject), std::move(whenClauses),
                                        std::move(others));
}

AST::NodePtr Parser::parseStandaloneWhen() {
    advance();
    return parseWhenClause();
}

// The values and body of a when clause, the keyword already consumed.
std::shared_ptr<AST::WhenClauseNode> Parser::parseWhenClause() {
    skipNewlines();
    AST::NodeList values;
    values.push_back(parseExpression());
    while (match(TokenType::COMMA)) {
        skipNewlines();
        values.push_back(parseExpression());
    }
    skipNewlines();
    AST::NodeList body =
        parseClauseBody("Expected '{' to start when body", "Expected '}' to close when body");
    return AST::makeNode<AST::WhenClauseNode>(std::move(values), std::move(body));
}

// A braced statement list, or else one statement (or none).
AST::NodeList Parser::parseClauseBody(std::string_view openMessage, std::string_view closeMessage) {
    AST::NodeList body;
    if (check(TokenType::LBRACE)) {
        consume(TokenType::LBRACE, openMessage);
        body = parseStatementList(nullptr);
        consume(TokenType::RBRACE, closeMessage);
    } else if (auto statement = parseStatement()) {
        body.push_back(std::move(statement));
    }
    return body;
}
