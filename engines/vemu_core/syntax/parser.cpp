// Parser state, token primitives, error texts and the entry points.
#include "syntax/parser.h"

#include "base/diagnostic_log.h"
#include <algorithm>
#include <cstddef>
#include <utility>

namespace {
// Stands for every position outside the token sequence.
const Token& endToken() {
    static const Token token{TokenType::END_OF_INPUT, "", 0, 0};
    return token;
}
}  // namespace

Parser::Parser(std::vector<Token> tokens) : given(std::move(tokens)), passLimit(given.size()) {}

Parser::Parser(Lexer source) : lexer(std::move(source)), passLimit(lexer->tokenBound()) {}

void Parser::matchBracket(TokenType type) const {
    // Brackets are matched as the tokens arrive, so the assignment
    // lookahead finds any closing "]" without scanning again.
    if (matchingDone) return;
    const uint64_t index = windowBase + windowSize - 1;
    if (type == TokenType::LBRACKET) {
        openBrackets.push_back(index);
    } else if (type == TokenType::RBRACKET && !openBrackets.empty()) {
        const uint64_t open = openBrackets.back();
        openBrackets.pop_back();
        if (open >= windowBase) slotAt(open).closing = index;
    } else if (type == TokenType::END_OF_INPUT) {
        matchingDone = true;
        openBrackets.clear();
    }
}

void Parser::growRing() const {
    // Full: the window moves, in order, to a ring twice the size.
    constexpr uint64_t kFirstRingSize = 64;
    std::vector<Slot> larger(ring.empty() ? kFirstRingSize : ring.size() * 2);
    for (uint64_t i = 0; i < windowSize; ++i)
        larger[i] = std::move(ring[(ringStart + i) & ringMask]);
    ring = std::move(larger);
    ringStart = 0;
    ringSize = ring.size();
    ringMask = ringSize - 1;
}

bool Parser::fill(uint64_t index) const {
    while (index - windowBase >= windowSize) {
        if (sourceDone) return false;
        if (lexer) {
            // A few tokens at a time: the lexer has no state the parser could
            // change, so reading ahead changes nothing but the cost per token.
            for (int ahead = 0; ahead < kReadAhead; ++ahead) {
                // Read in its place: a token is never moved on its way in.
                Token& token = nextSlot().token;
                lexer->next(token);
                const TokenType type = token.type;
                noteArrival(type);
                // The sequence ends with its one end-of-input token.
                if (type == TokenType::END_OF_INPUT) {
                    sourceDone = true;
                    lexer.reset();
                    break;
                }
            }
        } else if (givenNext < given.size()) {
            Token& token = nextSlot().token;
            token = std::move(given[givenNext++]);
            noteArrival(token.type);
        } else {
            sourceDone = true;
            given = {};
        }
    }
    return true;
}

const Token& Parser::tokenOutsideWindow(uint64_t index) const {
    if (index < windowBase || !fill(index)) return endToken();
    return slotAt(index).token;
}

void Parser::releaseConsumed() {
    constexpr uint64_t kKeptBehind = 2;
    if (pos < windowBase + kKeptBehind) return;
    const uint64_t dropped = std::min<uint64_t>(pos - kKeptBehind - windowBase, windowSize);
    ringStart = (ringStart + dropped) & ringMask;
    windowSize -= dropped;
    windowBase += dropped;
}

const Token& Parser::peek(int32_t offset) const {
    // A position before the start reads as the end of input (and must not
    // be taken for one far ahead, which would read the whole text).
    if (offset < 0 && static_cast<uint64_t>(-static_cast<int64_t>(offset)) > pos) return endToken();
    return tokenAt(pos + static_cast<uint64_t>(static_cast<int64_t>(offset)));
}

std::runtime_error Parser::syntaxError(std::string_view message) const {
    return std::runtime_error(std::string(message) + " at line " + std::to_string(current().line));
}

NestingTooDeepError Parser::nestingError() const {
    return NestingTooDeepError("Nesting too deep at line " + std::to_string(current().line));
}

void Parser::log(const std::string& line) {
    writeDiagnosticLine(line);
}

std::string Parser::kindNumber(TokenType type) {
    return std::to_string(static_cast<int32_t>(type));
}

std::string Parser::describe(const Token& token) {
    return "'" + token.text + "' (type=" + kindNumber(token.type) + ") line " +
           std::to_string(token.line);
}

std::vector<std::shared_ptr<AST::FunctionNode>> Parser::parse() {
    std::vector<std::shared_ptr<AST::FunctionNode>> functions;
    // Every pass consumes at least one token, so valid input never reaches
    // this bound; it only guards against a parser fault.
    uint64_t passes = 0;
    skipNewlines();
    while (!check(TokenType::END_OF_INPUT)) {
        const uint64_t start = pos;
        if (auto function = parseFunction()) functions.push_back(std::move(function));
        releaseConsumed();
        skipNewlines();
        if (pos == start) {
            log("[Parser::parse] WARNING: No progress at token " + describe(current()) +
                ", advancing");
            advance();
        }
        if (++passes > passLimit) {
            log("[Parser::parse] ERROR: Infinite loop detected, aborting");
            break;
        }
    }
    return functions;
}

bool Parser::parseExpressionOnly(std::string& error) {
    try {
        skipNewlines();
        parseTernary();
        skipNewlines();
        if (check(TokenType::END_OF_INPUT)) return true;
        error = "trailing tokens at line " + std::to_string(current().line);
    } catch (const std::runtime_error& caught) {
        error = caught.what();
    }
    return false;
}

AST::NodePtr Parser::parseExpression() {
    return parseTernary().node;
}
