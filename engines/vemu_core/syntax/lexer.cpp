#include "syntax/lexer.h"

#include <algorithm>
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

void grow(int32_t& counter, uint64_t by) {
    const uint64_t room = static_cast<uint64_t>(std::numeric_limits<int32_t>::max() - counter);
    counter += static_cast<int32_t>(by < room ? by : room);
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

// Keywords are 2 to 8 bytes of lower-case letters and "_": most names are
// told apart by their length and first byte without comparing texts.
TokenType wordType(std::string_view word) {
    if (word.size() < 2 || word.size() > 8) return TokenType::IDENTIFIER;
    const char first = word.front();
    if ((first < 'a' || first > 'w') && first != '_') return TokenType::IDENTIFIER;
    for (const Keyword& k : kKeywords) {
        if (k.text.size() == word.size() && k.text.front() == first && k.text == word) return k.type;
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
    if (source.size() > 2 && source.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        pos = 3;
        column = 4;
    }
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

void Lexer::advanceTo(uint64_t end) {
    if (end > source.size()) end = source.size();
    if (end <= pos) return;
    const std::string_view run(source.data() + pos, end - pos);
    const size_t lastFeed = run.rfind('\n');
    if (lastFeed == std::string_view::npos) {
        grow(column, run.size());
    } else {
        grow(line, static_cast<uint64_t>(std::count(run.begin(), run.end(), '\n')));
        column = 1;
        grow(column, run.size() - lastFeed - 1);
    }
    pos = end;
}

bool Lexer::previousIsOperand() const {
    if (!hasLast) return false;
    switch (lastType) {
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
    uint64_t end = pos;
    while (end < source.size() && ascii::isBlank(static_cast<unsigned char>(source[end])))
        ++end;
    // Blanks hold no line feed: only the column moves.
    grow(column, end - pos);
    pos = end;
}

void Lexer::skipToLineEnd() {
    const size_t feed = source.find('\n', pos);
    advanceTo(feed == std::string::npos ? source.size() : feed);
}

void Lexer::skipComment() {
    if (current() == '/' && peek(1) == '*') {
        // The search starts after both bytes of the opener, so "/*/" does
        // not close itself.
        const size_t close = source.find("*/", pos + 2);
        advanceTo(close == std::string::npos ? source.size() : close + 2);
        return;
    }
    skipToLineEnd();
}

Token Lexer::readString() {
    const char quote = static_cast<char>(current());
    Token token{TokenType::STRING, {}, line, column};
    advance();
    while (pos < source.size()) {
        // Ordinary bytes, line feeds included, go over in one run.
        const uint64_t begin = pos;
        uint64_t stop = pos;
        while (stop < source.size() && source[stop] != quote && source[stop] != '/')
            ++stop;
        token.text.append(source, begin, stop - begin);
        advanceTo(stop);
        if (pos >= source.size()) break;
        const unsigned char c = current();
        if (c == '/' && (peek(1) == '\n' || peek(1) == '\r')) {
            advance();
            if (current() == '\r') advance();
            if (current() == '\n') advance();
            while (isSpaceOrTab(current()))
                advance();
        } else if (c == static_cast<unsigned char>(quote)) {
            advance();
            if (current() != c) break;
            token.text.push_back(quote);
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
    uint64_t end = pos;
    for (;;) {
        const unsigned char c = end < source.size() ? static_cast<unsigned char>(source[end]) : 0;
        const unsigned char after =
            end + 1 < source.size() ? static_cast<unsigned char>(source[end + 1]) : 0;
        if (ascii::isIdentByte(c)) {
            ++end;
        } else if (c == '.' && (ascii::isIdentStart(after) || ascii::isDigit(after))) {
            ++end;
        } else {
            break;
        }
    }
    // Identifier bytes hold no line feed: only the column moves.
    grow(column, end - begin);
    pos = end;
    token.text = source.substr(begin, end - begin);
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
        // The rest of the line, through its first line break, in one run.
        size_t stop = source.find_first_of("\r\n", pos);
        stop = stop == std::string::npos ? source.size() : stop + 1;
        token.text.append(source, pos, stop - pos);
        advanceTo(stop);
        atLineStart = true;
    }
    return token;
}

Token Lexer::readOperator() {
    const int32_t startLine = line;
    const int32_t startColumn = column;
    const unsigned char c = current();
    const unsigned char second = peek(1);
    // Every two-byte operator ends in "=" or doubles its first byte; only
    // such pairs go through the ordered table.
    if (second == '=' || second == c) {
        const char pair[2] = {static_cast<char>(c), static_cast<char>(second)};
        const std::string_view rest(pair, 2);
        for (const Operator& op : kTwoByteOperators) {
            if (rest == op.text) {
                advanceBy(2);
                return Token{op.type, std::string(op.text), startLine, startColumn};
            }
        }
    }
    advance();
    return Token{singleByteType(c), std::string(1, static_cast<char>(c)), startLine, startColumn};
}

Token Lexer::next() {
    Token token = [this]() -> Token {
        for (;;) {
            skipWhitespace();
            const unsigned char c = current();
            if (c == 0) return Token{TokenType::END_OF_INPUT, "", line, column};
            const int32_t startLine = line;
            const int32_t startColumn = column;

            if ((c == '/' && (peek(1) == '/' || peek(1) == '*')) || c == '#') {
                skipComment();
            } else if (c == '/' && joinLines()) {
                // The next line continues this one.
            } else if (c == '-' && peek(1) == '-') {
                // The look-ahead crosses blanks only, and when it finds text
                // the comment swallows it, so no byte is scanned more than
                // twice.
                if (!previousIsOperand() && !onlyBlanksUntilLineEnd(2)) {
                    skipToLineEnd();
                } else {
                    advanceBy(2);
                    return Token{TokenType::DECREMENT, "--", startLine, startColumn};
                }
            } else if (c == '\n') {
                advance();
                return Token{TokenType::NEWLINE, "\n", startLine, startColumn};
            } else if (c == '<' && peek(1) == '<' && (peek(2) == '"' || peek(2) == '\'')) {
                const unsigned char quote = peek(2);
                advanceBy(3);
                if (current() == '\r') advance();
                if (current() == '\n') advance();
                return readHereDoc(quote);
            } else if (c == '"' || c == '\'') {
                return readString();
            } else if (ascii::isDigit(c)) {
                return readNumber();
            } else if (ascii::isIdentStart(c)) {
                return readIdentifier();
            } else {
                return readOperator();
            }
        }
    }();
    lastType = token.type;
    hasLast = true;
    return token;
}

std::vector<Token> Lexer::tokenize() {
    std::vector<Token> tokens;
    for (;;) {
        tokens.push_back(next());
        if (tokens.back().type == TokenType::END_OF_INPUT) return tokens;
    }
}
