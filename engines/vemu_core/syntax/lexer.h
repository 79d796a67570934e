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
    // The same into a token made beforehand (its text keeps its storage).
    void next(Token& token) {
        read(token);
        lastType = token.type;
        hasLast = true;
    }

    // No text of this lexer gives more tokens than this: every token but
    // the end of input takes at least one byte.
    uint64_t tokenBound() const { return source.size() + 1; }

private:
    // Cut at the first NUL byte, which ends the text; so the one NUL left,
    // the string's terminator at `source[source.size()]`, stops every
    // scanning loop without a bounds test.
    std::string source;
    uint64_t pos = 0;
    int32_t line = 1;
    // Index of the first byte of the current line: a token's column comes
    // from it, so moving over bytes needs only to count line feeds.
    uint64_t lineStart = 0;
    // Kind of the last token given; the "--" rule looks at it.
    TokenType lastType = TokenType::END_OF_INPUT;
    bool hasLast = false;

    unsigned char current() const { return static_cast<unsigned char>(source.data()[pos]); }
    unsigned char peek(uint64_t n) const;
    int32_t column() const;
    // Notes the line feed at `at`, which the lexer is moving over.
    void newLineAfter(uint64_t at);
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
    // Each reads one token into `token`, starting at the current byte.
    void start(Token& token, TokenType type) const;
    void read(Token& token);
    // True when a token was read; false when only text was skipped.
    [[gnu::noinline]] bool readAtMark(Token& token, unsigned char c);
    void readString(Token& token);
    void readNumber(Token& token);
    void readIdentifier(Token& token);
    void readHereDoc(Token& token, unsigned char quote);
    void readOperator(Token& token);
};
