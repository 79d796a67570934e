// Turns the token sequence of one text into syntax trees of functions.
// Unrecoverable syntax errors are std::runtime_error whose text ends in
// " at line N"; recoverable ones are logged to stderr and skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ast.h"
#include "token.h"

class Parser {
public:
    explicit Parser(std::vector<Token> tokens);

    // Every function definition, in source order.
    std::vector<std::shared_ptr<AST::FunctionNode>> parse();

    // True when the text is exactly one expression (newlines and ";" aside);
    // otherwise false with the reason in `error`.
    bool parseExpressionOnly(std::string& error);

    AST::NodePtr parseExpression();

    // Parser internals (statements, expression levels, lowering) are declared
    // below this line by the parser itself.
private:
    std::vector<Token> tokens;
    uint64_t pos = 0;
    bool inAlternatives = false;
};
