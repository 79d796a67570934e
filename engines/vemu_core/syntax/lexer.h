// Turns the text of one dictionary into a flat token sequence. Never fails:
// every byte ends up in a token, a comment or skipped white space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "token.h"

class Lexer {
public:
    explicit Lexer(std::string text);

    // The whole sequence, always ending with one END_OF_INPUT token.
    std::vector<Token> tokenize();

private:
    std::string source;
    uint64_t pos = 0;
    int32_t line = 1;
    int32_t column = 1;

    char current() const;
    char peek(uint64_t n) const;
    void advance();
    void skipWhitespace();
    void skipComment();
    Token readString();
    Token readNumber();
    Token readIdentifier();
    Token readHereDoc(char quote);
};
