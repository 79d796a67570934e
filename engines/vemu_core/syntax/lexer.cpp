#include "syntax/lexer.h"

#include <limits>
#include <string_view>
#include <utility>

#include "syntax/char_class.h"

namespace {

// Blanks that may stand between the last byte of a line and its line feed.
constexpr bool isLineEndBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

constexpr bool isSpaceOrTab(unsigned char c) {
    return c == ' ' || c == '\t';
}

// Positions stop growing instead of overflowing on absurdly long texts.
void bump(int32_t& counter) {
    if (counter < std::numeric_limits<int32_t>::max()) ++counter;
}

struct Keyword {
    std::string_view text;
    TokenType type;
};

constexpr Keyword kKeywords[] = {
    {"if", TokenType::IF},           {"else", TokenType::ELSE},
    {"elseif", TokenType::ELSEIF},   {"while", TokenType::WHILE},
    {"foreach", TokenType::FOREACH}, {"for", TokenType::FOR},
    {"switch", TokenType::SWITCH},   {"case", TokenType::CASE},
    {"when", TokenType::WHEN},       {"default", TokenType::DEFAULT},
    {"break", TokenType::BREAK},     {"continue", TokenType::CONTINUE},
    {"return", TokenType::RETURN},   {"_in_", TokenType::IN},
};

TokenType wordType(std::string_view word) {
    for (const Keyword& k : kKeywords) {
        if (k.text == word) return k.type;
    }
    return TokenType::IDENTIFIER;
}

struct Operator {
    std::string_view text;
    TokenType type;
};

// Tried in this order; the first match wins.
constexpr Operator kTwoByteOperators[] = {
    {"++", TokenType::INCREMENT},     {"--", TokenType::DECREMENT},
    {"==", TokenType::EQUAL},         {"!=", TokenType::NOT_EQUAL},
    {"<=", TokenType::LESS_EQUAL},    {">=", TokenType::GREATER_EQUAL},
    {"&&", TokenType::AND},           {"||", TokenType::OR},
    {",=", TokenType::COMMA_ASSIGN},  {"+=", TokenType::PLUS_ASSIGN},
    {"-=", TokenType::MINUS_ASSIGN},  {"*=", TokenType::MULTIPLY_ASSIGN},
    {"/=", TokenType::DIVIDE_ASSIGN}, {"%=", TokenType::MODULO_ASSIGN},
};

TokenType singleByteType(unsigned char c) {
    switch (c) {
        case '!':
            return TokenType::NOT;
        case '%':
            return TokenType::MODULO;
        case '&':
            return TokenType::AMPERSAND;
        case '(':
            return TokenType::LPAREN;
        case ')':
            return TokenType::RPAREN;
        case '*':
            return TokenType::MULTIPLY;
        case '+':
            return TokenType::PLUS;
        case ',':
            return TokenType::COMMA;
        case '-':
            return TokenType::MINUS;
        case '.':
            return TokenType::DOT;
        case '/':
            return TokenType::DIVIDE;
        case ':':
            return TokenType::COLON;
        case ';':
            return TokenType::SEMICOLON;
        case '<':
            return TokenType::LESS;
        case '=':
            return TokenType::ASSIGN;
        case '>':
            return TokenType::GREATER;
        case '?':
            return TokenType::QUESTION;
        case '[':
            return TokenType::LBRACKET;
        case ']':
            return TokenType::RBRACKET;
        case '{':
            return TokenType::LBRACE;
        case '}':
            return TokenType::RBRACE;
        default:
            return TokenType::UNKNOWN;
    }
}

}  // namespace

Lexer::Lexer(std::string text) : source(std::move(text)) {
    // A NUL byte ends the text: nothing after it is ever looked at.
    const auto nul = source.find('\0');
    if (nul != std::string::npos) source.resize(nul);
}

unsigned char Lexer::current() const {
    return pos < source.size() ? static_cast<unsigned char>(source[pos]) : 0;
}

unsigned char Lexer::peek(uint64_t n) const {
    return n < source.size() - pos ? static_cast<unsigned char>(source[pos + n]) : 0;
}

void Lexer::advance() {
    if (pos >= source.size()) return;
    if (source[pos] == '\n') {
        bump(line);
        column = 1;
    } else {
        bump(column);
    }
    ++pos;
}

void Lexer::advanceBy(uint64_t n) {
    for (uint64_t i = 0; i < n; ++i)
        advance();
}

void Lexer::emit(TokenType type, std::string text, int32_t tokenLine, int32_t tokenColumn) {
    tokens.push_back(Token{type, std::move(text), tokenLine, tokenColumn});
}

bool Lexer::previousIsOperand() const {
    if (tokens.empty()) return false;
    switch (tokens.back().type) {
        case TokenType::IDENTIFIER:
        case TokenType::STRING:
        case TokenType::NUMBER:
        case TokenType::RPAREN:
        case TokenType::RBRACKET:
            return true;
        default:
            return false;
    }
}

// True when the bytes from `pos` + `offset` up to the next line feed (or the
// end) are all spaces, tabs or carriage returns.
bool Lexer::onlyBlanksUntilLineEnd(uint64_t offset) const {
    while (isLineEndBlank(peek(offset)))
        ++offset;
    const unsigned char c = peek(offset);
    return c == '\n' || c == 0;
}

// A "/" that ends a line (trailing blanks aside) joins it to the next one.
// Consumes the "/", the blanks and the line feed when it does.
bool Lexer::joinLines() {
    uint64_t n = 1;
    while (isLineEndBlank(peek(n)))
        ++n;
    if (peek(n) != '\n') return false;
    advanceBy(n + 1);
    return true;
}

void Lexer::skipWhitespace() {
    while (ascii::isBlank(current()))
        advance();
}

void Lexer::skipToLineEnd() {
    for (unsigned char c = current(); c != 0 && c != '\n'; c = current())
        advance();
}

void Lexer::skipComment() {
    if (current() == '/' && peek(1) == '*') {
        // Both bytes of the opener go first, so "/*/" does not close itself.
        advanceBy(2);
        while (current() != 0) {
            if (current() == '*' && peek(1) == '/') {
                advanceBy(2);
                return;
            }
            advance();
        }
        return;
    }
    skipToLineEnd();
}

Token Lexer::readString() {
    const unsigned char quote = current();
    Token token{TokenType::STRING, {}, line, column};
    advance();
    for (unsigned char c = current(); c != 0; c = current()) {
        if (c == '/' && (peek(1) == '\n' || peek(1) == '\r')) {
            advance();
            if (current() == '\r') advance();
            if (current() == '\n') advance();
            while (isSpaceOrTab(current()))
                advance();
        } else if (c == quote) {
            advance();
            if (current() != quote) break;
            token.text.push_back(static_cast<char>(quote));
            advance();
        } else {
            token.text.push_back(static_cast<char>(c));
            advance();
        }
    }
    return token;
}

Token Lexer::readNumber() {
    Token token{TokenType::NUMBER, {}, line, column};
    const uint64_t begin = pos;
    if (current() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
        advanceBy(2);
        while (ascii::isHexDigit(current()))
            advance();
        token.text = pos - begin > 2 ? source.substr(begin, pos - begin) : "0";
        return token;
    }
    while (ascii::isDigit(current()))
        advance();
    if (current() == '.' && ascii::isDigit(peek(1))) {
        advance();
        while (ascii::isDigit(current()))
            advance();
    }
    token.text = source.substr(begin, pos - begin);
    return token;
}

Token Lexer::readIdentifier() {
    Token token{TokenType::IDENTIFIER, {}, line, column};
    const uint64_t begin = pos;
    for (;;) {
        const unsigned char c = current();
        if (ascii::isIdentByte(c)) {
            advance();
        } else if (c == '.' && (ascii::isIdentStart(peek(1)) || ascii::isDigit(peek(1)))) {
            advance();
        } else {
            break;
        }
    }
    token.text = source.substr(begin, pos - begin);
    token.type = wordType(token.text);
    return token;
}

Token Lexer::readHereDoc(unsigned char quote) {
    Token token{TokenType::STRING, {}, line, column};
    bool atLineStart = true;
    while (current() != 0) {
        if (atLineStart) {
            atLineStart = false;
            uint64_t n = 0;
            while (isSpaceOrTab(peek(n)))
                ++n;
            if (peek(n) == quote && peek(n + 1) == '>' && peek(n + 2) == '>') {
                advanceBy(n + 3);
                if (current() == '\r') advance();
                if (current() == '\n') advance();
                return token;
            }
        }
        const unsigned char c = current();
        token.text.push_back(static_cast<char>(c));
        advance();
        atLineStart = c == '\n' || c == '\r';
    }
    return token;
}

void Lexer::readOperator() {
    const int32_t startLine = line;
    const int32_t startColumn = column;
    const std::string_view rest = std::string_view(source).substr(pos, 2);
    for (const Operator& op : kTwoByteOperators) {
        if (rest == op.text) {
            emit(op.type, std::string(op.text), startLine, startColumn);
            advanceBy(2);
            return;
        }
    }
    const unsigned char c = current();
    emit(singleByteType(c), std::string(1, static_cast<char>(c)), startLine, startColumn);
    advance();
}

std::vector<Token> Lexer::tokenize() {
    // A rough guess of one token per eight bytes keeps regrowth of large
    // dictionaries to a few steps without holding much unused room.
    tokens.clear();
    tokens.reserve(source.size() / 8 + 1);

    if (pos == 0 && source.size() > 2 && source.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        pos = 3;
        column = 4;
    }

    while (current() != 0) {
        skipWhitespace();
        const unsigned char c = current();
        if (c == 0) break;
        const int32_t startLine = line;
        const int32_t startColumn = column;

        if ((c == '/' && (peek(1) == '/' || peek(1) == '*')) || c == '#') {
            skipComment();
        } else if (c == '/' && joinLines()) {
            // The next line continues this one.
        } else if (c == '-' && peek(1) == '-') {
            // The look-ahead crosses blanks only, and when it finds text the
            // comment swallows it, so no byte is scanned more than twice.
            if (!previousIsOperand() && !onlyBlanksUntilLineEnd(2)) {
                skipToLineEnd();
            } else {
                emit(TokenType::DECREMENT, "--", startLine, startColumn);
                advanceBy(2);
            }
        } else if (c == '\n') {
            emit(TokenType::NEWLINE, "\n", startLine, startColumn);
            advance();
        } else if (c == '<' && peek(1) == '<' && (peek(2) == '"' || peek(2) == '\'')) {
            const unsigned char quote = peek(2);
            advanceBy(3);
            if (current() == '\r') advance();
            if (current() == '\n') advance();
            tokens.push_back(readHereDoc(quote));
        } else if (c == '"' || c == '\'') {
            tokens.push_back(readString());
        } else if (ascii::isDigit(c)) {
            tokens.push_back(readNumber());
        } else if (ascii::isIdentStart(c)) {
            tokens.push_back(readIdentifier());
        } else {
            readOperator();
        }
    }

    emit(TokenType::END_OF_INPUT, "", line, column);
    return std::move(tokens);
}
