#include "syntax/lexer.h"

#include <algorithm>
#include <array>
#include <cstring>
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

// A byte class as a table, looked up in one step by the scanning loops.
constexpr std::array<bool, 256> byteTable(bool (*inClass)(unsigned char)) {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<size_t>(c)] = inClass(static_cast<unsigned char>(c));
    return table;
}

constexpr std::array<bool, 256> kIdentBytes = byteTable(ascii::isIdentByte);
constexpr std::array<bool, 256> kBlankBytes = byteTable(ascii::isBlank);

// The keywords, in exact case; a name's first byte leaves one or two to
// compare.
TokenType wordType(std::string_view word) {
    auto either = [&word](std::string_view a, TokenType ta, std::string_view b, TokenType tb) {
        return word == a ? ta : word == b ? tb : TokenType::IDENTIFIER;
    };
    auto only = [&word](std::string_view a, TokenType ta) {
        return word == a ? ta : TokenType::IDENTIFIER;
    };
    switch (word.empty() ? '\0' : word.front()) {
        case 'b':
            return only("break", TokenType::BREAK);
        case 'c':
            return either("case", TokenType::CASE, "continue", TokenType::CONTINUE);
        case 'd':
            return only("default", TokenType::DEFAULT);
        case 'e':
            return either("else", TokenType::ELSE, "elseif", TokenType::ELSEIF);
        case 'f':
            return either("for", TokenType::FOR, "foreach", TokenType::FOREACH);
        case 'i':
            return only("if", TokenType::IF);
        case 'r':
            return only("return", TokenType::RETURN);
        case 's':
            return only("switch", TokenType::SWITCH);
        case 'w':
            return either("when", TokenType::WHEN, "while", TokenType::WHILE);
        case '_':
            return only("_in_", TokenType::IN);
        default:
            return TokenType::IDENTIFIER;
    }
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
    // The mark is skipped as part of line 1, so the first token's column is 4.
    if (source.size() > 2 && source.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
}

unsigned char Lexer::peek(uint64_t n) const {
    return n < source.size() - pos ? static_cast<unsigned char>(source[pos + n]) : 0;
}

// Columns stop growing instead of overflowing on absurdly long lines.
int32_t Lexer::column() const {
    const uint64_t column = pos - lineStart + 1;
    constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(column < kMax ? column : kMax);
}

void Lexer::newLineAfter(uint64_t at) {
    bump(line);
    lineStart = at + 1;
}

void Lexer::advance() {
    if (pos >= source.size()) return;
    if (source[pos] == '\n') newLineAfter(pos);
    ++pos;
}

void Lexer::advanceBy(uint64_t n) {
    for (uint64_t i = 0; i < n; ++i)
        advance();
}

void Lexer::advanceTo(uint64_t end) {
    if (end > source.size()) end = source.size();
    if (end <= pos) return;
    const char* const data = source.data();
    const char* at = data + pos;
    const char* const stop = data + end;
    while ((at = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(stop - at)))) !=
           nullptr) {
        newLineAfter(static_cast<uint64_t>(at - data));
        ++at;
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

// Blanks hold no line feed: only the position moves.
void Lexer::skipWhitespace() {
    // A local position: the loop then need not store each step.
    const char* const data = source.data();
    uint64_t at = pos;
    while (kBlankBytes[static_cast<unsigned char>(data[at])])
        ++at;
    pos = at;
}

void Lexer::skipToLineEnd() {
    const size_t feed = source.find('\n', pos);
    pos = feed == std::string::npos ? source.size() : feed;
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

void Lexer::readString(Token& token) {
    const char* const data = source.data();
    const uint64_t size = source.size();
    const char quote = data[pos];
    start(token, TokenType::STRING);
    ++pos;
    // Where the next quote stands (`size` when none is left); found once
    // and kept, so that a string with many "/" is not searched again for
    // every one of them.
    uint64_t quoteAt = pos;
    bool quoteKnown = false;
    while (pos < size) {
        if (!quoteKnown || quoteAt < pos) {
            const void* found = std::memchr(data + pos, quote, size - pos);
            quoteAt = found ? static_cast<uint64_t>(static_cast<const char*>(found) - data) : size;
            quoteKnown = true;
        }
        // Ordinary bytes, line feeds included, go over in one run up to the
        // quote or the first "/" before it.
        const void* slash = std::memchr(data + pos, '/', quoteAt - pos);
        const uint64_t stop =
            slash ? static_cast<uint64_t>(static_cast<const char*>(slash) - data) : quoteAt;
        token.text.append(data + pos, stop - pos);
        advanceTo(stop);
        if (pos >= size) break;
        const char c = data[pos];
        // `data[pos + 1]` is at most the terminator.
        if (c == '/' && (data[pos + 1] == '\n' || data[pos + 1] == '\r')) {
            ++pos;
            if (data[pos] == '\r') ++pos;
            if (data[pos] == '\n') {
                newLineAfter(pos);
                ++pos;
            }
            while (isSpaceOrTab(static_cast<unsigned char>(data[pos])))
                ++pos;
        } else if (c == quote) {
            ++pos;
            if (data[pos] != quote) break;
            token.text.push_back(quote);
            ++pos;
        } else {
            token.text.push_back(c);
            ++pos;
        }
    }
}

void Lexer::readNumber(Token& token) {
    const char* const data = source.data();
    start(token, TokenType::NUMBER);
    const uint64_t begin = pos;
    uint64_t end = pos;
    // A digit stands at `end`, so `data[end + 1]` is at most the terminator.
    if (data[end] == '0' && (data[end + 1] == 'x' || data[end + 1] == 'X')) {
        end += 2;
        while (ascii::isHexDigit(static_cast<unsigned char>(data[end])))
            ++end;
        pos = end;
        if (end - begin > 2) {
            token.text.append(data + begin, end - begin);
        } else {
            token.text.push_back('0');
        }
        return;
    }
    while (ascii::isDigit(static_cast<unsigned char>(data[end])))
        ++end;
    if (data[end] == '.' && ascii::isDigit(static_cast<unsigned char>(data[end + 1]))) {
        ++end;
        while (ascii::isDigit(static_cast<unsigned char>(data[end])))
            ++end;
    }
    pos = end;
    token.text.append(data + begin, end - begin);
}

void Lexer::readIdentifier(Token& token) {
    const char* const data = source.data();
    start(token, TokenType::IDENTIFIER);
    const uint64_t begin = pos;
    uint64_t end = pos;
    for (;;) {
        const auto c = static_cast<unsigned char>(data[end]);
        if (kIdentBytes[c]) {
            ++end;
            continue;
        }
        // A "." is taken when a name byte or a digit follows it (whose own
        // turn comes next); after a ".", `data[end + 1]` is at most the
        // terminator.
        if (c != '.') break;
        const auto after = static_cast<unsigned char>(data[end + 1]);
        if (!ascii::isIdentStart(after) && !ascii::isDigit(after)) break;
        ++end;
    }
    // Identifier bytes hold no line feed: only the position moves.
    pos = end;
    token.text.append(data + begin, end - begin);
    token.type = wordType(token.text);
}

void Lexer::readHereDoc(Token& token, unsigned char quote) {
    start(token, TokenType::STRING);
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
                return;
            }
        }
        // The rest of the line, through its first line break, in one run.
        size_t stop = source.find_first_of("\r\n", pos);
        stop = stop == std::string::npos ? source.size() : stop + 1;
        token.text.append(source, pos, stop - pos);
        advanceTo(stop);
        atLineStart = true;
    }
}

void Lexer::readOperator(Token& token) {
    start(token, TokenType::UNKNOWN);
    const unsigned char c = current();
    const unsigned char second = peek(1);
    // Every two-byte operator ends in "=" or doubles its first byte; only
    // such pairs go through the ordered table.
    if (second == '=' || second == c) {
        const char pair[2] = {static_cast<char>(c), static_cast<char>(second)};
        const std::string_view rest(pair, 2);
        for (const Operator& op : kTwoByteOperators) {
            if (rest == op.text) {
                pos += 2;
                token.type = op.type;
                token.text.assign(op.text);
                return;
            }
        }
    }
    // Operator bytes are no line feeds.
    ++pos;
    token.type = singleByteType(c);
    token.text.assign(1, static_cast<char>(c));
}

Token Lexer::next() {
    Token token;
    next(token);
    return token;
}

void Lexer::start(Token& token, TokenType type) const {
    token.type = type;
    token.text.clear();
    token.line = line;
    token.column = column();
}

void Lexer::read(Token& token) {
    for (;;) {
        skipWhitespace();
        const unsigned char c = current();
        switch (c) {
            case '\n':
                start(token, TokenType::NEWLINE);
                token.text.assign(1, '\n');
                newLineAfter(pos);
                ++pos;
                return;
            case '"':
            case '\'':
                return readString(token);
            case 0:
            case '#':
            case '/':
            case '-':
            case '<':
                if (readAtMark(token, c)) return;
                continue;
            default:
                if (ascii::isDigit(c)) return readNumber(token);
                if (ascii::isIdentStart(c)) return readIdentifier(token);
                return readOperator(token);
        }
    }
}

// The bytes that may start something other than a token (the end, a
// comment, a joined line) or a token of more than one form. Kept out of
// line: the common tokens are read without its weight.
bool Lexer::readAtMark(Token& token, unsigned char c) {
    switch (c) {
        case 0:
            start(token, TokenType::END_OF_INPUT);
            return true;
        case '#':
            skipComment();
            return false;
        case '/':
            if (peek(1) == '/' || peek(1) == '*') {
                skipComment();
                return false;
            }
            // A "/" ending its line joins the next one to it.
            if (joinLines()) return false;
            break;
        case '-':
            if (peek(1) != '-') break;
            // The look-ahead crosses blanks only, and when it finds text the
            // comment swallows it, so no byte is scanned more than twice.
            if (!previousIsOperand() && !onlyBlanksUntilLineEnd(2)) {
                skipToLineEnd();
                return false;
            }
            start(token, TokenType::DECREMENT);
            token.text.append("--", 2);
            pos += 2;
            return true;
        case '<':
            if (peek(1) == '<' && (peek(2) == '"' || peek(2) == '\'')) {
                const unsigned char quote = peek(2);
                pos += 3;
                if (current() == '\r') ++pos;
                if (current() == '\n') advance();
                readHereDoc(token, quote);
                return true;
            }
            break;
        default:
            break;
    }
    readOperator(token);
    return true;
}

std::vector<Token> Lexer::tokenize() {
    std::vector<Token> tokens;
    for (;;) {
        tokens.push_back(next());
        if (tokens.back().type == TokenType::END_OF_INPUT) return tokens;
    }
}
