// Turns the text of one dictionary into a flat token sequence. Never fails:
// every byte ends up in a token, a comment or skipped white space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "syntax/token.h"

class Lexer {
public:
    explicit Lexer(std::string text);

    // The whole sequence, always ending with one END_OF_INPUT token.
    std::vector<Token> tokenize();

private:
    std::string source;  // cut at the first NUL byte, which ends the text
    uint64_t pos = 0;
    int32_t line = 1;
    int32_t column = 1;
    std::vector<Token> tokens;

    unsigned char current() const;
    unsigned char peek(uint64_t n) const;
    void advance();
    void advanceBy(uint64_t n);
    void emit(TokenType type, std::string text, int32_t tokenLine, int32_t tokenColumn);
    bool previousIsOperand() const;
    bool onlyBlanksUntilLineEnd(uint64_t offset) const;
    bool joinLines();
    void skipWhitespace();
    void skipComment();
    void skipToLineEnd();
    Token readString();
    Token readNumber();
    Token readIdentifier();
    Token readHereDoc(unsigned char quote);
    void readOperator();
};
