// Turns the text of one dictionary into tokens. Never fails: every byte ends
// up in a token, a comment or skipped white space.
//
// Tokens come one at a time (`next`), so a parser can read a large text
// without the whole sequence ever existing at once; `tokenize` gives the
// whole sequence for small texts.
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

    // The next token in source order; END_OF_INPUT once the text is done,
    // and again at every later call.
    Token next();

    // No text of this lexer gives more tokens than this: every token but
    // the end of input takes at least one byte.
    uint64_t tokenBound() const { return source.size() + 1; }

private:
    std::string source;  // cut at the first NUL byte, which ends the text
    uint64_t pos = 0;
    int32_t line = 1;
    int32_t column = 1;
    // Kind of the last token given; the "--" rule looks at it.
    TokenType lastType = TokenType::END_OF_INPUT;
    bool hasLast = false;

    unsigned char current() const;
    unsigned char peek(uint64_t n) const;
    void advance();
    void advanceBy(uint64_t n);
    // Moves over the bytes up to `end`, keeping line and column.
    void advanceTo(uint64_t end);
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
    Token readOperator();
};
